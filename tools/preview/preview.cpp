// Draws the real table scene offscreen in the middle of a game and saves it,
// for whoever changes the pictures: the frames start-up registers, the scene
// the client runs, and the messages fed to it through the real link.
// Usage: quartet_preview <resource folder> <out.png>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/sprite_frames.h"
#include "cards/card_sprite.h"
#include "engine/configuration.h"
#include "engine/file_utils.h"
#include "engine/headless.h"
#include "net/message_queue.h"
#include "protocol/framing.h"
#include "protocol/server_messages.h"
#include "scenes/desk_scene.h"

namespace {

// A listener on 127.0.0.1 with an ephemeral port, standing in for the server.
class CLoopbackServer {
 public:
  CLoopbackServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listen_ >= 0 && ::bind(listen_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::listen(listen_, 1) == 0 &&
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~CLoopbackServer() {
    if (client_ >= 0) ::close(client_);
    if (listen_ >= 0) ::close(listen_);
  }
  CLoopbackServer(const CLoopbackServer&) = delete;
  CLoopbackServer& operator=(const CLoopbackServer&) = delete;

  int port() const { return port_; }
  bool accept() { return (client_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; }
  bool send(const std::string& text) {
    const std::string frame = encodeFrame(text);
    return ::send(client_, frame.data(), frame.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(frame.size());
  }

 private:
  int listen_ = -1;
  int client_ = -1;
  int port_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <resource folder> <out.png>\n", argv[0]);
    return 2;
  }
  engine::HeadlessApp app;
  engine::FileUtils::getInstance()->setSearchPaths({std::string(argv[1]) + "/"});
  const std::string missing = registerSpriteFrames();
  if (!missing.empty()) {
    std::fprintf(stderr, "preview: %s is missing\n", missing.c_str());
    return 1;
  }

  CLoopbackServer server;
  auto* config = engine::Configuration::getInstance();
  config->setValue("host", engine::Value("127.0.0.1"));
  config->setValue("port", engine::Value(std::to_string(server.port())));
  CMessageQueue* queue = CMessageQueue::getInstance();
  if (server.port() == 0 || !queue->connect() || !server.accept()) {
    std::fputs("preview: no loopback connection\n", stderr);
    return 1;
  }

  CDeskScene* table = CDeskScene::create();
  table->setDeskInfo(5, 0, "player");
  app.runLayer(table);
  // Ready, as the player is before a deal.
  const engine::Vec2 ready = table->readyButton->getPosition();
  app.tap(ready.x, ready.y);
  CardList hand;
  for (int k = 0; k < 27; ++k) hand.push_back((k * 2 + 1) % 54);
  const std::vector<std::string> messages = {
      server::formatChange({{{"player", 1}, {"张三", 1}, {"bob", 1}, {"李四", 1}}}),
      server::formatStart(hand),
      server::formatScore(120, 85),
      server::formatGame(1, 23, 2, "51,47,43,39,", 35, false),
      server::formatGame(2, 25, 3, "52,53,", 35, false),
      server::formatGame(3, 27, 0, "", 35, false),
  };
  for (const std::string& text : messages) {
    if (!server.send(text)) return 1;
  }
  // One message per tick of the table.
  for (int i = 0; i < 500 && queue->size() < messages.size(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  while (queue->size() > 0) app.advance(0.1);
  app.advance(0.1);
  // Two raised cards, touched as a player does.
  for (int k : {4, 13}) {
    if (k < static_cast<int>(table->handCards.size())) {
      CardSprite* card = table->handCards[static_cast<std::size_t>(k)];
      app.tap(card->getPositionX() - 40, 45);
    }
  }
  const bool saved = app.renderToPng(argv[2]);
  queue->disconnect();
  if (!saved) {
    std::fprintf(stderr, "preview: can not write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
