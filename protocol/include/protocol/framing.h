// Framing, in both directions: a frame is a 4-byte length (least significant
// byte first, counting the text only) followed by the text. Free of sockets,
// so that it can be tested by cutting the input anywhere.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "protocol/limits.h"

namespace protocol {

std::string encodeFrame(std::string_view text);

// Hands `bytes` to `sendSome` until all of them are taken. `sendSome` returns
// how many it took, or 0 or less on failure; no byte is offered twice.
bool sendAll(std::string_view bytes,
             const std::function<ssize_t(const char*, std::size_t)>& sendSome);

// Splits a received byte stream into frame texts, whatever the pieces the
// bytes arrive in. The length at the front is checked as soon as its 4 bytes
// are fed, so a text above the limit is refused before a byte of it is kept;
// a later frame's length is checked when next() reaches it.
class CFrameDecoder {
 public:
  enum class Result {
    kNeedMore,  // no complete frame buffered yet
    kFrame,     // a frame's text was taken
    kEmpty,     // a frame of length 0: the stream is unusable
    kTooLarge,  // a length above the limit: the stream is unusable
  };

  // The client reads server messages up to kMaxFrameLength; the server
  // passes kMaxRequestLength.
  explicit CFrameDecoder(std::uint32_t maxLength = kMaxFrameLength) : maxLength_(maxLength) {}

  // Appends received bytes; false once the stream is unusable (nothing is
  // appended then).
  bool feed(const char* data, std::size_t size);
  bool feed(std::string_view bytes) { return feed(bytes.data(), bytes.size()); }

  // Takes the next complete frame's text into `text` (replacing its content).
  // After kEmpty or kTooLarge every further call returns the same.
  Result next(std::string& text);
  // The same without a copy: `text` views the frame's text where it lies in
  // the decoder's buffer, free to be overwritten, until the next call of
  // feed(), next() or reset(). No terminator follows it.
  Result next(std::span<char>& text);

  // True when next() would not return kNeedMore.
  bool ready() const;
  // True once a length of 0 or above the limit has been found.
  bool failed() const { return failure_ != Result::kNeedMore; }
  // True while a frame's length has arrived but not all of its text: the
  // place where a closed stream cut the frame.
  bool insideText() const;
  // Bytes held for frames not yet taken.
  std::size_t buffered() const { return buffer_.size() - offset_; }
  // Bytes the buffer holds on to, taken or not.
  std::size_t capacity() const { return buffer_.capacity(); }
  // Gives back a buffer grown beyond `keep` bytes by a large frame, once
  // what is left fits in `keep`, so an idle stream costs only that.
  void shrink(std::size_t keep = 4096);
  void reset();

 private:
  // Reads the length of the frame at the front, once its 4 bytes are in.
  void checkFront();

  std::uint32_t maxLength_;
  std::string buffer_;
  std::size_t offset_ = 0;
  Result failure_ = Result::kNeedMore;
};

}  // namespace protocol
