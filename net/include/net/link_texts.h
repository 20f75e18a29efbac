// The boxes of the link: what the player is told when it fails, and where the
// version box sends a player whose client is out of date.
#pragma once

#include <string>
#include <string_view>

#include "texts/text_id.h"

namespace net {

inline constexpr std::string_view kDownloadSite =
    "https://github.com/quartet-game/quartet/releases";

// The words are the catalogue's, in the language chosen.
inline constexpr texts::TextId kLinkBoxTitle = texts::TextId::kLinkErrorTitle;
inline constexpr texts::TextId kSendFailedText = texts::TextId::kSendFailed;
inline constexpr texts::TextId kReceiveErrorText = texts::TextId::kReceiveError;
inline constexpr texts::TextId kDisconnectedText = texts::TextId::kDisconnected;
inline constexpr texts::TextId kVersionBoxTitle = texts::TextId::kErrorTitle;
// The box of a connection that could not be made (start-up, or the lobby
// connecting again).
inline constexpr texts::TextId kConnectFailedText = texts::TextId::kConnectFailed;
inline constexpr texts::TextId kConnectFailedTitle = texts::TextId::kErrorTitle;

std::string versionBoxText();

}  // namespace net
