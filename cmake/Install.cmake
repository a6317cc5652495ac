# What `make install` and the Debian package put on a machine: the program, morvex-grab, the
# sweep tool and its script, the examples, the manual pages, a desktop entry with its launcher and
# icon. Every rule belongs to the
# component "morvex", the only one `make install` and the package take, so that the tests,
# benchmarks and fuzzers stay out even if one of them gains an install rule.
include(GNUInstallDirs)

# The version of the program and of its package is that of the newest changelog entry.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog morvex_changelog_head LIMIT_COUNT 1)
if(NOT morvex_changelog_head MATCHES "^morvex \\(([0-9][^-)]*)-([^)]+)\\)")
  message(FATAL_ERROR "packaging/changelog must start with \"morvex (VERSION-REVISION) ...\"")
endif()
set(MORVEX_VERSION ${CMAKE_MATCH_1})
set(MORVEX_DEBIAN_REVISION ${CMAKE_MATCH_2})

# GNUInstallDirs' DOCDIR would be named after the project (Morvex); Debian wants the package name.
set(MORVEX_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/morvex)
set(MORVEX_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/morvex)
set(MORVEX_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/morvex)
# Folders made on the way are 755 whatever the umask of the one who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS morvex morvex-grab morvex-sweep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT morvex)
# The video's module, which the program loads from lib/morvex beside its bin (src/CMakeLists.txt).
install(TARGETS morvex-video LIBRARY DESTINATION ${MORVEX_INSTALL_MODULEDIR} COMPONENT morvex
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The sweep script finds bin/morvex-sweep from there; a cluster's nodes need only the package.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/sweep DESTINATION ${MORVEX_INSTALL_LIBEXECDIR} COMPONENT morvex)
install(FILES ${PROJECT_SOURCE_DIR}/examples/Morvex.conf ${PROJECT_SOURCE_DIR}/examples/study.conf
        DESTINATION ${MORVEX_INSTALL_DOCDIR}/examples COMPONENT morvex)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${MORVEX_INSTALL_DOCDIR} COMPONENT morvex)
# The launcher's copy of the default settings: a program may not need /usr/share/doc to work (a
# system may leave it out), so the examples there cannot serve.
install(FILES ${PROJECT_SOURCE_DIR}/examples/Morvex.conf DESTINATION ${MORVEX_INSTALL_DATADIR} COMPONENT morvex)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/morvex.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT morvex)

# Manual pages and the Debian changelog are installed compressed; gzip -n leaves out the name and
# time stamp, so the same source gives the same package.
set(morvex_packaging_dir ${PROJECT_BINARY_DIR}/packaging)
set(morvex_gzipped)
foreach(source docs/morvex.1 docs/morvex-grab.1 docs/morvex-sweep.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${morvex_packaging_dir}/${name}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${morvex_packaging_dir}
                     COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/${source}
                             ${morvex_packaging_dir}/${name}.gz
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source}
                     COMMENT "Compressing ${source}"
                     VERBATIM)
  list(APPEND morvex_gzipped ${morvex_packaging_dir}/${name}.gz)
endforeach()
add_custom_target(morvex_docs ALL DEPENDS ${morvex_gzipped})
install(FILES ${morvex_packaging_dir}/morvex.1.gz ${morvex_packaging_dir}/morvex-grab.1.gz
              ${morvex_packaging_dir}/morvex-sweep.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT morvex)
# Only the package takes the Debian changelog.
install(FILES ${morvex_packaging_dir}/changelog.gz RENAME changelog.Debian.gz
        DESTINATION ${MORVEX_INSTALL_DOCDIR} COMPONENT morvex_deb)

# The launcher and the desktop entry name installed paths, so they are written when installing:
# only then is the prefix known (`make install PREFIX=...`, or /usr for the package).
install(CODE "
  set(morvex_source_dir \"${PROJECT_SOURCE_DIR}/packaging\")
  set(morvex_work_dir \"${morvex_packaging_dir}/installed\")
  set(morvex_bindir \"${CMAKE_INSTALL_BINDIR}\")
  set(morvex_datadir \"${MORVEX_INSTALL_DATADIR}\")
  set(morvex_libexecdir \"${MORVEX_INSTALL_LIBEXECDIR}\")
  set(morvex_appsdir \"${CMAKE_INSTALL_DATADIR}/applications\")
" CODE [[
  foreach(dir bindir datadir libexecdir appsdir)
    if(NOT IS_ABSOLUTE "${morvex_${dir}}")
      set(morvex_${dir} "${CMAKE_INSTALL_PREFIX}/${morvex_${dir}}")
    endif()
    # The paths are quoted in a shell script and a desktop entry: quotes and escapes cannot be.
    if(morvex_${dir} MATCHES "[\"'`$\\%]")
      message(FATAL_ERROR "Morvex cannot be installed to ${morvex_${dir}}: no quote, $, % or \\ please")
    endif()
  endforeach()
  set(MORVEX_BIN "${morvex_bindir}/morvex")
  set(MORVEX_DEFAULTS "${morvex_datadir}/Morvex.conf")
  set(MORVEX_LAUNCHER "${morvex_libexecdir}/morvex-desktop")
  configure_file("${morvex_source_dir}/morvex-desktop.in" "${morvex_work_dir}/morvex-desktop" @ONLY)
  configure_file("${morvex_source_dir}/morvex.desktop.in" "${morvex_work_dir}/morvex.desktop" @ONLY)
  file(INSTALL DESTINATION "${morvex_libexecdir}" TYPE PROGRAM FILES "${morvex_work_dir}/morvex-desktop")
  file(INSTALL DESTINATION "${morvex_appsdir}" TYPE FILE FILES "${morvex_work_dir}/morvex.desktop")
]] COMPONENT morvex)

# The Python module: the package morvex (its Python files and the extension) where the python3 it
# is built for looks under the prefix: lib/python3/dist-packages under /usr (Debian's own
# modules), lib/python3.X/dist-packages under /usr/local, lib/python3.X/site-packages under any
# other prefix (the layout of a user's ~/.local; elsewhere PYTHONPATH names it). Chosen when
# installing, as only then is the prefix known.
if(TARGET _morvex)
  execute_process(COMMAND ${MORVEX_PYTHON} -c "import sys; print('%d.%d' % sys.version_info[:2])"
                  OUTPUT_VARIABLE morvex_python_version OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(GLOB morvex_python_files ${PROJECT_SOURCE_DIR}/python/morvex/*.py)
  install(CODE "
    set(morvex_python_version \"${morvex_python_version}\")
    set(morvex_python_files \"${morvex_python_files}\")
    set(morvex_python_module \"$<TARGET_FILE:_morvex>\")
    set(morvex_strip \"${CMAKE_STRIP}\")
  " CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
      set(morvex_python_dir "${CMAKE_INSTALL_PREFIX}/lib/python3/dist-packages")
    elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
      set(morvex_python_dir "${CMAKE_INSTALL_PREFIX}/lib/python${morvex_python_version}/dist-packages")
    else()
      set(morvex_python_dir "${CMAKE_INSTALL_PREFIX}/lib/python${morvex_python_version}/site-packages")
    endif()
    file(INSTALL DESTINATION "${morvex_python_dir}/morvex" TYPE FILE
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES ${morvex_python_files} ${morvex_python_module})
    # Stripped as the targets are when stripping is asked for (make install/strip, the package).
    if(CMAKE_INSTALL_DO_STRIP AND morvex_strip)
      get_filename_component(morvex_python_name "${morvex_python_module}" NAME)
      execute_process(COMMAND "${morvex_strip}" --strip-unneeded
                              "$ENV{DESTDIR}${morvex_python_dir}/morvex/${morvex_python_name}")
    endif()
  ]] COMPONENT morvex)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)

