// The lobby of friends' tables on the headless engine with virtual time,
// talking to a scripted server on 127.0.0.1, greeted or not. Shared by the
// lobby's test files.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "app/sprite_frames.h"
#include "engine/configuration.h"
#include "engine/headless.h"
#include "net/message_queue.h"
#include "scenes/friends_greeting.h"
#include "scenes/friends_lobby.h"
#include "scenes/hall_scene.h"
#include "test_support/client_config.h"
#include "test_support/server_peer.h"

namespace friends_lobby_test {

using engine::Key;
using namespace std::chrono_literals;

constexpr const char* kQuery = R"({"opt":"query"})";
constexpr const char* kHello = R"({"opt":"hello","ext":1})";
constexpr const char* kTables = R"({"opt":"tables"})";
constexpr const char* kHelloReply = R"({"opt":"hello","ext":"1","phrases":"12"})";
constexpr const char* kQueryReply = R"({"opt":"query","online":"5","version":"26"})";

class FriendsLobbyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer.listening());
    test_support::configureClient(peer);
    engine::Configuration::getInstance()->setValue("assist", engine::Value("1"));
    ASSERT_TRUE(net::CMessageQueue::getInstance()->connect());
    ASSERT_TRUE(peer.accept());
    ASSERT_EQ(app::registerSpriteFrames(), "");
    scenes::hallTickCount = 1;
    scenes::forgetGreeting();  // a new connection
  }
  void TearDown() override { net::CMessageQueue::getInstance()->disconnect(); }

  scenes::CHallScene* openLobby(const std::string& joinCode = {}) {
    lobby = scenes::CHallScene::create(scenes::serverLink(), joinCode);
    EXPECT_NE(lobby, nullptr);
    app.runLayer(lobby);
    return lobby;
  }
  // The lobby opened and greeted: what it said on the way is read.
  scenes::CHallScene* openGreetedLobby() {
    openLobby();
    EXPECT_EQ(peer.readFrame(), kQuery);
    EXPECT_EQ(peer.readFrame(), kHello);
    serve(kHelloReply);
    EXPECT_NE(lobby->friends, nullptr);
    EXPECT_EQ(peer.readFrame(), kTables);
    return lobby;
  }

  // Sends a message and runs the lobby until it has taken it.
  void serve(const std::string& text) {
    ASSERT_TRUE(peer.sendFrame(text));
    for (int i = 0; i < 1000 && net::CMessageQueue::getInstance()->size() == 0; ++i) {
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(net::CMessageQueue::getInstance()->size(), 1u);
    app.advance(0.1);
    ASSERT_EQ(net::CMessageQueue::getInstance()->size(), 0u);
  }
  bool nothingSent() { return !peer.readRaw(1, 50ms).has_value(); }
  void type(const std::string& text) { app.typeText(text); }
  // Tab until the control has the focus; false when it never gets it.
  bool tabTo(engine::ui::Widget* control) {
    for (int i = 0; i < 40 && !control->isFocused(); ++i) app.pressKey(Key::kTab);
    return control->isFocused();
  }

  engine::HeadlessApp app;
  test_support::ServerPeer peer;
  scenes::CHallScene* lobby = nullptr;
};

}  // namespace friends_lobby_test
