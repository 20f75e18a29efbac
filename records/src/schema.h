// The database's layout, one migration per schema version.
#pragma once

#include <span>

namespace records {

// Mark of a database of ours in its header, so another program's SQLite file
// is never taken for one ('QRT1').
inline constexpr int kApplicationId = 0x51525431;

// migrations()[v - 1] brings a database from version v - 1 to v.
std::span<const char* const> migrations();

}  // namespace records
