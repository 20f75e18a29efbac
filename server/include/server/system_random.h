// Bytes from the system's random source, for what a stranger must not guess.
#pragma once

#include <cstddef>
#include <cstdint>

namespace server {

void fillFromSystemRandom(std::uint8_t* data, std::size_t size);

}  // namespace server
