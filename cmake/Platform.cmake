# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
# What differs between the systems (serial and TCP backends, port listing, files, the console,
# loading a library by name) lives in a posix/ or windows/ folder beside the code that uses it.
# BRELLIX_PLATFORM names the folders this build takes; every CMakeLists.txt chooses its files the
# same way, through brellix_platform_sources (sources) or the folder itself (headers).
if(WIN32)
  set(BRELLIX_PLATFORM windows)
else()
  set(BRELLIX_PLATFORM posix)
endif()

# brellix_platform_sources(<variable> <folder>...): appends to <variable> every .cpp file of the
# ${BRELLIX_PLATFORM} folder of each <folder>.
function(brellix_platform_sources variable)
  set(sources ${${variable}})
  foreach(folder IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${folder}/${BRELLIX_PLATFORM}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()
