# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
# Read by cpack for each generator of the Windows package (cmake/WindowsPackaging.cmake).
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
