// The boxes of the link: what the player is told when it fails, and where the
// version box sends a player whose client is out of date.
#pragma once

#include <string>
#include <string_view>

namespace net {

inline constexpr std::string_view kDownloadSite =
    "https://github.com/quartet-game/quartet/releases";

inline constexpr std::string_view kLinkBoxTitle = "error";
inline constexpr std::string_view kSendFailedText = "断开连接，请重新登录!";
inline constexpr std::string_view kReceiveErrorText = "从服务器接收数据错误.";
inline constexpr std::string_view kDisconnectedText = "与服务器断开连接!";
inline constexpr std::string_view kVersionBoxTitle = "错误";
// The box of a connection that could not be made (start-up, or the lobby
// connecting again).
inline constexpr std::string_view kConnectFailedText = "连接服务器失败！请检查网络是否正常。";
inline constexpr std::string_view kConnectFailedTitle = "错误";

std::string versionBoxText();

}  // namespace net
