// What a table opened by a player adds to it: its code and its host. The
// host is a connection; when it leaves the table, the human seated next
// after its seat (0, 1, 2, 3, 0, ...) is host.
#pragma once

#include <string>

#include "server/table.h"

namespace server {

struct stPrivateTable {
  std::string code;
  int hostConnection = -1;
  int hostSite = -1;
  bool admitsWatchers = false;
};

// A seat held by a live human connection.
bool seatedHuman(const stSeat& seat);
// Keeps `host` on its connection's seat, or hands it on; -1 when no human
// is left.
void followHost(const CTable& table, stPrivateTable& host);

}  // namespace server
