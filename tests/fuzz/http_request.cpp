// Fuzz body of the metrics port's request reader: arbitrary bytes read whole
// and by every prefix, against what the reader promises.
#include <string>
#include <string_view>

#include "fuzz_bodies.h"
#include "fuzz_check.h"
#include "server/http_request.h"

namespace fuzz {

using server::HttpRequest;
using server::kMaxHttpRequestBytes;

void httpRequest(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const HttpRequest whole = server::readHttpRequest(bytes);
  const std::size_t end = bytes.find("\r\n\r\n");

  // More is asked for only while the head has not ended within the limit.
  FUZZ_CHECK((whole == HttpRequest::kIncomplete) ==
             (end == std::string_view::npos && size < kMaxHttpRequestBytes));
  // Only GET of the one path is served, and never past the limit.
  if (whole == HttpRequest::kMetrics) {
    FUZZ_CHECK(bytes.starts_with("GET /metrics HTTP/1."));
    FUZZ_CHECK(end + 4 <= kMaxHttpRequestBytes);
  }
  if (whole == HttpRequest::kNotFound) FUZZ_CHECK(bytes.starts_with("GET /"));

  // Read as it arrives: every prefix that holds the whole head decides as the
  // whole does, and none before it decides anything but a refusal.
  for (std::size_t cut = 0; cut <= size; ++cut) {
    const HttpRequest part = server::readHttpRequest(bytes.substr(0, cut));
    if (end != std::string_view::npos && cut >= end + 4)
      FUZZ_CHECK(part == whole);
    else
      FUZZ_CHECK(part == HttpRequest::kIncomplete || part == HttpRequest::kBad);
  }

  // The answer is a whole response whose length says its body.
  if (whole != HttpRequest::kIncomplete) {
    const std::string response = server::httpResponse(whole, "m 1\n");
    const std::size_t head = response.find("\r\n\r\n");
    FUZZ_CHECK(head != std::string::npos);
    const std::string length = "Content-Length: " + std::to_string(response.size() - head - 4);
    FUZZ_CHECK(response.find(length) < head);
  }
}

}  // namespace fuzz
