// The scenes' link to the game server: the process's connection and its queue.
#include "net/message_queue.h"
#include "scenes/scene_link.h"

stSceneLink serverLink() {
  return {
      [] { return CMessageQueue::getInstance()->popMessage(); },
      [](const std::string& request) { CMessageQueue::getInstance()->sendMessage(request); },
      [] { return CMessageQueue::getInstance()->connected(); },
      [] { return CMessageQueue::getInstance()->connectOrSay(); },
      [](bool quiet) { CMessageQueue::getInstance()->setQuietLoss(quiet); },
      [] { CMessageQueue::getInstance()->connectInBackground(); },
      [] { return CMessageQueue::getInstance()->pollConnect(); },
      [] { CMessageQueue::getInstance()->cancelConnect(); },
  };
}
