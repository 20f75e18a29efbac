// The language the program speaks: its original mix of Chinese and English
// (no `language` set), or one language throughout.
#pragma once

#include <optional>
#include <string_view>

namespace texts {

enum class Language { kOriginal, kZh, kEn };

inline constexpr Language kLanguages[] = {Language::kOriginal, Language::kZh, Language::kEn};

// Configuration key and its values (absent, "" or "default": the original texts).
inline constexpr const char* kLanguageKey = "language";
inline constexpr std::string_view kDefaultCode = "default";
inline constexpr std::string_view kZhCode = "zh";
inline constexpr std::string_view kEnCode = "en";

// The language a configuration value names; nullopt for a value no language has.
std::optional<Language> parseLanguage(std::string_view value);
// The configuration value of `language`.
std::string_view languageCode(Language language);

// The language of every text shown from now on; the original until set.
void setLanguage(Language language);
Language currentLanguage();

}  // namespace texts
