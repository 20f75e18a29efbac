#include "server/system_random.h"

#include <sys/random.h>

#include <random>

namespace server {

void fillFromSystemRandom(std::uint8_t* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::getrandom(data + got, size - got, 0);
    if (n <= 0) break;
    got += std::size_t(n);
  }
  if (got < size) {
    // No getrandom: the library's device, which reads the same source.
    std::random_device device;
    for (std::size_t i = got; i < size; ++i) data[i] = std::uint8_t(device());
  }
}

}  // namespace server
