// The link's services for a test without the engine: every box the link
// shows is recorded, and its settings come from here. Only one recorder
// should live at a time.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "test_support/box_log.h"

namespace test_support {

class ServerPeer;

class LinkRecorder : public BoxLog {
 public:
  // Installs the recorder as the link's services, with no settings.
  LinkRecorder();
  // Restores the standalone services.
  ~LinkRecorder();
  LinkRecorder(const LinkRecorder&) = delete;
  LinkRecorder& operator=(const LinkRecorder&) = delete;

  // The value the link reads for `key` ("host", "port").
  void set(const std::string& key, const std::string& value);
  // Forgets every setting.
  void clear();
  // Points the link at the peer: host 127.0.0.1 and the peer's port.
  void pointAt(const ServerPeer& peer);

 private:
  struct Settings {
    std::mutex mutex;
    std::map<std::string, std::string> values;
  };
  std::shared_ptr<Settings> settings_ = std::make_shared<Settings>();
};

}  // namespace test_support
