// Mixes a value into a seed, so that seeds derived from one another (a deal's
// number, a seat, a view) give unrelated generators.
#pragma once

#include <cstdint>

namespace game {

constexpr std::uint64_t mixSeed(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ULL;
  return h ^ (h >> 29);
}

}  // namespace game
