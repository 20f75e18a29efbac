// The headless backend: SDL's software renderer on a surface, a clock that
// only moves when told, and a queue of injected input.
#include "engine/headless.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <sstream>
#include <typeinfo>

#include "engine/label.h"
#include "engine/label_atlas.h"
#include "engine/message_box.h"
#include "engine/sdl/sdl_canvas.h"
#include "engine/sprite.h"

// Referenced by the link options of engine_headless, so that linking the
// library brings in the registration below.
extern "C" {
// Set to 1 by the registration below once its static initialiser has run.
int quartet_engine_headless_backend = 0;
}

namespace engine {

// The handle holds the surface and renderer, and the canvas shares it. Both stay null if renderer
// creation failed, and every drawing call then does nothing.
struct HeadlessPlatform::Impl {
  std::shared_ptr<sdl::RendererHandle> handle;
  std::unique_ptr<sdl::Canvas> canvas;
};

HeadlessPlatform::HeadlessPlatform(const Size& frameSize)
    : impl_(std::make_unique<Impl>()), frameSize_(frameSize) {
  // Asks for linear filtering when textures are scaled; it must be set before the renderer is
  // created.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  auto handle = std::make_shared<sdl::RendererHandle>();
  // A 32-bit ARGB8888 surface; pixelAt's 4-bytes-per-pixel arithmetic depends on this format.
  handle->surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(frameSize.width),
                                                   static_cast<int>(frameSize.height), 32,
                                                   SDL_PIXELFORMAT_ARGB8888);
  if (handle->surface) handle->renderer = SDL_CreateSoftwareRenderer(handle->surface);
  // On failure the platform still works without pixels. Loads give null, pixelAt gives transparent
  // black and savePng gives false.
  if (handle->renderer) {
    impl_->handle = handle;
    impl_->canvas = std::make_unique<sdl::Canvas>(handle);
  }
}

HeadlessPlatform::~HeadlessPlatform() = default;

std::shared_ptr<Texture> HeadlessPlatform::loadImage(const std::string& path) {
  return impl_->canvas ? impl_->canvas->loadImage(path) : nullptr;
}

std::shared_ptr<Texture> HeadlessPlatform::renderText(const std::string& text,
                                                      const TextStyle& style) {
  return impl_->canvas ? impl_->canvas->renderText(text, style) : nullptr;
}

void HeadlessPlatform::beginFrame(const Color4B& clear) {
  if (impl_->canvas) impl_->canvas->beginFrame(clear);
}

void HeadlessPlatform::drawTexture(const Texture& texture, const Rect& source,
                                   const Rect& destination, const Color4B& tint, bool flipX,
                                   bool flipY) {
  if (impl_->canvas) impl_->canvas->drawTexture(texture, source, destination, tint, flipX, flipY);
}

void HeadlessPlatform::fillRect(const Rect& destination, const Color4B& color) {
  if (impl_->canvas) impl_->canvas->fillRect(destination, color);
}

void HeadlessPlatform::endFrame() {
  if (impl_->canvas) {
    impl_->canvas->present();
    // Flushes the software renderer so the surface holds the frame before pixelAt or savePng read
    // it. The frame count rises even without a canvas.
    SDL_RenderFlush(impl_->handle->renderer);
  }
  ++presentedFrames_;
}

double HeadlessPlatform::now() {
  // Locked because queueEvent and waitEvent may run on other threads and share mutex_.
  std::lock_guard lock(mutex_);
  return now_;
}

void HeadlessPlatform::setTime(double seconds) {
  std::lock_guard lock(mutex_);
  now_ = seconds;
}

bool HeadlessPlatform::pollEvent(InputEvent& event) {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return false;
  event = events_.front();
  // Events come out in the order they were queued.
  events_.pop_front();
  return true;
}

void HeadlessPlatform::waitEvent(double timeoutSeconds) {
  std::unique_lock lock(mutex_);
  if (waitsPassTime_) {
    ++waits_;
    double ms = std::floor(timeoutSeconds * 1000);
    // Example: a timeout of 0.0257 s floors to 25 ms and adds 0.025. A timeout of 0.0004 adds all
    // of it, and a negative one adds 0.
    now_ += ms >= 1 ? ms / 1000 : std::max(0.0, timeoutSeconds);
    return;
  }
  // Virtual time does not pass here; only input from another thread (or a
  // box handed over) is waited for, and never for long.
  double wait = std::min(timeoutSeconds, 0.05);
  // A zero or negative timeout returns at once. The wait is capped at 50 ms.
  if (wait <= 0) return;
  // The predicate covers spurious wakeups and events queued before the wait began.
  queued_.wait_for(lock, std::chrono::duration<double>(wait), [this] { return !events_.empty(); });
}

void HeadlessPlatform::wakeUp() {
  // Queues a default InputEvent to end a pending wait; pollEvent then hands it out like any other
  // event.
  queueEvent(InputEvent{});
}

void HeadlessPlatform::queueEvent(const InputEvent& event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  // Notifies after releasing the lock so the woken waiter can take the mutex at once.
  queued_.notify_all();
}

Color4B HeadlessPlatform::pixelAt(int x, int y) const {
  SDL_Surface* s = impl_->handle ? impl_->handle->surface : nullptr;
  // Points outside the surface, or a missing surface, give transparent black.
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return Color4B(0, 0, 0, 0);
  SDL_LockSurface(s);
  Uint32 p =
      *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
  SDL_UnlockSurface(s);
  Uint8 r, g, b, a;
  // The raw pixel is converted through the surface's own format into separate channels.
  SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
  return Color4B(r, g, b, a);
}

bool HeadlessPlatform::savePng(const std::string& path) const {
  SDL_Surface* s = impl_->handle ? impl_->handle->surface : nullptr;
  // IMG_SavePNG returns 0 on success.
  return s && IMG_SavePNG(s, path.c_str()) == 0;
}

namespace {
// Runs during static initialisation and registers a factory at priority 20, using the spec's size
// and title.
const bool registered = [] {
  quartet_engine_headless_backend = 1;
  // Above the window's: a binary that links this is a test or a measurement.
  registerPlatformFactory(
      [](const WindowSpec& spec) -> std::unique_ptr<Platform> {
        auto platform = std::make_unique<HeadlessPlatform>(spec.size);
        platform->setTitle(spec.title);
        return platform;
      },
      20);
  return true;
}();
}  // namespace

// -- HeadlessApp

HeadlessApp::HeadlessApp() : HeadlessApp(Options{}) {}

HeadlessApp::HeadlessApp(const Options& options) {
  Director* d = Director::getInstance();
  // Resets first so nothing from a previous test remains, and takes the calling thread as the main
  // thread.
  d->reset();
  d->setMainThread();
  auto platform = std::make_unique<HeadlessPlatform>(options.frameSize);
  platform_ = platform.get();
  platform_->setInteractive(!options.captureMessageBoxes);
  // Ownership of the platform passes to the view. platform_ is a plain pointer, valid while the
  // view lives.
  GLView* view = GLViewImpl::createWithPlatform(std::move(platform), "headless");
  d->setOpenGLView(view);
  view->setDesignResolutionSize(options.designSize.width, options.designSize.height,
                                options.policy);
  d->setAnimationInterval(options.animationInterval);
  if (options.captureMessageBoxes) {
    captured_ = true;
    // Captured boxes are appended under boxMutex_ because boxes() and takeBoxes() may run on other
    // threads.
    setMessageBoxHandler([this](const std::string& text, const std::string& title) {
      std::lock_guard lock(boxMutex_);
      boxes_.push_back({text, title});
    });
  }
}

HeadlessApp::~HeadlessApp() {
  // The handler is cleared only if this app installed it. The reset releases the view, and with it
  // the platform that platform_ points at.
  if (captured_) setMessageBoxHandler(nullptr);
  Director::getInstance()->reset();
}

void HeadlessApp::run(Scene* scene) {
  // Always uses replaceScene, then one iteration, so the scene is entered before run returns.
  director()->replaceScene(scene);
  step();
}

void HeadlessApp::runLayer(Node* layer) {
  Scene* scene = Scene::create();
  scene->addChild(layer);
  run(scene);
}

double HeadlessApp::now() const {
  return platform_->now();
}

void HeadlessApp::step() {
  director()->processFrame();
}

void HeadlessApp::advance(double seconds) {
  Director* d = director();
  double target = now() + std::max(0.0, seconds);
  // Bounded: work that keeps asking for "now" may not hold virtual time still.
  int sameTime = 0;
  while (true) {
    double next = d->nextWakeTime();
    // The negated test also stops on infinity (nothing due but input) and on NaN.
    if (!(next <= target)) break;
    // A due time that has already passed runs at the current time, so the clock never goes back.
    double at = std::max(next, now());
    if (at <= now()) {
      // After 16 iterations in a row at the same time, the loop gives up, so work that is always
      // due cannot stall advance.
      if (++sameTime > 16) break;
    } else {
      sameTime = 0;
    }
    platform_->setTime(at);
    d->processFrame();
  }
  // A callback may have moved the clock on itself; time never runs back.
  platform_->setTime(std::max(target, now()));
  // One final iteration at the target time, even when no timer was due.
  d->processFrame();
}

void HeadlessApp::inject(InputEvent::Type type, float x, float y) {
  GLView* view = director()->getOpenGLView();
  // Converts scene coordinates (y up) to window pixels. Without a view, the coordinates are passed
  // through unchanged.
  Vec2 p = view ? view->sceneToWindow().apply(Vec2(x, y)) : Vec2(x, y);
  InputEvent event;
  event.type = type;
  event.x = p.x;
  event.y = p.y;
  platform_->queueEvent(event);
  // Steps at once so the event is dispatched before inject returns.
  step();
}

void HeadlessApp::touchBegan(float x, float y) {
  inject(InputEvent::Type::kMouseDown, x, y);
}
void HeadlessApp::touchMoved(float x, float y) {
  inject(InputEvent::Type::kMouseMove, x, y);
}
void HeadlessApp::touchEnded(float x, float y) {
  inject(InputEvent::Type::kMouseUp, x, y);
}

void HeadlessApp::tap(float x, float y) {
  touchBegan(x, y);
  // Down and up at the same point, each dispatched by its own step.
  touchEnded(x, y);
}

void HeadlessApp::pressKey(Key key) {
  InputEvent event;
  event.type = InputEvent::Type::kKeyDown;
  event.key = key;
  platform_->queueEvent(event);
  step();
}

void HeadlessApp::typeText(const std::string& text) {
  InputEvent event;
  event.type = InputEvent::Type::kTextInput;
  event.text = text;
  platform_->queueEvent(event);
  step();
}

Color4B HeadlessApp::pixelAt(float x, float y) {
  // Draws first so the surface shows the scene's current state.
  director()->drawScene();
  GLView* view = director()->getOpenGLView();
  Vec2 p = view->sceneToWindow().apply(Vec2(x, y));
  // The pixel whose area holds the point just above-right of (x, y).
  return platform_->pixelAt(static_cast<int>(std::floor(p.x)),
                            static_cast<int>(std::floor(p.y - 0.5f)));
}

bool HeadlessApp::renderToPng(const std::string& path) {
  director()->drawScene();
  return platform_->savePng(path);
}

std::vector<HeadlessApp::Box> HeadlessApp::boxes() const {
  std::lock_guard lock(boxMutex_);
  return boxes_;
}

std::vector<HeadlessApp::Box> HeadlessApp::takeBoxes() {
  std::lock_guard lock(boxMutex_);
  std::vector<Box> taken;
  // The swap empties the list under the lock, so each box is taken only once.
  taken.swap(boxes_);
  return taken;
}

// -- node tree access

namespace {
void collect(Node* node, std::vector<Node*>& out) {
  out.push_back(node);
  // Pre-order: each parent comes before its children, and children come in getChildren order.
  for (Node* child : node->getChildren()) collect(child, out);
}

void describe(Node* node, int depth, std::ostringstream& out) {
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
  const Node& n = *node;
  // Indents two spaces per depth level. typeid names are compiler-specific strings.
  out << typeid(n).name() << " pos=(" << n.getPosition().x << "," << n.getPosition().y << ") size=("
      << n.getContentSize().width << "," << n.getContentSize().height
      << ") z=" << n.getLocalZOrder() << (n.isVisible() ? "" : " hidden");
  if (auto* label = dynamic_cast<Label*>(node)) out << " text=\"" << label->getString() << "\"";
  if (auto* atlas = dynamic_cast<LabelAtlas*>(node))
    out << " text=\"" << atlas->getString() << "\"";
  if (auto* sprite = dynamic_cast<Sprite*>(node)) out << " image=" << sprite->getTextureFilename();
  out << "\n";
  for (Node* child : node->getChildren()) describe(child, depth + 1, out);
}
}  // namespace

std::vector<Node*> allNodes(Node* root) {
  std::vector<Node*> out;
  // A null root gives an empty list, and dumpTree gives an empty string.
  if (root) collect(root, out);
  return out;
}

std::string dumpTree(Node* root) {
  std::ostringstream out;
  if (root) describe(root, 0, out);
  return out.str();
}

}  // namespace engine
