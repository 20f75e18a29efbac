// The link's services, recorded.
#include "test_support/link_recorder.h"

#include "net/link_services.h"
#include "test_support/server_peer.h"

namespace test_support {

LinkRecorder::LinkRecorder() {
  // The settings lookup holds its own shared_ptr to the map, so it stays valid while the link
  // keeps it; an unknown key reads as an empty string.
  net::setLinkServices({recorder(), [settings = settings_](const std::string& key) {
                          std::lock_guard lock(settings->mutex);
                          auto it = settings->values.find(key);
                          return it == settings->values.end() ? std::string() : it->second;
                        }});
}

LinkRecorder::~LinkRecorder() {
  net::setLinkServices({});
}

// Replaces any earlier value; locked because the link's lookup takes the same mutex.
void LinkRecorder::set(const std::string& key, const std::string& value) {
  std::lock_guard lock(settings_->mutex);
  settings_->values[key] = value;
}

void LinkRecorder::clear() {
  std::lock_guard lock(settings_->mutex);
  settings_->values.clear();
}

void LinkRecorder::pointAt(const ServerPeer& peer) {
  set("host", "127.0.0.1");
  set("port", std::to_string(peer.port()));
}

}  // namespace test_support
