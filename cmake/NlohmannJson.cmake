# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
# nlohmann_json::nlohmann_json, the JSON library of the command's output (cli/Json.h), for every
# folder of the build: Debian's nlohmann-json3-dev found as a package, or, in a cross build that
# sees no package of the build machine, its header-only folder on its own (not the rest of the
# build machine's /usr/include).
find_package(nlohmann_json 3 CONFIG QUIET)
if(NOT nlohmann_json_FOUND)
  find_path(NLOHMANN_JSON_HOST_INCLUDE_DIR nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH)
  if(NOT NLOHMANN_JSON_HOST_INCLUDE_DIR)
    message(FATAL_ERROR "nlohmann-json3-dev is needed: run scripts/install-deps")
  endif()
  set(json_headers ${CMAKE_BINARY_DIR}/nlohmann-json-headers)
  file(MAKE_DIRECTORY ${json_headers})
  if(NOT EXISTS ${json_headers}/nlohmann)
    file(CREATE_LINK ${NLOHMANN_JSON_HOST_INCLUDE_DIR}/nlohmann ${json_headers}/nlohmann SYMBOLIC)
  endif()
  add_library(nlohmann_json INTERFACE)
  target_include_directories(nlohmann_json SYSTEM INTERFACE ${json_headers})
  add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
endif()
