/*
 * Holds one shared greeting, made on first use and reset by forgetGreeting.
 */
#include "scenes/friends_greeting.h"

namespace scenes {

stFriendsGreeting& friendsGreeting() {
  static stFriendsGreeting greeting;
  return greeting;
}

void forgetGreeting() {
  friendsGreeting() = {};
}

}  // namespace scenes
