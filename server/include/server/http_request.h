// The one request the metrics port answers, read from raw bytes with limits
// of its own: anything but "GET /metrics" over HTTP/1.x is refused, and a
// request that does not end within the limit is malformed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// The request line and headers together, up to the blank line.
inline constexpr std::size_t kMaxHttpRequestBytes = 4096;

enum class HttpRequest {
  kIncomplete,  // no blank line yet, within the limit: read more
  kMetrics,     // GET /metrics
  kNotFound,    // a well-formed GET of another path: 404
  kBad,         // anything else: 400
};

HttpRequest readHttpRequest(std::string_view bytes);

// The whole response to `request` (not kIncomplete); `metrics` is the body of
// kMetrics. The connection closes after it.
std::string httpResponse(HttpRequest request, std::string_view metrics);

}  // namespace server
