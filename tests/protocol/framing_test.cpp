// Framing without sockets: encoding, the decoder fed at every byte boundary,
// its refusals, and sends that the socket takes only in part.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "protocol/framing.h"
#include "protocol/limits.h"

namespace {

using Result = protocol::CFrameDecoder::Result;

// Builds the four-byte length prefix least significant byte first, as encodeFrame writes it, so
// tests can feed lengths encodeFrame would never produce, such as zero or 0xFFFFFFFF; 0x010203
// gives the bytes 03 02 01 00.
std::string lengthBytes(std::uint32_t size) {
  return std::string{static_cast<char>(size & 0xFF), static_cast<char>((size >> 8) & 0xFF),
                     static_cast<char>((size >> 16) & 0xFF), static_cast<char>(size >> 24)};
}

// Calls next until it returns anything but kFrame, so it stops both on kNeedMore and on a refusal;
// each frame's text is copied out as it comes.
std::vector<std::string> drain(protocol::CFrameDecoder& decoder) {
  std::vector<std::string> frames;
  std::string text;
  while (decoder.next(text) == Result::kFrame) frames.push_back(text);
  return frames;
}

TEST(EncodeFrame, PutsTheLengthLeastSignificantByteFirst) {
  // The text `{"opt":"query"}` is 15 bytes, so its prefix is 0F 00 00 00.
  EXPECT_EQ(protocol::encodeFrame(R"({"opt":"query"})"),
            std::string("\x0F\0\0\0", 4) + R"({"opt":"query"})");
  // 0x010203 is 66051 characters, enough to make three of the four length bytes nonzero, so their
  // order shows.
  std::string text(0x010203, 'a');
  std::string frame = protocol::encodeFrame(text);
  ASSERT_EQ(frame.size(), 4 + text.size());
  EXPECT_EQ(frame.substr(0, 4), std::string("\x03\x02\x01\x00", 4));
}

TEST(FrameDecoder, AssemblesFramesCutAtEveryByteBoundary) {
  // The middle text holds a NUL and the last is one byte long: only the length prefix may end a
  // text.
  const std::vector<std::string> texts{R"({"opt":"query","online":"3","version":"26"})",
                                       std::string("a\0b", 3), "x"};
  std::string stream;
  for (const auto& text : texts) stream += protocol::encodeFrame(text);
  // Cuts run up to and including the stream's size, so both an empty first feed and an empty
  // second feed are tried.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    protocol::CFrameDecoder decoder;
    decoder.feed(stream.substr(0, cut));
    auto frames = drain(decoder);
    decoder.feed(stream.substr(cut));
    auto rest = drain(decoder);
    frames.insert(frames.end(), rest.begin(), rest.end());
    EXPECT_EQ(frames, texts);
    // Once every frame is out, the decoder must not think it is partway through a text.
    EXPECT_FALSE(decoder.insideText());
  }
}

TEST(FrameDecoder, AssemblesFramesFedOneByteAtATime) {
  // "first" takes bytes 0 to 8 of the stream (four of length, five of text) and "second" takes
  // bytes 9 to 18.
  std::string stream = protocol::encodeFrame("first") + protocol::encodeFrame("second");
  protocol::CFrameDecoder decoder;
  std::vector<std::string> frames;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    decoder.feed(stream.substr(i, 1));
    // A frame becomes ready only with its last byte, byte 8 or byte 18, never earlier.
    EXPECT_EQ(decoder.ready(), i == 8 || i == 18) << "after byte " << i;
    auto got = drain(decoder);
    // Draining must use up every ready frame, or the next byte's check of ready would fail.
    EXPECT_FALSE(decoder.ready());
    frames.insert(frames.end(), got.begin(), got.end());
    // Inside the text exactly from the fifth byte of each frame to its last.
    bool inFirstText = i >= 3 && i < 3 + 5;
    // The second frame's length is complete after byte 12 and its text after byte 18, so
    // insideText holds for bytes 12 to 17; the first frame likewise holds it for bytes 3 to 7.
    bool inSecondText = i >= 9 + 3 && i < 9 + 3 + 6;
    EXPECT_EQ(decoder.insideText(), inFirstText || inSecondText) << "after byte " << i;
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"first", "second"}));
}

TEST(FrameDecoder, RefusesLengthZeroAndLengthsAboveTheLimit) {
  struct Case {
    const char* name;
    std::string bytes;
    Result expected;
  };
  // Each bad length sits between a good frame and one that must never come out.
  const std::vector<Case> cases{
      {"length zero", lengthBytes(0), Result::kEmpty},
      {"one above the limit", lengthBytes(protocol::kMaxFrameLength + 1), Result::kTooLarge},
      {"largest length", lengthBytes(0xFFFFFFFFu), Result::kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    protocol::CFrameDecoder decoder;
    decoder.feed(protocol::encodeFrame("ok") + c.bytes + protocol::encodeFrame("never"));
    std::string text;
    // The frame before the bad length still decodes normally.
    ASSERT_EQ(decoder.next(text), Result::kFrame);
    EXPECT_EQ(text, "ok");
    // A pending refusal counts as ready, so a caller that polls ready goes on to call next and
    // meets the refusal.
    EXPECT_TRUE(decoder.ready());
    EXPECT_EQ(decoder.next(text), c.expected);
    EXPECT_TRUE(decoder.ready());
    // The refusal is sticky: a second call gives the same result, hands out no later frame and
    // leaves text as it was.
    EXPECT_EQ(decoder.next(text), c.expected);
    EXPECT_EQ(text, "ok");
    EXPECT_FALSE(decoder.insideText());
  }
}

// With one above the limit refused, this shows the limit itself is inclusive.
TEST(FrameDecoder, TakesAFrameOfExactlyTheLimit) {
  std::string text(protocol::kMaxFrameLength, 'z');
  protocol::CFrameDecoder decoder;
  decoder.feed(protocol::encodeFrame(text));
  std::string got;
  ASSERT_EQ(decoder.next(got), Result::kFrame);
  EXPECT_EQ(got.size(), protocol::kMaxFrameLength);
}

TEST(FrameDecoder, ResetForgetsAPartialFrameAndAFailure) {
  protocol::CFrameDecoder decoder;
  // Ten bytes of text are announced and only three arrive, so the decoder is partway through a
  // text.
  decoder.feed(lengthBytes(10) + "abc");
  EXPECT_TRUE(decoder.insideText());
  decoder.reset();
  EXPECT_FALSE(decoder.insideText());
  decoder.feed(lengthBytes(0));
  std::string text;
  EXPECT_EQ(decoder.next(text), Result::kEmpty);
  // Reset clears the sticky kEmpty refusal as well as a partial frame, so the next frame decodes.
  decoder.reset();
  decoder.feed(protocol::encodeFrame("fresh"));
  EXPECT_EQ(decoder.next(text), Result::kFrame);
  EXPECT_EQ(text, "fresh");
}

// The receive thread parses each text where it lies: what it overwrites of
// one text must not reach the next, and feeding more keeps the order.
TEST(FrameDecoder, HandsOutTextsInPlaceUntilTheNextFeed) {
  protocol::CFrameDecoder decoder;
  // Two whole frames, then a length of 5 followed by only two of its text bytes.
  decoder.feed(protocol::encodeFrame("first") + protocol::encodeFrame("second") + lengthBytes(5) +
               "th");
  std::span<char> text;
  ASSERT_EQ(decoder.next(text), Result::kFrame);
  EXPECT_EQ(std::string(text.data(), text.size()), "first");
  // Overwriting the first text in place must not spoil the second one, which lies right after it.
  std::fill(text.begin(), text.end(), '#');
  ASSERT_EQ(decoder.next(text), Result::kFrame);
  EXPECT_EQ(std::string(text.data(), text.size()), "second");
  std::fill(text.begin(), text.end(), '#');
  // Only 2 of the 5 announced bytes are present, so the decoder must wait rather than hand out a
  // short text.
  EXPECT_EQ(decoder.next(text), Result::kNeedMore);
  // Feeding more after texts were handed out must keep the partial frame's first bytes and append
  // the rest in order.
  decoder.feed(std::string("ird"));
  ASSERT_EQ(decoder.next(text), Result::kFrame);
  EXPECT_EQ(std::string(text.data(), text.size()), "third");
  // Every fed byte has now been used up.
  EXPECT_EQ(decoder.buffered(), 0u);
}

// A socket that takes at most `limit` bytes per call, and fails after `budget` calls.
struct PartialSocket {
  // The most bytes one call accepts.
  std::size_t limit;
  // How many calls succeed; every later call returns -1.
  int budget;
  std::string received;
  int calls = 0;

  ssize_t operator()(const char* data, std::size_t size) {
    // The failing call is counted too, so calls shows how often sendAll tried.
    if (calls++ >= budget) return -1;
    // The socket accepts the smaller of the offer and the limit, like a send that takes only part
    // of its buffer.
    std::size_t taken = size < limit ? size : limit;
    received.append(data, taken);
    return static_cast<ssize_t>(taken);
  }
};

TEST(SendAll, OffersTheRestAfterAPartialSendAndNeverRepeatsAByte) {
  // The text is 49 bytes, so the frame is 53.
  const std::string frame =
      protocol::encodeFrame(R"({"opt":"game","desk":5,"site":2,"cards":"12,13,"})");
  for (std::size_t limit : {std::size_t{1}, std::size_t{3}, std::size_t{4}, frame.size()}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    // A budget of 1000 calls is never reached, so every call succeeds.
    PartialSocket socket{limit, 1000, {}, 0};
    EXPECT_TRUE(protocol::sendAll(frame, std::ref(socket)));
    EXPECT_EQ(socket.received, frame);
    // Exactly ceil(size / limit) calls means no byte is offered twice and no call follows the last
    // byte; at limit 3 the 53-byte frame takes 18 calls.
    EXPECT_EQ(socket.calls, static_cast<int>((frame.size() + limit - 1) / limit));
  }
}

TEST(SendAll, StopsAtTheFirstFailureKeepingWhatWasSent) {
  // A 14-byte frame: the first two calls take 5 bytes each, and the third fails.
  const std::string frame = protocol::encodeFrame("0123456789");
  for (ssize_t failure : {ssize_t{0}, ssize_t{-1}}) {
    SCOPED_TRACE("failure " + std::to_string(failure));
    int calls = 0;
    std::string received;
    bool sent = protocol::sendAll(frame, [&](const char* data, std::size_t size) -> ssize_t {
      // A return of 0 is tried as well as -1; sendAll must give up on either rather than loop.
      if (++calls > 2) return failure;
      received.append(data, size < 5 ? size : 5);
      return size < 5 ? static_cast<ssize_t>(size) : 5;
    });
    EXPECT_FALSE(sent);
    // sendAll stops at the failing call and does not try again.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(received, frame.substr(0, 10));
  }
}

}  // namespace
