/*
 * Turns the numbers and reason codes the server sends into catalogue texts for the friends' table
 * and its lobby. Quick phrases are looked up by their wire number. Refusal reasons are looked up
 * by code, with a short list of overrides for refused watch requests. Computer levels and match
 * choices also get their display texts here. Every lookup has a fallback: an out-of-range phrase
 * gives an empty view, an unknown reason gives the generic refusal, and an unparsable level is
 * shown as received.
 */
#include "scenes/friends_texts.h"

#include <string>

#include "desk_scene_internal.h"
#include "protocol/keys.h"
#include "texts/catalogue.h"

namespace scenes {

namespace {

using texts::TextId;

// Index n holds the text of phrase number n on the wire, so this order must match the numbering
// the server uses for kSay.
constexpr std::array<TextId, protocol::kQuickPhrases> kPhrases{
    TextId::kPhrase1, TextId::kPhrase2,  TextId::kPhrase3,  TextId::kPhrase4,
    TextId::kPhrase5, TextId::kPhrase6,  TextId::kPhrase7,  TextId::kPhrase8,
    TextId::kPhrase9, TextId::kPhrase10, TextId::kPhrase11, TextId::kPhrase12,
};

struct stRefusal {
  std::string_view why;
  TextId text;
};

// Searched linearly from the top, so the first entry whose code equals the reason wins.
constexpr std::array<stRefusal, 16> kRefusals{{
    {protocol::why::kCode, TextId::kRefusedCode},
    {protocol::why::kGuesses, TextId::kRefusedGuesses},
    {protocol::why::kUnknown, TextId::kRefusedUnknown},
    {protocol::why::kFull, TextId::kRefusedFull},
    {protocol::why::kPlaying, TextId::kRefusedPlaying},
    {protocol::why::kSeated, TextId::kRefusedSeated},
    {protocol::why::kTaken, TextId::kRefusedTaken},
    {protocol::why::kEmpty, TextId::kRefusedEmpty},
    {protocol::why::kUnready, TextId::kRefusedUnready},
    {protocol::why::kHost, TextId::kRefusedHost},
    {protocol::why::kOften, TextId::kRefusedOften},
    {protocol::why::kRange, TextId::kRefusedRange},
    {protocol::why::kPrivate, TextId::kRefusedPrivate},
    {protocol::why::kWatchers, TextId::kRefusedWatchers},
    {protocol::why::kWatching, TextId::kRefusedWatching},
    {protocol::why::kBots, TextId::kRefusedBots},
}};

// Where a watch request's refusal means something else than a seat's.
constexpr std::array<stRefusal, 2> kWatchRefusals{{
    {protocol::why::kFull, TextId::kWatchRefusedFull},
    {protocol::why::kSeated, TextId::kWatchRefusedSeated},
}};

}  // namespace

std::array<std::string_view, protocol::kQuickPhrases> quickPhrases() {
  std::array<std::string_view, protocol::kQuickPhrases> phrases;
  for (std::size_t i = 0; i < phrases.size(); ++i) phrases[i] = texts::text(kPhrases[i]);
  return phrases;
}

// The empty view returned for a number outside 0..kQuickPhrases-1 is what CFriendsTable::take uses
// to drop a kSay it cannot show.
std::string_view quickPhrase(int number) {
  if (number < 0 || number >= protocol::kQuickPhrases) return {};
  return texts::text(kPhrases[static_cast<std::size_t>(number)]);
}

std::string_view refusalText(std::string_view why) {
  for (const stRefusal& refusal : kRefusals) {
    if (refusal.why == why) return texts::text(refusal.text);
  }
  return texts::text(TextId::kRefused);
}

// The watch overrides apply only when the refused request was kWatch. For example, kFull on a
// watch request gives kWatchRefusedFull, while on a seat request it gives kRefusedFull. Any reason
// not in the short list falls through to the general table.
std::string_view refusalText(std::string_view what, std::string_view why) {
  if (what == protocol::kind::kWatch) {
    for (const stRefusal& refusal : kWatchRefusals) {
      if (refusal.why == why) return texts::text(refusal.text);
    }
  }
  return refusalText(why);
}

TextId levelTextId(game::BotLevel level) {
  switch (level) {
    case game::BotLevel::kEasy:
      return TextId::kLevelEasy;
    case game::BotLevel::kNormal:
      return TextId::kLevelNormal;
    case game::BotLevel::kHard:
      return TextId::kLevelHard;
    case game::BotLevel::kExpert:
      return TextId::kLevelExpert;
  }
  // Reached only for a value outside the four named levels, which then reads as Normal.
  return TextId::kLevelNormal;
}

std::string_view levelText(game::BotLevel level) {
  return texts::text(levelTextId(level));
}

// A wire level that parseBotLevel does not recognise is shown exactly as received, rather than
// being replaced by some level's name.
std::string levelTextOf(std::string_view wireLevel) {
  const std::optional<game::BotLevel> level = game::parseBotLevel(wireLevel);
  return level ? std::string(levelText(*level)) : std::string(wireLevel);
}

// Nests two texts: the target number is formatted into the games or points phrase, and that phrase
// is then formatted into kMatchChoice.
std::string matchChoiceText(bool byGames, int target) {
  return texts::text(TextId::kMatchChoice,
                     {texts::text(byGames ? TextId::kMatchToGames : TextId::kMatchToPoints,
                                  {std::to_string(target)})});
}

}  // namespace scenes
