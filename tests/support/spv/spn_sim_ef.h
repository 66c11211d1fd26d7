// The network supervisor's parsers of SIM file contents, for the SIM file fuzz targets:
// the first octet picks the file, the rest is its contents of any length (held in a
// buffer of exactly that size). Each parser reads only the octets present and leaves
// its outputs within their sizes; a fault stops the program (__builtin_trap).
#pragma once

#include <cstddef>
#include <cstdint>

namespace spn_sim_ef {

void parse(const std::uint8_t* data, std::size_t size);

}  // namespace spn_sim_ef
