// The scenes' link to the game server: the process's connection and its queue.
#include "net/message_queue.h"
#include "scenes/scene_link.h"

namespace scenes {

stSceneLink serverLink() {
  return {
      [] { return net::CMessageQueue::getInstance()->popMessage(); },
      [](const std::string& request) { net::CMessageQueue::getInstance()->sendMessage(request); },
      [] { return net::CMessageQueue::getInstance()->connected(); },
      [] { return net::CMessageQueue::getInstance()->connectOrSay(); },
      [](bool quiet) { net::CMessageQueue::getInstance()->setQuietLoss(quiet); },
      [] { net::CMessageQueue::getInstance()->connectInBackground(); },
      [] { return net::CMessageQueue::getInstance()->pollConnect(); },
      [] { net::CMessageQueue::getInstance()->cancelConnect(); },
  };
}

}  // namespace scenes
