// The link's services, and what it does without them.
#include "net/link_services.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace net {

namespace {

// The box prints "title: text" on standard error; setting always returns an empty string, so no
// host is configured and a connect fails with kNoHost.
stLinkServices standalone() {
  return {
      [](const std::string& text, const std::string& title) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
      },
      [](const std::string&) { return std::string(); },
  };
}

struct stInstalled {
  std::mutex mutex;
  std::shared_ptr<const stLinkServices> services =
      std::make_shared<const stLinkServices>(standalone());
};

// A function-local static, built on first use, so it exists whatever the order of static
// initialisation.
stInstalled& installed() {
  static stInstalled state;
  return state;
}

// Copies the pointer under the lock, so a caller keeps the services it got even while
// setLinkServices replaces them.
std::shared_ptr<const stLinkServices> current() {
  stInstalled& state = installed();
  std::lock_guard lock(state.mutex);
  return state.services;
}

}  // namespace

void setLinkServices(stLinkServices services) {
  stLinkServices fallback = standalone();
  if (!services.showBox) services.showBox = std::move(fallback.showBox);
  if (!services.setting) services.setting = std::move(fallback.setting);
  // Built before the lock is taken, so the lock covers only the swap of the pointer.
  auto replacement = std::make_shared<const stLinkServices>(std::move(services));
  stInstalled& state = installed();
  std::lock_guard lock(state.mutex);
  state.services = std::move(replacement);
}

void showLinkBox(const std::string& text, const std::string& title) {
  current()->showBox(text, title);
}

std::string linkSetting(const std::string& key) {
  return current()->setting(key);
}

}  // namespace net
