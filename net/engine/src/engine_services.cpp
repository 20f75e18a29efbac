// The link on the engine: its boxes are the engine's modal message box and
// its settings the engine's configuration dictionary. Linking net_engine is
// enough; the services are set while the program loads.
#include "engine/configuration.h"
#include "engine/message_box.h"
#include "net/link_services.h"

// Referenced by the linker option of net_engine, so that this file is kept.
extern "C" void quartet_net_engine_services() {}

namespace {

const bool kWired = [] {
  setLinkServices({
      [](const std::string& text, const std::string& title) { engine::MessageBox(text, title); },
      [](const std::string& key) {
        return engine::Configuration::getInstance()->getValue(key).asString();
      },
  });
  return true;
}();

}  // namespace
