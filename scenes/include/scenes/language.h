// The language of the interface, a setting of the user's configuration.
#pragma once

#include <array>
#include <string_view>

namespace scenes {

// Configuration key; absent or "default" keeps the interface's own texts.
inline constexpr const char* kLanguageKey = "language";
inline constexpr std::string_view kLanguageDefault = "default";
inline constexpr std::string_view kLanguageChinese = "zh";
inline constexpr std::string_view kLanguageEnglish = "en";
inline constexpr std::array<std::string_view, 3> kLanguages{kLanguageDefault, kLanguageChinese,
                                                            kLanguageEnglish};

}  // namespace scenes
