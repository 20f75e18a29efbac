// Framing as the server reads requests: lengths little-endian, frames cut
// anywhere, and lengths refused as soon as they arrive.
#include "protocol/framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The server's decoder.
protocol::CFrameDecoder requestDecoder() {
  // A fresh decoder per call keeps buffered bytes and a failed state from carrying over between
  // cases.
  return protocol::CFrameDecoder(protocol::kMaxRequestLength);
}

// Reduces next() to a bool, so each drain loop stops on any result other than kFrame, whether the
// decoder wants more bytes or has failed.
bool taken(protocol::CFrameDecoder& decoder, std::string& text) {
  return decoder.next(text) == protocol::CFrameDecoder::Result::kFrame;
}

}  // namespace

TEST(FrameCodec, EncodesLengthLeastSignificantByteFirst) {
  const std::string frame = protocol::encodeFrame(R"({"opt":"query"})");
  // The 15 bytes of JSON plus the 4-byte length prefix give 19.
  ASSERT_EQ(frame.size(), 19u);
  // The length 15 is 0x0f, written least significant byte first and padded with zeros to four
  // bytes.
  EXPECT_EQ(frame.substr(0, 4), std::string("\x0f\x00\x00\x00", 4));
  EXPECT_EQ(frame.substr(4), R"({"opt":"query"})");
  // A body of 0x1234 bytes puts two nonzero bytes in the header, so the order shows: 0x34 must
  // come before 0x12.
  const std::string big = protocol::encodeFrame(std::string(0x1234, 'x'));
  EXPECT_EQ(big.substr(0, 4), std::string("\x34\x12\x00\x00", 4));
}

TEST(FrameCodec, DecodesFramesCutAtEveryByte) {
  const std::vector<std::string> texts = {"a", R"({"opt":"add"})", std::string("x\0y", 3),
                                          std::string(300, 'z')};
  std::string stream;
  for (const auto& t : texts) stream += protocol::encodeFrame(t);
  // The cut runs from 0 to the full size inclusive, so either feed can be empty and every split
  // point is tried: inside a header, inside a body, or between frames.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    protocol::CFrameDecoder decoder = requestDecoder();
    std::vector<std::string> got;
    std::string text;
    // The first part alone may hold no whole frame; the drain loop then yields nothing and the
    // partial bytes must stay buffered for the second feed.
    ASSERT_TRUE(decoder.feed(stream.data(), cut));
    while (taken(decoder, text)) got.push_back(text);
    ASSERT_TRUE(decoder.feed(stream.data() + cut, stream.size() - cut));
    while (taken(decoder, text)) got.push_back(text);
    EXPECT_EQ(got, texts);
    // Once every frame has been taken, no bytes may remain buffered.
    EXPECT_EQ(decoder.buffered(), 0u);
  }
}

TEST(FrameCodec, RefusesEmptyAndOversizedFrames) {
  struct {
    const char* name;
    std::string header;
  } cases[] = {
      {"zero length", std::string("\0\0\0\0", 4)},
      {"one past the limit", std::string("\x01\x00\x01\x00", 4)},
      {"4 GiB", std::string("\xff\xff\xff\xff", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    protocol::CFrameDecoder alone = requestDecoder();
    // A bad length must be refused by feed itself, as soon as the 4-byte header arrives and before
    // any body.
    EXPECT_FALSE(alone.feed(c.header.data(), c.header.size()));
    EXPECT_TRUE(alone.failed());

    // After a valid frame: that one is still delivered, then the stream is broken.
    protocol::CFrameDecoder decoder = requestDecoder();
    // The bad header comes after a whole frame and before more bytes, so the frame completed first
    // must still be handed out before the failure shows.
    const std::string stream = protocol::encodeFrame("ok") + c.header + "more";
    EXPECT_TRUE(decoder.feed(stream.data(), stream.size()));
    std::string text;
    EXPECT_TRUE(taken(decoder, text));
    EXPECT_EQ(text, "ok");
    // The header that follows "ok" is the one refused, so this call yields no frame.
    EXPECT_FALSE(taken(decoder, text));
    EXPECT_TRUE(decoder.failed());
    // Once failed, the decoder refuses any further input.
    EXPECT_FALSE(decoder.feed("x", 1));
  }
}

TEST(FrameCodec, AcceptsAFrameOfExactlyTheLimit) {
  protocol::CFrameDecoder decoder = requestDecoder();
  // The limit is inclusive: a body of exactly kMaxRequestLength bytes must pass.
  const std::string stream = protocol::encodeFrame(std::string(protocol::kMaxRequestLength, 'q'));
  ASSERT_TRUE(decoder.feed(stream.data(), stream.size()));
  std::string text;
  ASSERT_TRUE(taken(decoder, text));
  EXPECT_EQ(text.size(), protocol::kMaxRequestLength);
}
