# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
# Settings of the Windows build (preset windows), included by the top CMakeLists.txt.

# brellix.dll and calvex.dll, with import libraries brellix.dll.a and calvex.dll.a.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")
set(CMAKE_STATIC_LIBRARY_PREFIX "")

# Windows 7 and later: the Win32 calls the libraries make (SetupAPI's device properties,
# LoadLibraryEx with its search flags) need no newer system.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 UNICODE _UNICODE)

# The compiler's C++ run-time DLLs go beside the programs (and into the package), so that they run
# as they are, without a search path. One shared run-time serves the programs and both DLLs,
# which hand C++ objects (strings, exceptions) to each other.
set(BRELLIX_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "The compiler's run-time ${dll} was not found (${found})")
  endif()
  list(APPEND BRELLIX_RUNTIME_DLLS ${found})
  file(COPY ${found} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endforeach()

# CLI11 is header-only: its folder from the build machine, without the rest of /usr/include.
set(BRELLIX_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${BRELLIX_HOST_HEADERS})
if(EXISTS /usr/include/CLI/CLI.hpp AND NOT EXISTS ${BRELLIX_HOST_HEADERS}/CLI)
  file(CREATE_LINK /usr/include/CLI ${BRELLIX_HOST_HEADERS}/CLI SYMBOLIC)
endif()
set(CLI11_INCLUDE_DIR ${BRELLIX_HOST_HEADERS} CACHE PATH "CLI11 headers" FORCE)

# GoogleTest built for the target from Debian's sources.
if(BRELLIX_BUILD_TESTS)
  set(BRELLIX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${BRELLIX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(target gtest gtest_main gmock gmock_main)
    if(TARGET ${target} AND NOT TARGET GTest::${target})
      add_library(GTest::${target} ALIAS ${target})
    endif()
  endforeach()
  set(GTest_FOUND TRUE)
endif()

# Every binary we ship carries a version resource made from the project's version, and every
# program the manifest that gives it UTF-8 as its code page and paths past MAX_PATH, and the
# icon (cmake/windows/). `description` is what Explorer shows as the file's description.
enable_language(RC)
# The programs' icon, drawn by cmake/windows/MakeIcon.py.
find_program(BRELLIX_ICON_PYTHON NAMES python3 REQUIRED)
set(BRELLIX_ICON ${CMAKE_BINARY_DIR}/resources/brellix.ico)
# A new build folder has no resources folder yet; the script writes only the file.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/resources)
execute_process(COMMAND ${BRELLIX_ICON_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/windows/MakeIcon.py
    ${BRELLIX_ICON} RESULT_VARIABLE icon_result)
if(NOT icon_result EQUAL 0)
  message(FATAL_ERROR "cmake/windows/MakeIcon.py could not write ${BRELLIX_ICON}")
endif()
function(brellix_windows_resources target description)
  get_target_property(type ${target} TYPE)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(BRELLIX_RESOURCE_NAME ${name})
  set(BRELLIX_RESOURCE_DESCRIPTION "${description}")
  set(folder ${CMAKE_BINARY_DIR}/resources)
  if(type STREQUAL "EXECUTABLE")
    set(BRELLIX_RESOURCE_FILE ${name}.exe)
    set(BRELLIX_RESOURCE_TYPE VFT_APP)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/Program.manifest.in
      ${folder}/${target}.manifest @ONLY)
    # 1 is the manifest the loader reads when it starts the program, 24 its resource type; the
    # first icon is the one Explorer shows.
    set(BRELLIX_RESOURCE_PROGRAM "1 24 \"${folder}/${target}.manifest\"\n1 ICON \"${BRELLIX_ICON}\"")
  else()
    set(BRELLIX_RESOURCE_FILE ${name}.dll)
    set(BRELLIX_RESOURCE_TYPE VFT_DLL)
    set(BRELLIX_RESOURCE_PROGRAM "")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/Resources.rc.in ${folder}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${folder}/${target}.rc)
endfunction()
