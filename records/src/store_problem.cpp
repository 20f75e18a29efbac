/*
 * Turns a store problem into a message for the player, in English or in Chinese. kNone gives empty
 * text, and the empty return after each switch covers a value outside the enum.
 */
#include "records/store_problem.h"

namespace records {

std::string_view problemEnglish(StoreProblem problem) {
  switch (problem) {
    case StoreProblem::kNone:
      return "";
    case StoreProblem::kUnreachable:
      return "the game records' database can not be opened";
    case StoreProblem::kLocked:
      return "the game records' database is locked by another program";
    case StoreProblem::kReadOnly:
      return "the game records' database is read-only";
    case StoreProblem::kFull:
      return "the disk holding the game records' database is full";
    case StoreProblem::kCorrupt:
      return "the game records' database is damaged or not one of ours";
    case StoreProblem::kNewer:
      return "the game records' database was written by a newer version";
    case StoreProblem::kFailed:
      return "the game records' database failed";
  }
  return "";
}

// Each Chinese text first says that the game records are switched off, then gives the same reason
// as its English counterpart.
std::string_view problemChinese(StoreProblem problem) {
  switch (problem) {
    case StoreProblem::kNone:
      return "";
    case StoreProblem::kUnreachable:
      return "牌局记录已关闭：无法打开记录数据库";
    case StoreProblem::kLocked:
      return "牌局记录已关闭：记录数据库被另一个程序占用";
    case StoreProblem::kReadOnly:
      return "牌局记录已关闭：记录数据库只读";
    case StoreProblem::kFull:
      return "牌局记录已关闭：磁盘已满";
    case StoreProblem::kCorrupt:
      return "牌局记录已关闭：记录数据库已损坏";
    case StoreProblem::kNewer:
      return "牌局记录已关闭：记录数据库来自更新的版本";
    case StoreProblem::kFailed:
      return "牌局记录已关闭：记录数据库出错";
  }
  return "";
}

}  // namespace records
