// The engine's message boxes, recorded.
#include "test_support/message_box_recorder.h"

#include "engine/message_box.h"

namespace test_support {

MessageBoxRecorder::MessageBoxRecorder() {
  engine::setMessageBoxHandler(recorder());
}

MessageBoxRecorder::~MessageBoxRecorder() {
  engine::setMessageBoxHandler({});
}

}  // namespace test_support
