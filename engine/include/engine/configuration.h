// The process-wide configuration dictionary, loaded from a property-list file.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/value.h"

namespace engine {

class Configuration {
 public:
  static Configuration* getInstance();

  // Reads the top-level <dict> of an XML property list and adds its string,
  // integer and real entries. A missing or unreadable file adds nothing.
  bool loadConfigFile(const std::string& filename);

  // The value under `key`, or `defaultValue` when the key is absent.
  const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
  void setValue(const std::string& key, const Value& value);

  // Where the player's choices are kept (a property list); empty keeps them
  // for this run only. A file that does not exist yet starts as a copy of the
  // last file loaded, so that it still holds every other key.
  void setSettingsFile(const std::string& path) { settingsFile_ = path; }
  const std::string& settingsFile() const { return settingsFile_; }
  // Sets the value and writes it to the settings file; false when the file
  // could not be written (the value is still set).
  bool saveSetting(const std::string& key, const std::string& text);
  // Several at once, in one write.
  bool saveSettings(const std::vector<std::pair<std::string, std::string>>& entries);
  void clear();

 private:
  std::map<std::string, Value> values_;
  std::string loadedFile_;
  std::string settingsFile_;
};

}  // namespace engine
