// Draws the real table scene offscreen in the middle of a game and saves it,
// for whoever changes the pictures: the frames start-up registers, the scene
// the client runs, and the server's messages decoded as the link decodes them.
// Usage: quartet_preview <resource folder> <out.png>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sprite_frames.h"
#include "cards/card_sprite.h"
#include "engine/file_utils.h"
#include "engine/headless.h"
#include "protocol/message_decoder.h"
#include "protocol/server_messages.h"
#include "scenes/desk_scene.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <resource folder> <out.png>\n", argv[0]);
    return 2;
  }
  engine::HeadlessApp app;
  engine::FileUtils::getInstance()->setSearchPaths({std::string(argv[1]) + "/"});
  const std::string missing = app::registerSpriteFrames();
  if (!missing.empty()) {
    std::fprintf(stderr, "preview: %s is missing\n", missing.c_str());
    return 1;
  }

  std::deque<std::shared_ptr<protocol::stMsg>> records;
  scenes::stSceneLink link;
  link.nextRecord = [&records]() -> std::shared_ptr<protocol::stMsg> {
    if (records.empty()) return nullptr;
    std::shared_ptr<protocol::stMsg> next = records.front();
    records.pop_front();
    return next;
  };
  scenes::CDeskScene* table = scenes::CDeskScene::create(link);
  table->setDeskInfo(5, 0, "player");
  app.runLayer(table);
  // Ready, as the player is before a deal.
  const engine::Vec2 ready = table->readyButton->getPosition();
  app.tap(ready.x, ready.y);
  cards::CardList hand;
  for (int k = 0; k < 27; ++k) hand.push_back((k * 2 + 1) % 54);
  const std::vector<std::string> messages = {
      protocol::formatChange({{{"player", 1}, {"张三", 1}, {"bob", 1}, {"李四", 1}}}),
      protocol::formatStart(hand),
      protocol::formatScore(120, 85),
      protocol::formatGame(1, 23, 2, "51,47,43,39,", 35, false),
      protocol::formatGame(2, 25, 3, "52,53,", 35, false),
      protocol::formatGame(3, 27, 0, "", 35, false),
  };
  for (const std::string& text : messages) {
    std::optional<protocol::stMsg> record = protocol::decodeMessage(text);
    if (!record) return 1;
    records.push_back(std::make_shared<protocol::stMsg>(std::move(*record)));
  }
  // One message per tick of the table.
  while (!records.empty()) app.advance(0.1);
  app.advance(0.1);
  // Two raised cards, touched as a player does.
  for (int k : {4, 13}) {
    if (k < static_cast<int>(table->handCards.size())) {
      cards::CardSprite* card = table->handCards[static_cast<std::size_t>(k)];
      app.tap(card->getPositionX() - 40, 45);
    }
  }
  if (!app.renderToPng(argv[2])) {
    std::fprintf(stderr, "preview: can not write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
