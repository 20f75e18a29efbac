// Message boxes: an installed handler, a box drawn in the window over the
// running scene, or standard error where there is no window.
#include "engine/message_box.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/director.h"

namespace engine {
namespace {

std::mutex& handlerMutex() {
  static std::mutex mutex;
  return mutex;
}

MessageBoxHandler& installedHandler() {
  static MessageBoxHandler handler;
  return handler;
}

// One box. `done` is guarded by the box mutex, since a waiting thread reads it.
struct BoxRequest {
  int id = 0;
  std::string text;
  std::string title;
  std::vector<std::string> buttons;
  MessageBoxAnswer answered;
  bool done = false;
  std::shared_ptr<Texture> titleTexture;
  std::shared_ptr<Texture> bodyTexture;
  std::vector<std::shared_ptr<Texture>> buttonTextures;
};

struct BoxState {
  std::mutex mutex;
  std::condition_variable closed;
  // Main thread only: the boxes on screen, the top one last.
  std::vector<std::shared_ptr<BoxRequest>> shown;
  int overlay = 0;
  int nextId = 1;
  // Guarded by the box mutex. Whether a main loop with a window takes boxes
  // from other threads: published by the main thread, so that those threads
  // never look at the view, and cleared when the director resets.
  bool window = false;
  // Boxes handed to the main thread and not yet closed: the reset releases
  // their callers even when the main loop never came to show them.
  std::vector<std::shared_ptr<BoxRequest>> handedOver;
};

BoxState& state() {
  static BoxState* s = new BoxState;
  return *s;
}

constexpr float kBoxWidth = 520;
constexpr float kPadding = 20;
constexpr float kTitleSize = 22;
constexpr float kBodySize = 18;
constexpr float kButtonWidth = 110;
constexpr float kButtonHeight = 36;
constexpr float kButtonGap = 40;

struct BoxLayout {
  Rect panel;
  Rect titleBar;
  Rect title;
  Rect body;
  std::vector<Rect> buttons;
  std::vector<Rect> buttonTexts;
};

void renderTexts(BoxRequest& box, Platform& platform) {
  if (!box.buttonTextures.empty()) return;
  TextStyle title;
  title.fontSize = kTitleSize;
  box.titleTexture = platform.renderText(box.title, title);
  TextStyle body;
  body.fontSize = kBodySize;
  body.wrapWidth = kBoxWidth - 2 * kPadding;
  box.bodyTexture = platform.renderText(box.text, body);
  TextStyle button;
  button.fontSize = kBodySize;
  for (const std::string& label : box.buttons)
    box.buttonTextures.push_back(platform.renderText(label, button));
}

Size sizeOf(const std::shared_ptr<Texture>& t) {
  return t ? Size(static_cast<float>(t->width()), static_cast<float>(t->height())) : Size::ZERO;
}

BoxLayout layout(const BoxRequest& box, const Size& frame) {
  Size titleSize = sizeOf(box.titleTexture);
  Size bodySize = sizeOf(box.bodyTexture);
  float titleBarHeight = std::max(titleSize.height, kTitleSize) + kPadding;
  float height = titleBarHeight + kPadding + bodySize.height + kPadding + kButtonHeight + kPadding;
  BoxLayout l;
  l.panel = Rect((frame.width - kBoxWidth) / 2, std::max(0.0f, (frame.height - height) / 2),
                 kBoxWidth, height);
  float x = l.panel.origin.x;
  float y = l.panel.origin.y;
  l.titleBar = Rect(x, y, kBoxWidth, titleBarHeight);
  l.title = Rect(x + kPadding, y + (titleBarHeight - titleSize.height) / 2, titleSize.width,
                 titleSize.height);
  l.body = Rect(x + kPadding, y + titleBarHeight + kPadding, bodySize.width, bodySize.height);
  // The buttons share the bottom row, centred, in the order given.
  const float count = static_cast<float>(box.buttons.size());
  const float row = count * kButtonWidth + (count - 1) * kButtonGap;
  for (std::size_t i = 0; i < box.buttons.size(); ++i) {
    Rect button(x + (kBoxWidth - row) / 2 + static_cast<float>(i) * (kButtonWidth + kButtonGap),
                y + height - kPadding - kButtonHeight, kButtonWidth, kButtonHeight);
    Size textSize = i < box.buttonTextures.size() ? sizeOf(box.buttonTextures[i]) : Size::ZERO;
    l.buttons.push_back(button);
    l.buttonTexts.push_back(Rect(button.getMidX() - textSize.width / 2,
                                 button.getMidY() - textSize.height / 2, textSize.width,
                                 textSize.height));
  }
  return l;
}

void drawText(Platform& platform, const std::shared_ptr<Texture>& texture, const Rect& at,
              const Color4B& color) {
  if (!texture) return;
  platform.drawTexture(*texture, Rect(0, 0, at.size.width, at.size.height), at, color, false,
                       false);
}

void drawBoxes(const RenderContext& context) {
  Platform* platform = context.platform;
  if (!platform) return;
  Size frame = platform->frameSize();
  for (const auto& box : state().shown) {
    renderTexts(*box, *platform);
    BoxLayout l = layout(*box, frame);
    platform->fillRect(Rect(0, 0, frame.width, frame.height), Color4B(0, 0, 0, 110));
    platform->fillRect(
        Rect(l.panel.origin.x + 4, l.panel.origin.y + 4, l.panel.size.width, l.panel.size.height),
        Color4B(0, 0, 0, 90));
    platform->fillRect(l.panel, Color4B(246, 243, 235, 255));
    platform->fillRect(l.titleBar, Color4B(52, 86, 140, 255));
    drawText(*platform, box->titleTexture, l.title, Color4B::WHITE);
    drawText(*platform, box->bodyTexture, l.body, Color4B(30, 30, 30, 255));
    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
      platform->fillRect(l.buttons[i], Color4B(52, 86, 140, 255));
      if (i < box->buttonTextures.size())
        drawText(*platform, box->buttonTextures[i], l.buttonTexts[i], Color4B::WHITE);
    }
  }
}

bool handleBoxInput(const InputEvent& event);

void showBox(const std::shared_ptr<BoxRequest>& box) {
  BoxState& s = state();
  Director* director = Director::getInstance();
  s.shown.push_back(box);
  if (!s.overlay) {
    s.overlay = director->addOverlay(drawBoxes);
    director->setInputInterceptor(handleBoxInput);
  }
  director->setNeedsRedraw();
}

void closeBox(const std::shared_ptr<BoxRequest>& box) {
  BoxState& s = state();
  Director* director = Director::getInstance();
  std::erase(s.shown, box);
  box->titleTexture.reset();
  box->bodyTexture.reset();
  box->buttonTextures.clear();
  if (s.shown.empty() && s.overlay) {
    director->removeOverlay(s.overlay);
    director->setInputInterceptor(nullptr);
    s.overlay = 0;
  }
  director->setNeedsRedraw();
  {
    std::lock_guard lock(s.mutex);
    box->done = true;
    std::erase(s.handedOver, box);
  }
  s.closed.notify_all();
}

// The player's choice closes the box first, so that an answer may open another.
void answerBox(const std::shared_ptr<BoxRequest>& box, int button) {
  closeBox(box);
  MessageBoxAnswer answered = std::move(box->answered);
  if (answered) answered(button);
}

// While a box is up it takes all input: the scene below gets none.
bool handleBoxInput(const InputEvent& event) {
  BoxState& s = state();
  if (s.shown.empty()) return false;
  std::shared_ptr<BoxRequest> top = s.shown.back();
  const int last = static_cast<int>(top->buttons.size()) - 1;
  switch (event.type) {
    case InputEvent::Type::kKeyDown:
      if (event.key == Key::kEnter || event.key == Key::kSpace) {
        answerBox(top, 0);
      } else if (event.key == Key::kEscape) {
        answerBox(top, last);
      }
      return true;
    case InputEvent::Type::kMouseUp: {
      GLView* view = Director::getInstance()->getOpenGLView();
      if (!view || !view->getPlatform()) return true;
      BoxLayout l = layout(*top, view->getPlatform()->frameSize());
      // Window coordinates run down, like the layout's.
      for (std::size_t i = 0; i < l.buttons.size(); ++i) {
        if (l.buttons[i].containsPoint(Vec2(event.x, event.y))) {
          answerBox(top, static_cast<int>(i));
          break;
        }
      }
      return true;
    }
    case InputEvent::Type::kMouseDown:
    case InputEvent::Type::kMouseMove:
      return true;
    default:
      return false;
  }
}

void printBox(const std::string& text, const std::string& title) {
  std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
}

Platform* displayPlatform() {
  GLView* view = Director::getInstance()->getOpenGLView();
  Platform* platform = view ? view->getPlatform() : nullptr;
  return platform && platform->hasDisplay() ? platform : nullptr;
}

// Boxes are made on any thread; the word is set on the main thread.
std::mutex& okTextMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& okText() {
  static auto* text = new std::string(kBoxOk);
  return *text;
}

std::shared_ptr<BoxRequest> makeBox(const std::string& text, const std::string& title,
                                    std::vector<std::string> buttons) {
  auto box = std::make_shared<BoxRequest>();
  box->text = text;
  box->title = title;
  box->buttons = std::move(buttons);
  if (box->buttons.empty()) {
    std::lock_guard lock(okTextMutex());
    box->buttons.push_back(okText());
  }
  return box;
}

// The box goes to the installed handler, if any: true when it took it.
bool handled(const std::string& text, const std::string& title) {
  MessageBoxHandler handler;
  {
    std::lock_guard lock(handlerMutex());
    handler = installedHandler();
  }
  if (!handler) return false;
  handler(text, title);
  return true;
}

}  // namespace

void setMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard lock(handlerMutex());
  installedHandler() = std::move(handler);
}

std::size_t visibleMessageBoxCount() {
  return state().shown.size();
}

int showMessageBox(const std::string& text, const std::string& title,
                   std::vector<std::string> buttons, MessageBoxAnswer answered) {
  if (handled(text, title)) return 0;
  if (!displayPlatform()) {
    printBox(text, title);
    return 0;
  }
  std::shared_ptr<BoxRequest> box = makeBox(text, title, std::move(buttons));
  box->answered = std::move(answered);
  box->id = state().nextId++;
  showBox(box);
  return box->id;
}

void closeMessageBox(int id) {
  if (id == 0) return;
  BoxState& s = state();
  auto found = std::find_if(s.shown.begin(), s.shown.end(),
                            [id](const std::shared_ptr<BoxRequest>& box) { return box->id == id; });
  // A copy: closing takes the box out of the list the iterator points into.
  if (found != s.shown.end()) closeBox(std::shared_ptr<BoxRequest>(*found));
}

void MessageBox(const std::string& text, const std::string& title) {
  Director* director = Director::getInstance();
  if (director->isMainThread()) {
    showMessageBox(text, title);
    return;
  }
  if (handled(text, title)) return;
  std::shared_ptr<BoxRequest> box = makeBox(text, title, {});
  BoxState& s = state();
  std::unique_lock lock(s.mutex);
  if (!s.window) {
    lock.unlock();
    printBox(text, title);
    return;
  }
  s.handedOver.push_back(box);
  lock.unlock();
  director->getScheduler()->performFunctionInMainThread([box] {
    if (!box->done) showBox(box);
  });
  lock.lock();
  s.closed.wait(lock, [&] { return box->done; });
}

namespace detail {
void setMessageBoxWindow(bool window) {
  BoxState& s = state();
  std::lock_guard lock(s.mutex);
  s.window = window;
}

// Closes every box (the director resets): callers on other threads return, and
// later callers print their box instead of waiting for a loop that is gone.
void closeAllMessageBoxes() {
  BoxState& s = state();
  while (!s.shown.empty()) closeBox(std::shared_ptr<BoxRequest>(s.shown.back()));
  std::lock_guard lock(s.mutex);
  s.window = false;
  for (auto& box : s.handedOver) box->done = true;
  s.handedOver.clear();
  s.closed.notify_all();
}
}  // namespace detail

void setOkButtonText(const std::string& text) {
  std::lock_guard lock(okTextMutex());
  okText() = text;
}

}  // namespace engine
