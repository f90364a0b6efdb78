# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
# The Windows package, from what cmake/Install.cmake installs: a ZIP to unpack anywhere
# (cpack -G ZIP) and an installer made with NSIS (cpack -G NSIS, cmake/windows/NSIS.template.in),
# with the same tree: bin (the programs, the DLLs, the C++ run-time), lib (import libraries,
# the simulator's static libraries, the CMake and pkg-config packages), include, README.txt
# (the Windows guide, docs/windows.md), the licence and the project's documentation under doc.
#
# The binaries are stripped; their debugging information goes into a separate ZIP,
# brellix-VERSION-windows-x86_64-debug.zip, whose .debug files GDB finds through the debug link
# each binary keeps (cmake/windows/StripPackage.cmake).

install(FILES ${PROJECT_SOURCE_DIR}/docs/windows.md DESTINATION . RENAME README.txt)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION doc)
if(EXISTS ${PROJECT_SOURCE_DIR}/docs)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION doc FILES_MATCHING PATTERN "*.md")
endif()
# The licence, the Apache License 2.0 at the project's root.
set(BRELLIX_LICENSE_FILE ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${BRELLIX_LICENSE_FILE} DESTINATION . RENAME LICENSE.txt)
# The licence's notice beside it, and the changelog of every release with the documentation.
install(FILES ${PROJECT_SOURCE_DIR}/NOTICE DESTINATION . RENAME NOTICE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION doc)

set(CPACK_PACKAGE_NAME brellix)
set(CPACK_PACKAGE_VENDOR "The Brellix authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "drive six-axis force/torque sensor controllers over a serial line")
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_GENERATOR ZIP)
# The ZIP unpacks into one folder of its name; the installer puts the tree into the folder the
# user chooses (cmake/windows/CPackOptions.cmake, read by cpack for each generator).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/windows/CPackOptions.cmake)

# Stripping, and the debugging information kept apart.
set(CPACK_BRELLIX_STRIP ${CMAKE_STRIP})
set(CPACK_BRELLIX_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_BRELLIX_DEBUG_ARCHIVE
    ${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}-debug.zip)
set(CPACK_BRELLIX_DEBUG_FOLDER ${PROJECT_BINARY_DIR}/package/debug/${CPACK_PACKAGE_FILE_NAME}-debug)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows/StripPackage.cmake)

# The installer.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Brellix)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Brellix)
set(CPACK_NSIS_PACKAGE_NAME Brellix)
set(CPACK_NSIS_DISPLAY_NAME "Brellix ${PROJECT_VERSION}")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
# The installer shows the licence before anything is installed. (The template quotes the path:
# a quote inside a CPack variable does not reach the script as it stands.)
file(TO_NATIVE_PATH ${BRELLIX_LICENSE_FILE} CPACK_BRELLIX_LICENSE)
file(TO_NATIVE_PATH ${BRELLIX_ICON} CPACK_BRELLIX_ICON)
# cpack looks for NSIS.template.in here first.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)

include(CPack)
