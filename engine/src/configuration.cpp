// Property-list loading for the configuration dictionary, with pugixml.
#include "engine/configuration.h"

#include <pugixml.hpp>

#include <filesystem>
#include <system_error>

#include "engine/file_utils.h"

namespace engine {

// Holds configuration values as text keyed by name. They are filled from a property list's
// top-level dict and changed by setValue. saveSettings stores entries in memory and then edits the
// dict of settingsFile_. If that file cannot be read, it edits a copy of the loaded file's dict,
// or else an empty one. It writes the result to a temporary file and renames it over the target.
const Value Value::Null;

Configuration* Configuration::getInstance() {
  static Configuration instance;
  return &instance;
}

bool Configuration::loadConfigFile(const std::string& filename) {
  pugi::xml_document doc;
  std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
  if (!doc.load_file(path.c_str())) return false;
  pugi::xml_node dict = doc.child("plist").child("dict");
  // Without plist/dict, false is returned and loadedFile_ and the values stay as they were.
  if (!dict) return false;
  loadedFile_ = path;
  for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
    pugi::xml_node value = key.next_sibling();
    // A key with no element after it ends the scan. A key followed by another key is skipped
    // without a value.
    if (!value) break;
    std::string type = value.name();
    // Keys from this file overwrite existing ones, and other keys stay. Booleans store the element
    // name, so <true/> becomes "true".
    if (type == "string" || type == "integer" || type == "real") {
      values_.insert_or_assign(key.text().get(), Value(value.text().get()));
    } else if (type == "true" || type == "false") {
      values_.insert_or_assign(key.text().get(), Value(type));
    }
  }
  return true;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
  auto it = values_.find(key);
  // On a miss the reference is to defaultValue itself, so the caller's argument must outlive its
  // use.
  return it == values_.end() ? defaultValue : it->second;
}

void Configuration::setValue(const std::string& key, const Value& value) {
  values_.insert_or_assign(key, value);
}

void Configuration::clear() {
  values_.clear();
  loadedFile_.clear();
  settingsFile_.clear();
}

namespace {

constexpr const char* kEmptyPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n</dict>\n</plist>\n";

// The <dict> of `path`, else of `fallback`, else of an empty property list.
pugi::xml_node loadDict(pugi::xml_document& doc, const std::string& path,
                        const std::string& fallback) {
  for (const std::string& file : {path, fallback}) {
    // An empty path is skipped. Resetting before each try drops any partial parse.
    if (file.empty()) continue;
    doc.reset();
    if (doc.load_file(file.c_str(), pugi::parse_default | pugi::parse_doctype)) {
      if (pugi::xml_node dict = doc.child("plist").child("dict")) return dict;
    }
  }
  doc.reset();
  doc.load_string(kEmptyPlist, pugi::parse_default | pugi::parse_doctype);
  return doc.child("plist").child("dict");
}

}  // namespace

bool Configuration::saveSetting(const std::string& key, const std::string& text) {
  return saveSettings({{key, text}});
}

namespace {

void setEntry(pugi::xml_node dict, const std::string& key, const std::string& text) {
  pugi::xml_node entry;
  for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
    // Reuses the first key whose text matches, or else appends a new key and string pair.
    if (k.text().get() == key) {
      entry = k;
      break;
    }
  }
  if (!entry) {
    entry = dict.append_child("key");
    entry.text().set(key.c_str());
    dict.insert_child_after("string", entry);
  }
  pugi::xml_node value = entry.next_sibling();
  // A non-string value such as <true/> is replaced by a string element placed right after the key.
  if (!value || std::string(value.name()) != "string") {
    // A following key belongs to the next entry and is kept.
    if (value && std::string(value.name()) != "key") dict.remove_child(value);
    value = dict.insert_child_after("string", entry);
  }
  value.text().set(text.c_str());
}

}  // namespace

bool Configuration::saveSettings(const std::vector<std::pair<std::string, std::string>>& entries) {
  for (const auto& [key, text] : entries) setValue(key, Value(text));
  // Without a settings file, the values change in memory only and false is returned.
  if (settingsFile_.empty()) return false;
  namespace fs = std::filesystem;
  pugi::xml_document doc;
  pugi::xml_node dict = loadDict(doc, settingsFile_, loadedFile_);
  if (!dict) return false;
  for (const auto& [key, text] : entries) setEntry(dict, key, text);

  // Written beside the file and renamed over it: a crash never leaves half a file.
  std::error_code error;
  const fs::path target(settingsFile_);
  // If the directories cannot be made, save_file fails below and the save returns false.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
  const std::string temporary = settingsFile_ + ".new";
  if (!doc.save_file(temporary.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
    return false;
  }
  fs::rename(temporary, target, error);
  if (error) {
    // If the rename fails, the temporary file is removed and the target keeps its old content.
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace engine
