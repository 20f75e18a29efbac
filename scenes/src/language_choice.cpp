/*
 * Reads the interface language from the configuration and applies it to the texts, to the message
 * box's OK button and to the file search paths. It also holds a choice for later: chooseLanguage
 * only records it, and takeUpChosenLanguage applies it once and then clears it. basePaths captures
 * the search paths on its first call, and that call happens in useLanguage before setSearchPaths,
 * so the base list never contains a language folder.
 */
#include "scenes/language_choice.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/configuration.h"
#include "engine/file_utils.h"
#include "engine/message_box.h"
#include "engine/texture_cache.h"
#include "texts/catalogue.h"

namespace scenes {
namespace {

// The search paths without any language's folder, as the program found them.
const std::vector<std::string>& basePaths() {
  // A function-local static, so the paths are read once and then reused.
  static const std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
  return paths;
}

std::optional<texts::Language>& chosenLanguage() {
  static std::optional<texts::Language> chosen;
  return chosen;
}

}  // namespace

texts::Language configuredLanguage() {
  const engine::Value& value =
      engine::Configuration::getInstance()->getValue(texts::kLanguageKey, engine::Value::Null);
  // A missing key becomes an empty code, which parseLanguage must reject for the fallback below to
  // apply.
  const std::string code = value.isNull() ? std::string() : value.asString();
  if (const std::optional<texts::Language> language = texts::parseLanguage(code)) return *language;
  std::fprintf(stderr, "quartet: the configuration's %s '%s' is not %s, %s or %s; using %s\n",
               texts::kLanguageKey, code.c_str(), std::string(texts::kDefaultCode).c_str(),
               std::string(texts::kZhCode).c_str(), std::string(texts::kEnCode).c_str(),
               std::string(texts::kDefaultCode).c_str());
  // Anything unrecognised falls back to the original language after the warning above.
  return texts::Language::kOriginal;
}

void useLanguage(texts::Language language) {
  texts::setLanguage(language);
  engine::setOkButtonText(std::string(texts::text(texts::TextId::kBoxOk)));
  std::vector<std::string> paths;
  const std::string_view code = texts::languageCode(language);
  if (language != texts::Language::kOriginal) {
    for (const std::string& base : basePaths()) {
      // Each language folder goes ahead of its base path, so a base "res" and code "xx" give
      // "res/xx"; files in the language folder win, and the base paths that follow cover
      // everything else.
      paths.push_back((std::filesystem::path(base) / code).string());
    }
  }
  paths.insert(paths.end(), basePaths().begin(), basePaths().end());
  engine::FileUtils::getInstance()->setSearchPaths(paths);
}

void chooseLanguage(texts::Language language) {
  chosenLanguage() = language;
}

void takeUpChosenLanguage() {
  // Clearing the pending choice while reading it makes a second call do nothing.
  const std::optional<texts::Language> chosen = std::exchange(chosenLanguage(), std::nullopt);
  if (!chosen || *chosen == texts::currentLanguage()) return;
  useLanguage(*chosen);
  // The worded images are found again, in the new language's folder.
  engine::TextureCache::getInstance()->removeAllTextures();
}

}  // namespace scenes
