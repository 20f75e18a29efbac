// The link on the engine.
#include "net/engine_services.h"

#include "engine/configuration.h"
#include "engine/message_box.h"
#include "net/link_services.h"

namespace net {

void installEngineLinkServices() {
  // Fills the link services in the order of stLinkServices' fields: showBox opens the engine's
  // message box, and setting reads the key from the engine's configuration as a string.
  net::setLinkServices({
      [](const std::string& text, const std::string& title) { engine::MessageBox(text, title); },
      [](const std::string& key) {
        return engine::Configuration::getInstance()->getValue(key).asString();
      },
  });
}

}  // namespace net
