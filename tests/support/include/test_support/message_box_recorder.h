// Records every engine::MessageBox shown while it lives, on any thread, and
// lets a test wait for the n-th one. Only one recorder should live at a time.
#pragma once

#include "test_support/box_log.h"

namespace test_support {

class MessageBoxRecorder : public BoxLog {
 public:
  // Installs the recorder as the engine's message-box handler.
  MessageBoxRecorder();
  // Restores the default handler. A box shown by another thread after this
  // is printed by the engine, never recorded into a dead recorder.
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
};

}  // namespace test_support
