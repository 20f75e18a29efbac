// What the settings screen shows in words.
#pragma once

namespace scenes {

// The screen's heading, the same word as the lobby's button that opens it.
inline constexpr const char* kSettingsTitle = "设置";
inline constexpr const char* kSettingsCloseText = "关闭";
// One help line for the keys the panel's own comment lists: up and down choose a row, left and
// right change it, Esc closes, and a click on a value changes it too.
inline constexpr const char* kSettingsHelpText = "↑↓ 选择　←→ 更改　Esc 关闭　（点击数值也可更改）";

inline constexpr const char* kVolumeLabel = "音量";
inline constexpr const char* kMuteLabel = "静音";
// The label itself says the level counts only in a local game, as kBotLevelKey does.
inline constexpr const char* kBotLevelLabel = "电脑难度（本地游戏）";
inline constexpr const char* kTrackerLabel = "记牌器";
inline constexpr const char* kHandOrderLabel = "理牌";
inline constexpr const char* kLanguageLabel = "语言";
inline constexpr const char* kRendererLabel = "绘制方式";
inline constexpr const char* kFullScreenLabel = "全屏";

// Words for the values of choice settings, shown in place of the kept values.
inline constexpr const char* kOffText = "关";
inline constexpr const char* kOnText = "开";
inline constexpr const char* kByCodeLabel = "按牌面";
inline constexpr const char* kByStrengthLabel = "按大小";
inline constexpr const char* kLanguageDefaultLabel = "默认";
inline constexpr const char* kLanguageChineseLabel = "中文";
inline constexpr const char* kLanguageEnglishLabel = "English";
inline constexpr const char* kRendererAutoLabel = "自动";
inline constexpr const char* kRendererGlLabel = "OpenGL";
inline constexpr const char* kRendererSoftwareLabel = "软件";
// Beside a setting that the next start takes up.
inline constexpr const char* kAfterRestartText = "（重启后生效）";

}  // namespace scenes
