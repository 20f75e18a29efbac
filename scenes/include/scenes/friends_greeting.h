// Whether the server of the current connection speaks the friends' tables
// extension: the client says hello once per connection, and only a server
// that answers it is sent the extension's requests.
#pragma once

namespace scenes {

struct stFriendsGreeting {
  bool said = false;      // hello sent on this connection
  bool answered = false;  // and answered
  int phrases = 0;        // how many quick phrases the server knows
};

// The process's one connection's greeting.
stFriendsGreeting& friendsGreeting();
// A new connection: nothing said on it yet.
void forgetGreeting();

}  // namespace scenes
