// The client's configuration, for tests on the engine.
#include "test_support/client_config.h"

#include <string>

#include "engine/configuration.h"
#include "net/engine_services.h"

namespace test_support {

void configureClient(const ServerPeer& peer) {
  net::installEngineLinkServices();
  auto* configuration = engine::Configuration::getInstance();
  configuration->setValue("host", engine::Value("127.0.0.1"));
  configuration->setValue("port", engine::Value(std::to_string(peer.port())));
}

}  // namespace test_support
