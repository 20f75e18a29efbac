// The program's icon for the desktop menu: a fan of cards on the felt.
#pragma once

#include <filesystem>

// Writes a square PNG of `size` pixels; false when it can not be written.
bool drawIcon(const std::filesystem::path& file, int size);
