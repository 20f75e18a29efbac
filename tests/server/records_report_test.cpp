// The operator's report: per person, in all and by the opponents' kind.
#include "server/records_report.h"

#include <gtest/gtest.h>

using game::BotLevel;
using server::stKeptGame;

namespace {

constexpr std::optional<BotLevel> kPerson;

stKeptGame kept(std::array<std::string, 4> names, std::array<std::optional<BotLevel>, 4> levels,
                std::array<int, 2> score) {
  stKeptGame game;
  game.names = std::move(names);
  game.levels = levels;
  game.score = score;
  for (int s = 0; s < 4; ++s)
    game.result[std::size_t(s)] = score[std::size_t(s % 2)] - score[std::size_t(1 - s % 2)];
  return game;
}

}  // namespace

TEST(RecordsReport, CountsEachPersonsGamesInAllAndAgainstEachKindOfOpponent) {
  const std::vector<stKeptGame> games{
      // 甲 and 乙 beat a hard and an easy computer player: against hard.
      kept({"甲", "电脑1", "乙", "电脑3"}, {kPerson, BotLevel::kHard, kPerson, BotLevel::kEasy},
           {120, 80}),
      // 甲 and a computer player beat two people.
      kept({"丙", "甲", "电脑2", "丁"}, {kPerson, kPerson, BotLevel::kNormal, kPerson}, {50, 150}),
      // A draw against two experts.
      kept({"甲", "电脑1", "电脑2", "电脑3"},
           {kPerson, BotLevel::kExpert, BotLevel::kNormal, BotLevel::kExpert}, {100, 100}),
  };
  EXPECT_EQ(server::recordsReport(games),
            "name\tagainst\tplayed\twon\tlost\tpoints per game\tpoints\n"
            "丁\tall\t1\t1\t0\t150.00\t150\n"
            "丁\tpeople\t1\t1\t0\t150.00\t150\n"
            "丙\tall\t1\t0\t1\t50.00\t50\n"
            "丙\tpeople\t1\t0\t1\t50.00\t50\n"
            "乙\tall\t1\t1\t0\t120.00\t120\n"
            "乙\thard\t1\t1\t0\t120.00\t120\n"
            "甲\tall\t3\t2\t0\t123.33\t370\n"
            "甲\thard\t1\t1\t0\t120.00\t120\n"
            "甲\texpert\t1\t0\t0\t100.00\t100\n"
            "甲\tpeople\t1\t1\t0\t150.00\t150\n");
}

TEST(RecordsReport, NoGamesGiveTheHeadingAlone) {
  EXPECT_EQ(server::recordsReport({}),
            "name\tagainst\tplayed\twon\tlost\tpoints per game\tpoints\n");
}
