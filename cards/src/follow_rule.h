// The comparison at the heart of canFollow, on plays already classified, so
// that the enumeration of legal plays judges by the very same rule.
#pragma once

#include <cstddef>

#include "cards/play.h"

namespace cards {

// True when a play of `after` and `afterSize` cards (valid codes, not empty)
// may follow one of `before` and `beforeSize` cards (0: a free lead).
bool followsClassified(const stPlayType& before, std::size_t beforeSize, const stPlayType& after,
                       std::size_t afterSize);

}  // namespace cards
