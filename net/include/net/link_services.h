// What the link needs from the program around it: a way to tell the player
// of a failure at once, and the configured server. The client installs the
// engine's message box and configuration at start-up (net/engine_services.h);
// a test can install its own. Without them a failure goes to standard error and
// no server is configured.
#pragma once

#include <functional>
#include <string>

namespace net {

struct stLinkServices {
  // Shows a modal box with `text` and `title` and returns once it is closed.
  // Called on the thread where the failure happens.
  std::function<void(const std::string& text, const std::string& title)> showBox;
  // The configured value of `key` ("host", "port"); empty when absent. Main
  // thread only.
  std::function<std::string(const std::string& key)> setting;
};

// Replaces the services; a service left empty keeps the standalone one. Safe
// while the receive thread runs: a box already being shown finishes with the
// services it started with.
void setLinkServices(stLinkServices services);

// What the link calls.
void showLinkBox(const std::string& text, const std::string& title);
std::string linkSetting(const std::string& key);

}  // namespace net
