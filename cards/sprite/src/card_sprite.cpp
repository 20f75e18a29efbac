// Composition of a card face from the registered frames.
#include "cards/card_sprite.h"

#include "cards/card_face.h"
#include "engine/sprite_frame.h"

namespace cards {

namespace {

// Builds a card's on-screen face from frames in the engine's sprite frame cache. create makes a
// bare autoreleased sprite; createWithCode stores the code, sets the surface frame that cardFace
// names, then adds a scaled number and a scaled pip near the top-left corner when the face names
// them.
constexpr float kCornerScale = 0.4f;
constexpr float kCornerX = 12.0f;
constexpr float kNumberBelowTop = 20.0f;
constexpr float kPipBelowTop = 45.0f;

engine::SpriteFrame* frameNamed(const std::string& name) {
  return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

// The corner is skipped when the engine makes no sprite. Its height is measured down from the
// card's top: on a card 100 high the number sits at 80 and the pip at 55.
void addCorner(CardSprite* card, const std::string& frameName, float belowTop) {
  engine::Sprite* corner = engine::Sprite::createWithSpriteFrame(frameNamed(frameName));
  if (corner == nullptr) return;
  corner->setScale(kCornerScale);
  corner->setPosition(kCornerX, card->getContentSize().height - belowTop);
  card->addChild(corner);
}

}  // namespace

CardSprite* CardSprite::create() {
  auto* sprite = new CardSprite();
  if (!sprite->Sprite::init()) {
    delete sprite;
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

CardSprite::~CardSprite() = default;

CardSprite* CardSprite::createWithCode(std::int32_t code) {
  CardSprite* card = create();
  if (card == nullptr) return nullptr;
  card->cardCode = code;
  const cards::stCardFace face = cards::cardFace(code);
  // This must come before addCorner, which places the corners from the content size this frame
  // sets.
  card->initWithSpriteFrame(frameNamed(face.surface));
  if (!face.number.empty()) addCorner(card, face.number, kNumberBelowTop);
  if (!face.pip.empty()) addCorner(card, face.pip, kPipBelowTop);
  return card;
}

}  // namespace cards
