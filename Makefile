# The two everyday commands: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# `make install` puts Morvex under PREFIX, inside DESTDIR when that is given (for staging).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure build test run study bench install package clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

run: build
	@bash scripts/run-example $(BUILD_DIR)

# The study of examples/study.conf, without a window: its CSV files, chart and video land in
# $(BUILD_DIR)/study/. The video has a frame every 32 ticks (every other cycle, everyone at home),
# so the waves of the outbreak pass in 8 seconds at 15 frames a second. Only the program and its
# video module are built for it: the tests and benchmarks take far longer than the study.
STUDY_TARGETS = morvex morvex-video

study: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(STUDY_TARGETS)
	@mkdir -p $(BUILD_DIR)/study && cp examples/study.conf $(BUILD_DIR)/study/Morvex.conf
	@cd $(BUILD_DIR)/study && ../morvex -yf outbreak.mp4 -yk 32 -yj 15

bench: build
	@for b in $(BUILD_DIR)/bench_*; do [ -x "$$b" ] && "$$b"; done

# Installing and packaging build only what is installed (no tests, no benchmarks).
INSTALLED_TARGETS = morvex morvex-grab morvex-sweep morvex_docs morvex-python

install: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(INSTALLED_TARGETS)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --component morvex

# The Debian package, built by CPack into $(BUILD_DIR).
package: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(INSTALLED_TARGETS)
	@cd $(BUILD_DIR) && cpack -G DEB

clean:
	@rm -rf $(BUILD_DIR)
