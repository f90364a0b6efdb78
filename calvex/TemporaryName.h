#pragma once

#include <cstdint>
#include <string>

namespace calvex {

// A name for a temporary file beside `fileName` that no other writer is likely to pick
// (".FT1234.dat.k3v0q8m2ab.tmp"); creating it exclusively settles the rare collision.
std::string TemporaryName(const std::string& fileName, std::uint64_t processId);

}  // namespace calvex
