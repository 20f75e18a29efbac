// Resource lookup beside the executable, then in the working directory.
#include "engine/file_utils.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

FileUtils* FileUtils::getInstance() {
  static FileUtils* instance = new FileUtils;
  return instance;
}

// The executable's directory comes first. The install data folder resolved from it is added only
// when it exists. Without an executable directory the list starts empty.
FileUtils::FileUtils() {
  std::string exeDir = getExecutableDirectory();
  if (exeDir.empty()) return;
  searchPaths_.push_back(exeDir);
  // An installed program finds its data in the standard folder beside bin.
  std::error_code error;
  fs::path installed = (fs::path(exeDir) / QUARTET_DATA_FROM_BIN).lexically_normal();
  if (fs::is_directory(installed, error)) searchPaths_.push_back(installed.string());
}

// Reads the /proc/self/exe link; on any error the result is an empty string.
std::string FileUtils::getExecutableDirectory() {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return "";
  return exe.parent_path().string();
}

// Search paths are tried in order, and the first regular file wins. An empty or absolute name, or
// one found nowhere, comes back as given, so it is then opened relative to the working directory.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  if (filename.empty()) return filename;
  fs::path name(filename);
  if (name.is_absolute()) return filename;
  std::error_code error;
  for (const std::string& dir : searchPaths_) {
    fs::path candidate = fs::path(dir) / name;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  return filename;
}

bool FileUtils::isFileExist(const std::string& filename) const {
  std::error_code error;
  return fs::is_regular_file(fullPathForFilename(filename), error);
}

// Reads the file as bytes. A file that cannot be opened gives an empty string.
std::string FileUtils::getStringFromFile(const std::string& filename) const {
  std::ifstream in(fullPathForFilename(filename), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A path put in front is searched before all the others. Duplicates are not checked.
void FileUtils::addSearchPath(const std::string& path, bool front) {
  if (front) {
    searchPaths_.insert(searchPaths_.begin(), path);
  } else {
    searchPaths_.push_back(path);
  }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  searchPaths_ = paths;
}

}  // namespace engine
