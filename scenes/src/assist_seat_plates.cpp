// The seats' plates: built once where the table puts each seat's name (the
// player's own beside the hand), filled from the table's facts.
#include <algorithm>

#include "assist_parts.h"
#include "desk_scene_internal.h"
#include "engine/director.h"
#include "resources/resource_names.h"
#include "scenes/desk_assist.h"
#include "scenes/desk_scene.h"
#include "scenes/last_cards.h"
#include "texts/catalogue.h"

namespace scenes {
namespace {

// Point sizes of the plate texts and the caption; kMargin is the least gap between a plate and the
// edge of the visible screen.
constexpr float kNameSize = 22;
constexpr float kCountSize = 20;
constexpr float kMarkSize = 16;
constexpr float kCaptionSize = 18;
constexpr float kMargin = 8;
// The fourth value is the opacity; the blue colour marks the partner's plate.
const engine::Color4B kPlateColour(12, 20, 16, 215);
const engine::Color4B kPartnerPlateColour(18, 52, 96, 225);
const engine::Color3B kNameColour(255, 236, 180);
const engine::Color3B kCountColour(230, 230, 230);
const engine::Color3B kWarningColour(255, 84, 60);
const engine::Color3B kPartnerColour(120, 200, 255);
const engine::Color3B kCaptionColour(255, 221, 102);

engine::Label* makeText(const std::string& text, float size, engine::TextHAlignment align) {
  return engine::Label::createWithTTF(text, resources::kFontFile, size, engine::Size::ZERO, align,
                                      engine::TextVAlignment::CENTER);
}

// Leaves an unchanged label alone, since sync runs on every change of the table.
void setText(engine::Label* label, const std::string& text) {
  if (label->getString() != text) label->setString(text);
}

// A long name is cut to this many characters, then shrunk to the plate.
constexpr std::size_t kNameCharacters = 14;
// Names start 10 in from the plate's left edge and keep as much clear on the right.
constexpr float kNameRoom = AssistSeatPlates::kWidth - 20;

// Skips UTF-8 continuation bytes, so no multibyte character is split: a 14-character name comes
// back whole, and a 20-character one comes back as its first 14 plus an ellipsis.
std::string clipped(const std::string& name) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < name.size(); ++at) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if ((byte & 0xC0) == 0x80) continue;
    if (characters++ == kNameCharacters) return name.substr(0, at) + "…";
  }
  return name;
}

// A label wider than kNameRoom is scaled down to fit it, and one that fits is reset to 1: with a
// room of 180, a text 240 wide gets 0.75.
void showName(engine::Label* label, const std::string& name) {
  const std::string text = clipped(name);
  if (label->getString() == text) return;
  label->setString(text);
  const float width = label->getContentSize().width;
  label->setScale(width > kNameRoom ? kNameRoom / width : 1.0f);
}

}  // namespace

// Runs once: each seat's name and count labels are hidden, and a plate is centred a quarter plate
// below where the name stood; screen position 0 goes to the bottom left corner instead.
void AssistSeatPlates::build(CDeskScene* table, CDeskAssist* layer) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  for (std::size_t position = 0; position < plates_.size(); ++position) {
    st_player_info& record = *table->seats[position];
    // The plate stands in for the table's own labels.
    record.nameLabel->setVisible(false);
    record.countLabel->setVisible(false);
    engine::Vec2 centre = record.nameLabel->getPosition() - engine::Vec2(0, kHeight / 4);
    if (position == 0) centre = {kMargin + kWidth / 2, kMargin + kHeight / 2};
    // Clamped so that the whole plate stays kMargin inside the visible screen.
    centre.x = std::clamp(centre.x, kMargin + kWidth / 2, visible.width - kMargin - kWidth / 2);
    centre.y = std::clamp(centre.y, kMargin + kHeight / 2, visible.height - kMargin - kHeight / 2);

    stPlate& plate = plates_[position];
    plate.plate = engine::LayerColor::create(kPlateColour, kWidth, kHeight);
    plate.plate->setPosition(centre.x - kWidth / 2, centre.y - kHeight / 2);
    // The plate joins the table itself; only the caption goes on the help layer.
    table->addChild(plate.plate, CDeskAssist::kPlateZOrder);
    plate.name = makeText("", kNameSize, engine::TextHAlignment::LEFT);
    plate.name->setAnchorPoint({0, 0.5f});
    // In plate coordinates: the name sits at 70% of the height, and the count and partner mark
    // share a row at 27%.
    plate.name->setPosition(10, kHeight * 0.7f);
    plate.name->setColor(kNameColour);
    plate.plate->addChild(plate.name);
    plate.count = makeText("", kCountSize, engine::TextHAlignment::LEFT);
    plate.count->setAnchorPoint({0, 0.5f});
    plate.count->setPosition(10, kHeight * 0.27f);
    plate.count->setColor(kCountColour);
    plate.plate->addChild(plate.count);
    plate.mark = makeText(std::string(texts::text(texts::TextId::kPartnerMark)), kMarkSize,
                          engine::TextHAlignment::RIGHT);
    plate.mark->setAnchorPoint({1, 0.5f});
    plate.mark->setPosition(kWidth - 8, kHeight * 0.27f);
    plate.mark->setColor(kPartnerColour);
    plate.mark->setVisible(false);
    plate.plate->addChild(plate.mark);
  }
  pointsCaption_ = makeText(std::string(texts::text(texts::TextId::kTablePointsCaption)),
                            kCaptionSize, engine::TextHAlignment::CENTER);
  pointsCaption_->setPosition(table->tableScoreLabel->getPosition() + engine::Vec2(0, 34));
  pointsCaption_->setColor(kCaptionColour);
  layer->addChild(pointsCaption_);
}

// The screen position as seen from viewSeat_, which sync sets before any lookup.
std::size_t AssistSeatPlates::position(int seat) const {
  return static_cast<std::size_t>(screenPosition(seat, viewSeat_));
}

// These accessors give null or false for a seat off the table rather than indexing plates_.
engine::LayerColor* AssistSeatPlates::plate(int seat) const {
  return isTableSeat(seat) ? plates_[position(seat)].plate : nullptr;
}

engine::Label* AssistSeatPlates::name(int seat) const {
  return isTableSeat(seat) ? plates_[position(seat)].name : nullptr;
}

engine::Label* AssistSeatPlates::count(int seat) const {
  return isTableSeat(seat) ? plates_[position(seat)].count : nullptr;
}

bool AssistSeatPlates::warning(int seat) const {
  return isTableSeat(seat) && plates_[position(seat)].warning;
}

// Walks table seats, so each seat's facts reach the plate at its current screen place; viewSeat_
// is set first because position() reads it.
void AssistSeatPlates::sync(const CDeskModel& model) {
  viewSeat_ = model.viewSeat();
  const TableState& table = model.table();
  for (int seat = 0; seat < cards::kSeats; ++seat) {
    stPlate& plate = plates_[position(seat)];
    const stTableSeat& facts = table.seat(seat);
    showName(plate.name, facts.name);
    // An empty countText clears the line.
    setText(plate.count, facts.countText.empty()
                             ? ""
                             : texts::text(texts::TextId::kCardsLeft, {facts.countText}));
    const bool warning = downToLastCards(facts);
    // Recoloured only when the warning flips; plate.warning also answers warning().
    if (warning != plate.warning) {
      plate.warning = warning;
      plate.count->setColor(warning ? kWarningColour : kCountColour);
    }
  }
  const std::optional<int> own = table.ownSeat();
  // With no own seat the partner is -1, which matches no seat, so every plate drops its partner
  // look.
  partnerSeat_ = own ? cards::partnerOf(*own) : -1;
  for (int seat = 0; seat < cards::kSeats; ++seat) {
    stPlate& plate = plates_[position(seat)];
    const bool partner = seat == partnerSeat_;
    if (partner == plate.partner) continue;
    plate.partner = partner;
    plate.mark->setVisible(partner);
    const engine::Color4B& colour = partner ? kPartnerPlateColour : kPlateColour;
    // setColor takes three channels, so the alpha goes through setOpacity.
    plate.plate->setColor({colour.r, colour.g, colour.b});
    plate.plate->setOpacity(colour.a);
  }
}

// Null while there is no partner seat.
engine::Label* AssistSeatPlates::partnerMark() const {
  return partnerSeat_ == -1 ? nullptr : plates_[position(partnerSeat_)].mark;
}

}  // namespace scenes
