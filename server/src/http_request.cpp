// A strict reading: CRLF line ends, one space between the parts of the
// request line, printable ASCII only, every header a name and a colon.
#include "server/http_request.h"

#include <algorithm>

namespace server {
namespace {

// Any byte outside space to tilde fails, tabs and a lone CR included.
bool printable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// A header name must be non-empty and use only letters, digits, '-', '_' or '.', so a space before
// the colon fails.
bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

}  // namespace

HttpRequest readHttpRequest(std::string_view bytes) {
  const std::size_t end = bytes.find("\r\n\r\n");
  // Without the blank line the bytes may still grow; once they reach the limit they are bad.
  if (end == std::string_view::npos)
    return bytes.size() < kMaxHttpRequestBytes ? HttpRequest::kIncomplete : HttpRequest::kBad;
  // The head, with its blank line, must fit within the limit; bytes after it are not read.
  if (end + 4 > kMaxHttpRequestBytes) return HttpRequest::kBad;
  std::string_view head = bytes.substr(0, end + 2);  // every line with its CRLF

  const std::size_t lineEnd = head.find("\r\n");
  const std::string_view line = head.substr(0, lineEnd);
  // The request line always ends in a CRLF, since `head` ends in one. A head that is only a CRLF
  // gives an empty line, which is refused below.
  head.remove_prefix(lineEnd + 2);
  const std::size_t space1 = line.find(' ');
  const std::size_t space2 = line.find(' ', space1 + 1);
  if (space1 == std::string_view::npos || space2 == std::string_view::npos ||
      line.find(' ', space2 + 1) != std::string_view::npos || !printable(line))
    return HttpRequest::kBad;
  const std::string_view method = line.substr(0, space1);
  const std::string_view target = line.substr(space1 + 1, space2 - space1 - 1);
  const std::string_view version = line.substr(space2 + 1);
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return HttpRequest::kBad;
  // Only GET with a target starting with '/' is served.
  if (method != "GET" || target.empty() || target[0] != '/') return HttpRequest::kBad;

  // Each header keeps its CRLF, so `find` never fails here. No line in `head` is empty, since the
  // first blank line ended it.
  while (!head.empty()) {
    const std::size_t next = head.find("\r\n");
    const std::string_view header = head.substr(0, next);
    head.remove_prefix(next + 2);
    const std::size_t colon = header.find(':');
    if (colon == std::string_view::npos || !isToken(header.substr(0, colon)) || !printable(header))
      return HttpRequest::kBad;
  }
  // The match is exact: "/metrics?x" is not found.
  return target == "/metrics" ? HttpRequest::kMetrics : HttpRequest::kNotFound;
}

// Any request other than `kMetrics` or `kNotFound`, `kIncomplete` included, gets a 400.
std::string httpResponse(HttpRequest request, std::string_view metrics) {
  std::string status = "400 Bad Request";
  std::string_view body = "bad request\n";
  std::string_view type = "text/plain; charset=utf-8";
  if (request == HttpRequest::kMetrics) {
    status = "200 OK";
    body = metrics;
    type = "text/plain; version=0.0.4; charset=utf-8";
  } else if (request == HttpRequest::kNotFound) {
    status = "404 Not Found";
    body = "only /metrics is served here\n";
  }
  // Content-Length counts the body's bytes. `metrics` is copied into the response, so it need only
  // last for this call.
  std::string response = "HTTP/1.1 " + status + "\r\nContent-Type: " + std::string(type) +
                         "\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nConnection: close\r\n\r\n";
  response += body;
  return response;
}

}  // namespace server
