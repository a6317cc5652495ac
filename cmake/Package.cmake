# `make package`: a Debian package of what cmake/Install.cmake installs, built by CPack.
set(MORVEX_MAINTAINER "Morvex maintainers <morvex@example.org>"
    CACHE STRING "Maintainer field of the Debian package: Name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvex)
set(CPACK_PACKAGE_VENDOR "The Morvex authors")
set(CPACK_PACKAGE_VERSION ${MORVEX_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disease outbreak simulator with a live view")
# Lines of at most 79 characters: each becomes a line of the package's long description.
set(CPACK_PACKAGE_DESCRIPTION
    "Morvex simulates a disease outbreak among humans who live in families, walk
to work in their own city or commute to the next one, and infect each other
when they come close. The outbreak is shown live in an X11 window: every human
is a dot, green while healthy and red while sick.

A study mode runs the same world in simulated time, seeded and reproducible,
with or without a window, tries out interventions such as isolating the sick,
stopping commuters, closing work places and vaccinating, and writes its
results as CSV files, a chart and a video.

All settings come from a Morvex.conf file in the current folder and can be
overridden on the command line. The package also holds morvex-grab, which
saves the picture of a window, and morvex-sweep with the script
/usr/libexec/morvex/sweep, which run parameter sweeps of study mode on this
machine, over ssh hosts with GNU Parallel or as Slurm array jobs, and the
Python module morvex, which steps studies from Python with their results as
pandas frames.")
# The sweep script runs its runs with GNU Parallel; Slurm's clients are needed only on a cluster.
# The Python module imports in the python3 it was built for, with numpy and pandas (matplotlib for
# its plots); the program itself needs none of them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "parallel")
if(TARGET _morvex)
  string(REPLACE "." ";" morvex_python_parts "${morvex_python_version}")
  list(GET morvex_python_parts 0 morvex_python_major)
  list(GET morvex_python_parts 1 morvex_python_minor)
  math(EXPR morvex_python_next "${morvex_python_minor} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", python3 (>= ${morvex_python_version}), "
         "python3 (<< ${morvex_python_major}.${morvex_python_next}), python3-numpy, python3-pandas, python3-matplotlib")
endif()
# Only the program's component and the changelog: never the tests, benchmarks or fuzzers.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};Morvex;morvex;/;${PROJECT_BINARY_DIR};Morvex;morvex_deb;/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MORVEX_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MORVEX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the libraries the binaries really link, at the versions they need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop launcher reports a failed start with notify-send when it is there.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libnotify-bin, slurm-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# `make package_source` in a build folder: the sources, without build folders and findings.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/fuzz-out/")

include(CPack)
