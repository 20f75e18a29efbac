/*
 * Keeps a private table's host on a seat that seatedHuman accepts. While the host's connection
 * still sits, only hostSite follows it; otherwise the role passes to the first such seat after the
 * old one, or both fields become -1.
 */
#include "server/private_table.h"

namespace server {

bool seatedHuman(const stSeat& seat) {
  return seat.occupied && seat.connection >= 0 && (!seat.bot || seat.standIn);
}

void followHost(const CTable& table, stPrivateTable& host) {
  for (int site = 0; site < kSeats; ++site)
    if (seatedHuman(table.seat(site)) && table.seat(site).connection == host.hostConnection) {
      host.hostSite = site;
      return;
    }
  const int from = host.hostSite < 0 ? 0 : host.hostSite + 1;
  host.hostConnection = host.hostSite = -1;
  for (int step = 0; step < kSeats; ++step) {
    const int site = (from + step) % kSeats;
    if (seatedHuman(table.seat(site))) {
      host.hostConnection = table.seat(site).connection;
      host.hostSite = site;
      return;
    }
  }
}

}  // namespace server
