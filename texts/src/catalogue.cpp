// The catalogue: each text as the program first showed it (a mix of Chinese
// and English), in Chinese, and in English.
#include "texts/catalogue.h"

#include <array>

#include "texts/text_format.h"

namespace texts {
namespace {

using enum TextId;

// Sizes and rooms: boxes and panels wrap (room 0); labels and buttons have the
// width of their place on the 1024 x 768 table. The words of images (buttons,
// plates, the ready marker) are drawn at build time at the ink height given as
// their size and narrowed to their face, so they have no room to check here.
constexpr std::array kCatalogue = std::to_array<stText>({
    // Boxes
    {kBoxOk, 18, 120, "OK", "确定", "OK"},
    {kErrorTitle, 18, 0, "错误", "错误", "Error"},
    {kLinkErrorTitle, 18, 0, "error", "错误", "Error"},
    {kNoticeTitle, 18, 0, "提示", "提示", "Notice"},
    {kReminderTitle, 18, 0, "提醒", "提醒", "Reminder"},
    {kSendFailed, 18, 0, "断开连接，请重新登录!", "断开连接，请重新登录！",
     "Disconnected. Please log in again!"},
    {kReceiveError, 18, 0, "从服务器接收数据错误.", "从服务器接收数据错误。",
     "Error receiving data from the server."},
    {kDisconnected, 18, 0, "与服务器断开连接!", "与服务器断开连接！",
     "Disconnected from the server!"},
    {kConnectFailed, 18, 0, "连接服务器失败！请检查网络是否正常。",
     "连接服务器失败！请检查网络是否正常。",
     "Could not connect to the server! Please check the network."},
    {kVersionMismatch, 18, 0, "版本过低，请前往 {0} 下载新版客户端!",
     "版本过低，请前往 {0} 下载新版客户端！",
     "This client is out of date. Please download the new one from {0}!"},
    {kImageMissing, 18, 0, "缺少图片文件 {0}，请重新安装客户端。",
     "缺少图片文件 {0}，请重新安装客户端。",
     "The image file {0} is missing. Please install the client again."},
    {kLocalGameFailed, 18, 0, "无法启动本地游戏！", "无法启动本地游戏！",
     "Could not start the local game!"},
    {kGameWon, 18, 0, "游戏结束，你赢了！", "游戏结束，你赢了！", "Game over: you won!"},
    {kGameLost, 18, 0, "游戏结束，你输了！", "游戏结束，你输了！", "Game over: you lost!"},
    {kGameDrawn, 18, 0, "游戏结束，平局！", "游戏结束，平局！", "Game over: a draw!"},
    {kGameOverWatched, 18, 0, "游戏结束", "游戏结束", "Game over"},
    {kPlayerRan, 18, 0, "玩家逃跑，游戏结束", "玩家逃跑，游戏结束", "A player left: game over"},
    {kLeaveWarning, 18, 0, "游戏还未结束，真的要退出吗？再次点击返回按钮将强制退出回到大厅！",
     "游戏还未结束，真的要退出吗？再次点击返回按钮将强制退出回到大厅！",
     "The game is not over. Leave anyway? Press the back button again to leave for the "
     "lobby!"},
    {kLeaveYes, 18, 120, "确定", "确定", "OK"},
    {kLeaveNo, 18, 120, "取消", "取消", "Cancel"},
    {kIllegalPlay, 18, 0, "出牌不符合规则.", "出牌不符合规则。", "That play breaks the rules."},
    {kSeatLost, 18, 0, "座位已失去，返回大厅", "座位已失去，返回大厅",
     "The seat is lost; back to the lobby"},
    // Lobby
    {kOnlineStart, 25, 400, "online: 0", "在线：0", "online: 0"},
    {kOnline, 25, 400, "online:{0}", "在线：{0}", "online: {0}"},
    {kQuickJoin, 30, 0, "快速加入", "快速加入", "Quick join"},
    {kNoFriendsTables, 18, 0, "这个服务器不支持好友桌，无法按代码加入",
     "这个服务器不支持好友桌，无法按代码加入",
     "This server has no friends' tables; joining by code is not possible"},
    // Table
    {kBack, 19, 0, "返回", "返回", "Back"},
    {kPlay, 29, 0, "出牌", "出牌", "Play"},
    {kPass, 29, 0, "不出", "不出", "Pass"},
    {kReady, 29, 0, "准备", "准备", "Ready"},
    {kReadyMarker, 17, 0, "准备", "准备", "Ready"},
    {kScorePlate, 15, 0, "比分", "比分", "Score"},
    {kPlayerPlate, 15, 0, "玩家", "玩家", "Name"},
    {kWinsPlate, 15, 0, "胜局", "胜局", "Wins"},
    {kCardsLeftPlate, 15, 0, "剩牌", "剩牌", "Left"},
    {kSeatOver, 15, 90, "over", "出完", "out"},
    {kSeatPassed, 15, 90, "pass", "不出", "pass"},
    {kHint, 29, 0, "提示 H", "提示 H", "Hint H"},
    {kTracker, 19, 0, "记牌 T", "记牌 T", "Cards T"},
    {kLastRound, 19, 0, "上轮 L", "上轮 L", "Last L"},
    {kTakeover, 19, 0, "托管 A", "托管 A", "Auto A"},
    {kNoLegalPlay, 18, 300, "No legal play", "没有能出的牌", "No legal play"},
    {kTakeoverMarker, 22, 200, "托管中", "托管中", "Autoplay"},
    {kMuteMarker, 22, 200, "静音", "静音", "Muted"},
    {kReconnecting, 28, 600, "重新连接… {0} 秒", "重新连接… {0} 秒", "Reconnecting… {0} s"},
    {kBlackJoker, 16, 60, "BJ", "小王", "BJ"},
    {kRedJoker, 16, 60, "RJ", "大王", "RJ"},
    {kBlackJokerFace, 13, 0, "小王", "小王", "SMALL"},
    {kRedJokerFace, 13, 0, "大王", "大王", "BIG"},
    {kLastRoundTitle, 16, 990, "Last round", "上一轮", "Last round"},
    {kNoLastRound, 16, 990, "No round has ended yet", "还没有打完的一轮", "No round has ended yet"},
    {kSeatNumber, 16, 200, "seat {0}", "{0}号座位", "seat {0}"},
    {kPlayedPass, 16, 200, "pass", "不出", "pass"},
    {kTakesPoints, 16, 990, "{0} takes {1} points", "{0} 得 {1} 分", "{0} takes {1} points"},
    {kNobodyTakes, 16, 990, "nobody takes points", "这一轮没有人得分", "nobody takes points"},
    {kRulesMissing, 16, 0, "{0} is missing.", "缺少 {0}。", "{0} is missing."},
    {kKeysHeading, 16, 0, "Keys", "按键", "Keys"},
    // Watching
    {kWatchingMarker, 22, 200, "观战中", "观战中", "Watching"},
    {kWatchers, 20, 200, "观战 {0}", "观战 {0}", "{0} watching"},
    {kStandIn, 22, 80, "(电脑)", "(电脑)", "(bot)"},
    {kTakeSeat, 22, 200, "坐下", "坐下", "Sit down"},
    // Friends' tables
    {kOpenTable, 20, 138, "开一桌", "开一桌", "Open a table"},
    {kCodeHint, 24, 200, "输入代码", "输入代码", "Enter code"},
    {kJoinByCode, 20, 138, "按代码加入", "按代码加入", "Join by code"},
    {kJoin, 18, 80, "加入", "加入", "Join"},
    {kPublicTables, 22, 600, "公开桌", "公开桌", "Public tables"},
    {kNoPublicTables, 22, 600, "暂时没有公开桌", "暂时没有公开桌", "No public table yet"},
    {kWatchByCode, 20, 138, "按代码观战", "按代码观战", "Watch by code"},
    {kWatch, 18, 80, "观战", "观战", "Watch"},
    {kCodeShape, 18, 0, "代码是{0}个字母或数字", "代码是{0}个字母或数字",
     "A code is {0} letters or digits"},
    {kTableNumber, 18, 200, "{0}号桌 ", "{0}号桌 ", "Table {0} "},
    {kEmptySeat, 18, 100, "空位", "空位", "empty"},
    {kComputerSeat, 18, 160, "电脑·{0}", "电脑·{0}", "bot·{0}"},
    {kTablePlaying, 18, 120, "  游戏中", "  游戏中", "  playing"},
    {kSitHere, 18, 118, "坐这里", "坐这里", "Sit here"},
    {kAddComputer, 18, 118, "加电脑", "加电脑", "Add bot"},
    {kRemoveComputer, 18, 118, "请电脑离开", "请电脑离开", "Remove bot"},
    {kCopyCode, 18, 98, "复制代码", "复制代码", "Copy code"},
    {kStartGame, 20, 138, "开始游戏", "开始游戏", "Start game"},
    {kPhrases, 18, 108, "快捷语", "快捷语", "Phrases"},
    {kHidePhrases, 18, 108, "屏蔽快捷语", "屏蔽快捷语", "Mute chat"},
    {kShowPhrases, 18, 108, "显示快捷语", "显示快捷语", "Show chat"},
    {kTableCode, 22, 300, "代码 {0}", "代码 {0}", "Code {0}"},
    {kComputerLevel, 18, 178, "电脑难度：{0}", "电脑难度：{0}", "Bots: {0}"},
    {kCodeCopied, 24, 400, "代码已复制", "代码已复制", "Code copied"},
    {kWatchersAdmitted, 16, 118, "允许观战：是", "允许观战：是", "Watchers: yes"},
    {kWatchersShutOut, 16, 118, "允许观战：否", "允许观战：否", "Watchers: no"},
    {kLevelEasy, 20, 80, "简单", "简单", "easy"},
    {kLevelNormal, 20, 80, "普通", "普通", "normal"},
    {kLevelHard, 20, 80, "困难", "困难", "hard"},
    {kLevelExpert, 20, 80, "专家", "专家", "expert"},
    {kPhrase1, 18, 300, "大家好！", "大家好！", "Hello, everyone!"},
    {kPhrase2, 18, 300, "打得好！", "打得好！", "Well played!"},
    {kPhrase3, 18, 300, "快点出牌吧！", "快点出牌吧！", "Please play faster!"},
    {kPhrase4, 18, 300, "谢谢队友！", "谢谢队友！", "Thanks, partner!"},
    {kPhrase5, 18, 300, "合作愉快！", "合作愉快！", "Good teamwork!"},
    {kPhrase6, 18, 300, "不好意思，出错了。", "不好意思，出错了。", "Sorry, my mistake."},
    {kPhrase7, 18, 300, "厉害！", "厉害！", "Impressive!"},
    {kPhrase8, 18, 300, "稍等一下。", "稍等一下。", "One moment."},
    {kPhrase9, 18, 300, "再来一局！", "再来一局！", "One more game!"},
    {kPhrase10, 18, 300, "运气真好！", "运气真好！", "Lucky!"},
    {kPhrase11, 18, 300, "加油！", "加油！", "Come on!"},
    {kPhrase12, 18, 300, "再见！", "再见！", "Goodbye!"},
    {kRefusedCode, 18, 0, "没有这个代码的桌子", "没有这个代码的桌子", "No table has this code"},
    {kRefusedGuesses, 18, 0, "输错代码太多，请稍后再试", "输错代码太多，请稍后再试",
     "Too many wrong codes; please try again later"},
    {kRefusedUnknown, 18, 0, "这一桌已经不在了", "这一桌已经不在了", "This table is gone"},
    {kRefusedFull, 18, 0, "这一桌已经满了", "这一桌已经满了", "This table is full"},
    {kRefusedPlaying, 18, 0, "这一桌正在游戏中", "这一桌正在游戏中", "This table is playing"},
    {kRefusedSeated, 18, 0, "你已经在一桌上了", "你已经在一桌上了", "You are already at a table"},
    {kRefusedTaken, 18, 0, "这个座位已经有人了", "这个座位已经有人了", "This seat is taken"},
    {kRefusedEmpty, 18, 0, "还有空座位", "还有空座位", "A seat is still empty"},
    {kRefusedUnready, 18, 0, "还有玩家没有准备", "还有玩家没有准备", "A player is not ready yet"},
    {kRefusedHost, 18, 0, "只有桌主可以这样做", "只有桌主可以这样做", "Only the host may do this"},
    {kRefusedOften, 18, 0, "太频繁了，请稍后再试", "太频繁了，请稍后再试",
     "Too often; please try again later"},
    {kRefusedRange, 18, 0, "请求无效", "请求无效", "Invalid request"},
    {kRefusedPrivate, 18, 0, "这一桌不允许观战", "这一桌不允许观战",
     "This table may not be watched"},
    {kRefusedWatchers, 18, 0, "观战人数已满", "观战人数已满", "Too many are watching"},
    {kRefusedWatching, 18, 0, "观战时不能这样做", "观战时不能这样做", "Not while watching"},
    {kRefusedBots, 18, 0, "服务器的电脑玩家已满，请稍后再试", "服务器的电脑玩家已满，请稍后再试",
     "The server has no computer player free; please try again later"},
    {kWatchRefusedFull, 18, 0, "这一桌的观战人数已满", "这一桌的观战人数已满",
     "No more watchers at this table"},
    {kWatchRefusedSeated, 18, 0, "请先离开所在的桌子再观战", "请先离开所在的桌子再观战",
     "Leave your table before watching"},
    {kRefused, 18, 0, "请求被拒绝", "请求被拒绝", "Request refused"},
    // Results and the match
    {kResultsTitle, 30, 990, "本局结果", "本局结果", "Results"},
    {kResultsTitleNumbered, 30, 990, "第 {0} 局  本局结果", "第 {0} 局  本局结果",
     "Game {0}: results"},
    {kOwnSide, 12, 80, "我方", "我方", "Us"},
    {kOtherSide, 12, 80, "对方", "对方", "Them"},
    {kSideHeading, 24, 390, "{0}  本局得分 {1}", "{0}  本局得分 {1}", "{0}  points {1}"},
    {kOutOrder, 22, 990, "出完顺序：{0}", "出完顺序：{0}", "Out in order: {0}"},
    {kNobodyOut, 22, 990, "无人出完", "无人出完", "nobody went out"},
    {kHandPoints, 22, 990, "手中剩余分：{0}", "手中剩余分：{0}", "Points left in hands: {0}"},
    {kMatchTotals, 16, 200, "比赛总分 {0} : {1}", "比赛总分 {0} : {1}", "Match {0} : {1}"},
    {kMatchLine, 24, 990, "比赛总分 {0} {1} : {2} {3} · {4}", "比赛总分 {0} {1} : {2} {3} · {4}",
     "Match {0} {1} : {2} {3} · {4}"},
    {kMatchToPoints, 13, 150, "先到 {0} 分", "先到 {0} 分", "to {0} points"},
    {kMatchToGames, 13, 150, "共 {0} 局", "共 {0} 局", "{0} game(s)"},
    {kGameNumber, 13, 150, "第 {0} 局", "第 {0} 局", "game {0}"},
    {kMatchWonOwn, 26, 990, "我方赢得比赛！ 下一局开始新的比赛", "我方赢得比赛！下一局开始新的比赛",
     "We won the match! The next game starts a new one"},
    {kMatchWonOther, 26, 990, "对方赢得比赛！ 下一局开始新的比赛",
     "对方赢得比赛！下一局开始新的比赛", "They won the match! The next game starts a new one"},
    {kMatchChoice, 16, 170, "比赛：{0}", "比赛：{0}", "Match: {0}"},
    {kPlayAgain, 22, 160, "再来一局", "再来一局", "Play again"},
    {kBackToLobby, 22, 160, "返回大厅", "返回大厅", "To the lobby"},
    // Seat plates
    {kPartnerMark, 16, 70, "队友", "队友", "partner"},
    {kCardsLeft, 20, 90, "{0} 张", "{0} 张", "{0} left"},
    {kTablePointsCaption, 18, 200, "本轮分数", "本轮分数", "Round points"},
    // Settings
    {kSettingsButton, 20, 90, "设置", "设置", "Settings"},
    {kSettingsTableButton, 20, 84, "设置 F2", "设置 F2", "Setup F2"},
    {kSettingsTitle, 28, 600, "设置", "设置", "Settings"},
    {kSettingsClose, 20, 130, "关闭", "关闭", "Close"},
    {kSettingsHelp, 16, 600, "↑↓ 选择　←→ 更改　{0} 关闭　（点击数值也可更改）",
     "↑↓ 选择　←→ 更改　{0} 关闭　（点击数值也可更改）",
     "↑↓ choose   ←→ change   {0} close   (or click a value)"},
    {kVolumeLabel, 22, 270, "音量", "音量", "Volume"},
    {kMuteLabel, 22, 270, "静音", "静音", "Mute"},
    {kBotLevelLabel, 22, 270, "电脑难度（本地游戏）", "电脑难度（本地游戏）", "Bots (local game)"},
    {kTrackerLabel, 22, 270, "记牌器", "记牌器", "Card tracker"},
    {kHandOrderLabel, 22, 270, "理牌", "理牌", "Hand order"},
    {kMotionLabel, 22, 270, "动画", "动画", "Card motion"},
    {kLanguageLabel, 22, 270, "语言", "语言", "Language"},
    {kRendererLabel, 22, 270, "绘制方式", "绘制方式", "Renderer"},
    {kFullScreenLabel, 22, 270, "全屏", "全屏", "Full screen"},
    {kAfterRestart, 22, 160, "（重启后生效）", "（重启后生效）", " (on restart)"},
    {kOff, 20, 160, "关", "关", "off"},
    {kOn, 20, 160, "开", "开", "on"},
    {kByCode, 20, 160, "按牌面", "按牌面", "by face"},
    {kByStrength, 20, 160, "按大小", "按大小", "by strength"},
    {kLanguageDefault, 20, 160, "默认", "默认", "default"},
    {kLanguageChinese, 20, 160, "中文", "中文", "Chinese"},
    {kLanguageEnglish, 20, 160, "English", "英文", "English"},
    {kRendererAuto, 20, 160, "自动", "自动", "automatic"},
    {kRendererGl, 20, 160, "OpenGL", "OpenGL", "OpenGL"},
    {kRendererSoftware, 20, 160, "软件", "软件", "software"},
    // Records, history and replays
    {kRecordsButton, 30, 0, "牌局记录", "牌局记录", "Game records"},
    {kHistoryButton, 22, 0, "战绩", "战绩", "Stats"},
    {kExportButton, 22, 0, "导出 E", "导出 E", "Export E"},
    {kPageUpButton, 22, 0, "上一页", "上一页", "Previous"},
    {kPageDownButton, 22, 0, "下一页", "下一页", "Next"},
    {kRecordsTitle, 30, 600, "牌局记录", "牌局记录", "Game records"},
    {kNoRecords, 16, 900, "还没有牌局记录：打完一局后在这里回放。",
     "还没有牌局记录：打完一局后在这里回放。",
     "No game records yet: finish a game to replay it here."},
    {kRecordUnreadable, 16, 0, "这局记录无法回放：{0}", "这局记录无法回放：{0}",
     "This record can not be replayed: {0}"},
    {kRecordStoreUnreadable, 16, 900, "记录数据库无法读取", "记录数据库无法读取",
     "the records database can not be read"},
    {kRecordSeat, 17, 160, "座位{0}", "座位{0}", "seat {0}"},
    {kRecordWatched, 17, 0, "  观战  {0}、{1} 对 {2}、{3}", "  观战  {0}、{1} 对 {2}、{3}",
     "  watched  {0}, {1} against {2}, {3}"},
    {kRecordPlayed, 17, 0, "  搭档 {0}  对手 {1}、{2}", "  搭档 {0}  对手 {1}、{2}",
     "  partner {0}  against {1}, {2}"},
    {kRecordWon, 17, 200, "  胜 +{0}", "  胜 +{0}", "  won +{0}"},
    {kRecordLost, 17, 200, "  负 {0}", "  负 {0}", "  lost {0}"},
    {kRecordDrawn, 17, 200, "  平 {0}", "  平 {0}", "  drawn {0}"},
    {kHistoryTitle, 30, 600, "战绩", "战绩", "Stats"},
    {kHistoryFigures, 18, 800, "{0}  {1} 局   胜 {2}   负 {3}   每局 {4} 分   共 {5} 分",
     "{0}  {1} 局   胜 {2}   负 {3}   每局 {4} 分   共 {5} 分",
     "{0}  {1} games   won {2}   lost {3}   {4} a game   {5} in all"},
    {kHistoryAll, 18, 120, "全部", "全部", "all"},
    {kHistoryPeople, 18, 120, "真人", "真人", "people"},
    {kOpponentsHeading, 15, 300, "对手", "对手", "Opponents"},
    {kRecentCaption, 15, 780, "最近 {0} 局的得分（绿：胜  红：负  灰：平）",
     "最近 {0} 局的得分（绿：胜  红：负  灰：平）",
     "Points of the last {0} games (green: won  red: lost  grey: drawn)"},
    {kNoGamesYet, 16, 600, "还没有打完的牌局", "还没有打完的牌局", "No game finished yet"},
    {kExportFailed, 15, 0, "无法导出到 {0}", "无法导出到 {0}", "Could not export to {0}"},
    {kExported, 15, 0, "已导出到 {0}", "已导出到 {0}", "Exported to {0}"},
    {kReplayScore, 20, 400, "我方 {0}    对方 {1}", "我方 {0}    对方 {1}", "Us {0}    Them {1}"},
    {kReplayTablePoints, 24, 400, "桌面分 {0}", "桌面分 {0}", "On the table {0}"},
    {kReplayPosition, 17, 500, "第 {0} / {1} 手 · 第 {2} 轮", "第 {0} / {1} 手 · 第 {2} 轮",
     "play {0} / {1} · round {2}"},
    {kReplayWon, 17, 200, " · 终局 胜 +{0}", " · 终局 胜 +{0}", " · final: won +{0}"},
    {kReplayLost, 17, 200, " · 终局 负 {0}", " · 终局 负 {0}", " · final: lost {0}"},
    {kReplayDrawn, 17, 200, " · 终局 平 {0}", " · 终局 平 {0}", " · final: drawn {0}"},
    {kReplaySeat, 16, 200, "座位 {0}", "座位 {0}", "seat {0}"},
    {kReplayPassed, 16, 200, "不出", "不出", "pass"},
});

// The build fails when a TextId has no row or a row has no TextId. For example, adding an id
// before kCount without adding a row makes the sizes differ. The order of the rows is not checked
// here, because the catalogue test checks that each row's id equals its index.
static_assert(kCatalogue.size() == static_cast<std::size_t>(TextId::kCount),
              "one row for every text");

}  // namespace

// The span views the constexpr array itself, which lives for the whole program, so callers may
// keep it and the views in its rows without copying.
std::span<const stText> catalogue() {
  return kCatalogue;
}

// The row is found by position, not by searching for the id, so this relies on the table being in
// TextId order. For example, kSeatPassed in Chinese gives its row's zh column, "不出", and in
// English its en column, "pass".
std::string_view textIn(Language language, TextId id) {
  const auto index = static_cast<std::size_t>(id);
  // An id at or beyond the table's end, such as kCount itself or a value cast from a wider number,
  // gives an empty view instead of reading past the array.
  if (index >= kCatalogue.size()) return {};
  const stText& row = kCatalogue[index];
  // Each language picks one column. kOriginal breaks out to the shared return below, and so does
  // any value outside the listed enumerators, so such a value shows the original text rather than
  // nothing.
  switch (language) {
    case Language::kZh:
      return row.zh;
    case Language::kEn:
      return row.en;
    case Language::kOriginal:
      break;
  }
  // The original column is the fallback: the text the program showed before any language was
  // chosen, a mix of Chinese and English.
  return row.original;
}

// The language is read again at every call, so a setLanguage between two calls changes what the
// second one returns. The view points into the static table and stays valid after the language
// changes.
std::string_view text(TextId id) {
  return textIn(currentLanguage(), id);
}

// The lookup goes through text, so it follows the current language, and fillPlaces then builds a
// new string. For example, kTakesPoints with {"bot1", "70"} gives "bot1 得 70 分" in Chinese and
// "bot1 takes 70 points" in the original. A place with no argument stays as written.
std::string text(TextId id, std::initializer_list<std::string_view> args) {
  return fillPlaces(text(id), args);
}

}  // namespace texts
