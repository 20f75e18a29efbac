// The language of the interface, a setting of the user's configuration; the
// catalogue of texts holds the key and its values.
#pragma once

#include <array>
#include <string_view>

#include "texts/language.h"

namespace scenes {

// Configuration key; absent or "default" keeps the interface's own texts.
inline constexpr const char* kLanguageKey = texts::kLanguageKey;
inline constexpr std::string_view kLanguageDefault = texts::kDefaultCode;
inline constexpr std::string_view kLanguageChinese = texts::kZhCode;
inline constexpr std::string_view kLanguageEnglish = texts::kEnCode;
inline constexpr std::array<std::string_view, 3> kLanguages{kLanguageDefault, kLanguageChinese,
                                                            kLanguageEnglish};

}  // namespace scenes
