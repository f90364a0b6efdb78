// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <string_view>

namespace brellix::cli::dashboard {

// A file of the page, built into the program from cli/dashboard/web and the bundled charting
// library, so that nothing the page runs comes from anywhere but this server.
struct Asset {
  std::string_view path;  // "/", "/dashboard.js", ...
  std::string_view contentType;
  std::string_view body;
};

// The asset served at `path`; nullptr for none.
const Asset* FindAsset(std::string_view path);

}  // namespace brellix::cli::dashboard
