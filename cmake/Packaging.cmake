# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
# Packages made by cpack from what cmake/Install.cmake installs. The settings every generator
# shares come first; those of one generator carry its prefix (CPACK_DEBIAN_...), and the few
# that depend on the generator chosen at cpack time sit in CPackOptions.cmake, so that other
# generators can be added beside the Debian package without changing it.
set(CPACK_PACKAGE_NAME brellix)
set(CPACK_PACKAGE_VENDOR "The Brellix authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "drive six-axis force/torque sensor controllers over a serial line")
set(CPACK_PACKAGE_DESCRIPTION
    "Brellix talks to a six-axis force/torque sensor controller over a serial\n\
line, a serial device server or a simulated controller: it reads forces and\n\
torques (single records, streams, peaks), biases, configures the controller\n\
and its tool frames, downloads and verifies calibration files, and updates\n\
the controller's microcode.\n\
This package holds the brellix command (with a live web dashboard), the\n\
simulated controller brellix-sim, the libraries libbrellix and libcalvex with\n\
their headers, CMake package and pkg-config files, and the brellix module for\n\
Python 3.")
set(CPACK_PACKAGE_CONTACT "Brellix developers <brellix-dev@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(BRELLIX_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}" CACHE STRING
    "Maintainer named in the packages (name <address>)")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package/CPackOptions.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackOptions.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
if(NOT CPACK_GENERATOR AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
endif()

# The Debian package. Its dependencies on shared libraries (libserialport0, the C++ run-time,
# the dashboard's HTTP library) come from dpkg-shlibdeps; the Python module is built for one
# version of python3, so that is what it needs.
set(CPACK_DEBIAN_PACKAGE_NAME brellix)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRELLIX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Programs built against the libraries depend on this version or a later one (shlibs), and the
# loader's cache is brought up to date by dpkg's trigger after an install or a removal.
set(debian_control ${PROJECT_BINARY_DIR}/package/debian-control)
file(WRITE ${debian_control}/shlibs
  "libbrellix ${PROJECT_VERSION_MAJOR} brellix (>= ${PROJECT_VERSION})\n"
  "libcalvex ${PROJECT_VERSION_MAJOR} brellix (>= ${PROJECT_VERSION})\n"
  "libbrellix-c ${PROJECT_VERSION_MAJOR} brellix (>= ${PROJECT_VERSION})\n")
file(WRITE ${debian_control}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${debian_control}/shlibs ${debian_control}/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(TARGET brellix_python)
  string(REPLACE "." ";" python_version "${BRELLIX_PYTHON_VERSION}")
  list(GET python_version 0 major)
  list(GET python_version 1 minor)
  math(EXPR next_minor "${minor} + 1")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3 (>= ${major}.${minor}), python3 (<< ${major}.${next_minor})")
endif()

# What Debian asks of every package: its copyright and its changelog under
# /usr/share/doc/brellix, the changelog compressed without a timestamp. The licence is the
# Apache License 2.0; CPACK_RESOURCE_FILE_LICENSE gives it to the generators that show one.
set(debian_doc ${PROJECT_BINARY_DIR}/package/debian-doc)
file(MAKE_DIRECTORY ${debian_doc})
# The dashboard page carries uPlot, whose licence goes with it.
set(uplot_license ${PROJECT_BINARY_DIR}/cli/dashboard/npm/node_modules/uplot/LICENSE)
set(BRELLIX_UPLOT_LICENSE "")
if(EXISTS ${uplot_license})
  file(STRINGS ${uplot_license} license_lines)
  foreach(line IN LISTS license_lines)
    if(line STREQUAL "")
      string(APPEND BRELLIX_UPLOT_LICENSE " .\n")
    else()
      string(APPEND BRELLIX_UPLOT_LICENSE " ${line}\n")
    endif()
  endforeach()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${debian_doc}/copyright @ONLY)
# The Debian changelog is the entry of this version in CHANGELOG.md, which must have one.
find_program(CHANGELOG_PYTHON NAMES python3 REQUIRED)
execute_process(
  COMMAND ${CHANGELOG_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.py
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION} ${BRELLIX_PACKAGE_MAINTAINER}
    ${debian_doc}/changelog
  RESULT_VARIABLE changelog_result
  ERROR_VARIABLE changelog_error)
if(NOT changelog_result EQUAL 0)
  message(FATAL_ERROR "The Debian changelog could not be written: ${changelog_error}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
find_program(GZIP_PROGRAM gzip REQUIRED)
execute_process(COMMAND ${GZIP_PROGRAM} -9nf ${debian_doc}/changelog RESULT_VARIABLE gzip_result)
if(NOT gzip_result EQUAL 0)
  message(FATAL_ERROR "gzip of ${debian_doc}/changelog failed")
endif()
install(FILES ${debian_doc}/copyright ${debian_doc}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/brellix)
# The project's own documents beside them: the licence and its notice, the changelog of
# every release, the README.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICE
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/brellix)

include(CPack)
