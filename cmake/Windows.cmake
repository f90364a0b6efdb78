# Settings of the Windows build (preset windows), included by the top CMakeLists.txt.

# brellix.dll and calvex.dll, with import libraries brellix.dll.a and calvex.dll.a.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")
set(CMAKE_STATIC_LIBRARY_PREFIX "")

# Windows 7 and later: the Win32 calls the libraries make (SetupAPI's device properties,
# LoadLibraryEx with its search flags) need no newer system.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 UNICODE _UNICODE)

# The compiler's C++ run-time DLLs go beside the programs (and into the zip), so that they run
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

# The zip of the Windows build (cpack -G ZIP in the build folder, or make package-windows):
# the two DLLs with their import libraries, the C++ run-time beside them, the public headers,
# brellix.exe and brellix-sim.exe, the README, the licence with its notice, the changelog and the
# sample files.
# Added at the end of the top CMakeLists.txt, once the targets exist.
function(brellix_windows_package)
  install(TARGETS brellix calvex
    RUNTIME DESTINATION bin
    ARCHIVE DESTINATION lib)
  install(TARGETS brellix_cli brellix-sim RUNTIME DESTINATION bin)
  install(FILES ${BRELLIX_RUNTIME_DLLS} DESTINATION bin)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/brellix/include/ ${PROJECT_SOURCE_DIR}/calvex/include/
    ${PROJECT_SOURCE_DIR}/automation/include/ ${PROJECT_SOURCE_DIR}/automation/windows/
    DESTINATION include)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/NOTICE ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION .)
  # The sample files: a calibration file of each controller generation, a microcode file and a
  # recording, for trying the commands without a transducer.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/data/ DESTINATION examples/data)
  set(CPACK_PACKAGE_NAME brellix)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "The Brellix authors")
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_SYSTEM_NAME windows-x86_64)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
endfunction()
