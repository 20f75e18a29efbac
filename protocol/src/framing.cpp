// Frame encoding and the incremental frame decoder.
#include "protocol/framing.h"

namespace protocol {

// Each frame is a four-byte length, least significant byte first, then the text; for example, a
// 300-byte text gets the prefix 0x2C 0x01 0x00 0x00.
std::string encodeFrame(std::string_view text) {
  auto size = static_cast<std::uint32_t>(text.size());
  std::string frame;
  frame.reserve(4 + text.size());
  for (int shift = 0; shift < 32; shift += 8) {
    frame.push_back(static_cast<char>((size >> shift) & 0xFFu));
  }
  frame.append(text);
  return frame;
}

bool sendAll(std::string_view bytes,
             const std::function<ssize_t(const char*, std::size_t)>& sendSome) {
  // Partial writes are carried on from `offset`. A call that takes zero or fewer bytes ends the
  // loop with false, and whatever was already taken stays sent.
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    ssize_t taken = sendSome(bytes.data() + offset, bytes.size() - offset);
    if (taken <= 0) return false;
    offset += static_cast<std::size_t>(taken);
  }
  return true;
}

namespace {

// Reads the prefix that encodeFrame writes, from its last byte down to its first. `bytes` must
// have four readable bytes.
std::uint32_t readLength(const char* bytes) {
  std::uint32_t size = 0;
  for (int i = 3; i >= 0; --i) {
    size = (size << 8) | static_cast<unsigned char>(bytes[i]);
  }
  return size;
}

}  // namespace

void CFrameDecoder::checkFront() {
  // Only while no failure is recorded and the front frame's header is complete: a zero or
  // oversized length then fails the decoder at once, before the rest of the frame arrives.
  if (failure_ != Result::kNeedMore || buffered() < 4) return;
  std::uint32_t size = readLength(buffer_.data() + offset_);
  if (size == 0) {
    failure_ = Result::kEmpty;
  } else if (size > maxLength_) {
    failure_ = Result::kTooLarge;
  }
}

bool CFrameDecoder::feed(const char* data, std::size_t size) {
  if (failed()) return false;
  // Drop what has been taken before the buffer grows, so it stays near one frame.
  if (offset_ > 0 && offset_ >= buffer_.size() / 2) {
    buffer_.erase(0, offset_);
    offset_ = 0;
  }
  buffer_.append(data, size);
  checkFront();
  return !failed();
}

CFrameDecoder::Result CFrameDecoder::next(std::string& text) {
  std::span<char> inPlace;
  Result result = next(inPlace);
  // On any result other than kFrame, `text` is left as it was.
  if (result == Result::kFrame) text.assign(inPlace.data(), inPlace.size());
  return result;
}

CFrameDecoder::Result CFrameDecoder::next(std::span<char>& text) {
  // A failure is sticky: every later call returns it until reset().
  if (failed()) return failure_;
  std::size_t available = buffered();
  if (available < 4) return Result::kNeedMore;
  std::uint32_t size = readLength(buffer_.data() + offset_);
  if (size == 0) return failure_ = Result::kEmpty;
  if (size > maxLength_) return failure_ = Result::kTooLarge;
  if (available - 4 < size) return Result::kNeedMore;
  // What has been taken is dropped by the next feed(), not here: the text
  // stays where it is until then.
  text = std::span<char>(buffer_.data() + offset_ + 4, size);
  // The span points into buffer_, so feed(), shrink() and reset() may move or erase its bytes;
  // read it before calling them.
  offset_ += 4 + size;
  return Result::kFrame;
}

bool CFrameDecoder::ready() const {
  if (failed()) return true;
  std::size_t available = buffered();
  if (available < 4) return false;
  std::uint32_t size = readLength(buffer_.data() + offset_);
  // True exactly when next() would return something other than kNeedMore.
  return size == 0 || size > maxLength_ || available - 4 >= size;
}

bool CFrameDecoder::insideText() const {
  if (failed()) return false;
  std::size_t available = buffered();
  if (available < 4) return false;
  std::uint32_t size = readLength(buffer_.data() + offset_);
  return size != 0 && size <= maxLength_ && available - 4 < size;
}

void CFrameDecoder::shrink(std::size_t keep) {
  // Only when the allocation exceeds `keep` and the unread bytes fit in it. The fresh string frees
  // the old capacity, and any span from next() then dangles.
  if (buffer_.capacity() <= keep || buffered() > keep) return;
  std::string rest(buffer_, offset_);
  buffer_.swap(rest);
  offset_ = 0;
}

void CFrameDecoder::reset() {
  buffer_.clear();
  offset_ = 0;
  // Clearing the failure as well lets the same decoder start over on a new stream.
  failure_ = Result::kNeedMore;
}

}  // namespace protocol
