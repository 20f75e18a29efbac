// Message boxes: a title, wrapped text and one or more buttons, drawn over
// the running scene. A box never stops the main loop: timers, the scene and
// what it takes from the network go on beneath it; only input is held from
// the scene while a box is up. Enter and Space answer the first button,
// Escape the last.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The button of a box that has only one: "OK" until another word is set.
inline constexpr const char* kBoxOk = "OK";
void setOkButtonText(const std::string& text);

// Called on the main thread with the index of the button the player chose.
using MessageBoxAnswer = std::function<void(int button)>;

// Shows a box and returns at once with its id, or 0 when it was not put on
// the screen (given to an installed handler, or printed where there is no
// window); such a box is never answered. No buttons means one "OK". Main
// thread only.
int showMessageBox(const std::string& text, const std::string& title,
                   std::vector<std::string> buttons = {}, MessageBoxAnswer answered = {});
// Takes a box off the screen unanswered. An id that is gone is ignored.
void closeMessageBox(int id);

// A box with "OK" and no answer. From the main thread it returns at once;
// from another thread it waits until the box is closed, while the main loop
// goes on.
void MessageBox(const std::string& text, const std::string& title);

// Where no window exists, and in tests, an installed handler receives every box
// instead of the screen. It is called on the thread that shows the box and
// must be safe to call from any thread. An empty handler restores the default.
using MessageBoxHandler = std::function<void(const std::string& text, const std::string& title)>;
void setMessageBoxHandler(MessageBoxHandler handler);

// Boxes on screen now (main thread).
std::size_t visibleMessageBoxCount();

}  // namespace engine
