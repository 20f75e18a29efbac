// Loops of thousands of games or messages take many times as long under a
// sanitizer; there they run a tenth as many rounds, through the same paths.
#pragma once

namespace test_support {

#ifdef QUARTET_SANITIZED
inline constexpr int kSanitizerShare = 10;
// A sanitizer keeps freed memory back and adds its own to every block, so
// resident memory says nothing of what the program itself holds.
inline constexpr bool kResidentMemoryMeaningful = false;
#else
inline constexpr int kSanitizerShare = 1;
inline constexpr bool kResidentMemoryMeaningful = true;
#endif

// `rounds` in a normal build; under a sanitizer a tenth of them, at least one.
constexpr int sanitizerScaled(int rounds) {
  return rounds / kSanitizerShare > 0 ? rounds / kSanitizerShare : 1;
}

}  // namespace test_support
