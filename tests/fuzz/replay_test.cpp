// Replays the seed corpus and every past finding of the fuzz targets through
// their bodies, so that a fault found once stays fixed with any compiler.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_bodies.h"

namespace {

namespace fs = std::filesystem;
using Body = void (*)(const std::uint8_t*, std::size_t);

// Collects the regular files directly under QUARTET_FUZZ_DATA/folder and skips subdirectories. A
// missing folder gives an empty list, not an error, so a target with no findings yet still
// replays. The files come in directory-iteration order, which is not sorted.
std::vector<fs::path> inputsOf(const std::string& folder) {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(QUARTET_FUZZ_DATA) / folder;
  if (!fs::is_directory(dir)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

void replay(const std::string& target, Body body) {
  std::vector<fs::path> seeds = inputsOf("corpus/" + target);
  // The seed corpus must exist. On failure ASSERT_FALSE returns from replay at once. Findings are
  // optional and are run after all seeds.
  ASSERT_FALSE(seeds.empty()) << "no seed corpus for " << target;
  std::vector<fs::path> findings = inputsOf("findings/" + target);
  seeds.insert(seeds.end(), findings.begin(), findings.end());
  for (const fs::path& file : seeds) {
    // Each failure the body reports through gtest then names the input file that caused it.
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    // The whole file is read in binary mode, so bytes reach the body untranslated. An empty file
    // is passed as size 0.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    body(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
}

TEST(FuzzReplay, FrameStreamCorpusAndFindings) {
  replay("frame_stream", fuzz::frameStream);
}

TEST(FuzzReplay, ServerRequestsCorpusAndFindings) {
  replay("server_requests", fuzz::serverRequests);
}

TEST(FuzzReplay, HttpRequestCorpusAndFindings) {
  replay("http_request", fuzz::httpRequest);
}

TEST(FuzzReplay, CardTextCorpusAndFindings) {
  replay("card_text", fuzz::cardText);
}

TEST(FuzzReplay, CanFollowCorpusAndFindings) {
  replay("can_follow", fuzz::canFollowLists);
}

}  // namespace
