/*
 * Holds the process-wide language in a function-local atomic and converts between Language values
 * and their codes. An empty string or kDefaultCode parses as kOriginal, an unknown code as no
 * value, and languageCode maps kOriginal back to kDefaultCode, so each language round-trips
 * through its code.
 */
#include "texts/language.h"

#include <atomic>

namespace texts {
namespace {

// Boxes may be worded on the receive thread while the main thread switches.
std::atomic<Language>& chosen() {
  static std::atomic<Language> language{Language::kOriginal};
  return language;
}

}  // namespace

std::optional<Language> parseLanguage(std::string_view value) {
  if (value.empty() || value == kDefaultCode) return Language::kOriginal;
  if (value == kZhCode) return Language::kZh;
  if (value == kEnCode) return Language::kEn;
  return std::nullopt;
}

std::string_view languageCode(Language language) {
  switch (language) {
    case Language::kZh:
      return kZhCode;
    case Language::kEn:
      return kEnCode;
    case Language::kOriginal:
      break;
  }
  return kDefaultCode;
}

void setLanguage(Language language) {
  chosen().store(language);
}

Language currentLanguage() {
  return chosen().load();
}

}  // namespace texts
