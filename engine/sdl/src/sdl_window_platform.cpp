// The window backend: an SDL window with its renderer. The loop sleeps in
// SDL_WaitEventTimeout, so an idle client uses next to no CPU.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/platform.h"
#include "engine/sdl/renderer_choice.h"
#include "engine/sdl/sdl_canvas.h"
#include "engine/sdl/sdl_sound.h"

// Referenced by the link options of engine_sdl, so that linking the library
// brings in the registration below.
extern "C" {
int quartet_engine_sdl_backend = 0;
}

namespace engine::sdl {
namespace {

Uint32 wakeEventType() {
  static Uint32 type = SDL_RegisterEvents(1);
  return type;
}

int driverIndex(const char* name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
  }
  return -1;
}

// SDL's OpenGL renderer; null when it cannot be made or, unless forced, when
// the GL behind it turns out to be a software rasteriser after all (a GPU
// machine whose display offers no direct rendering, such as Xvfb).
SDL_Renderer* createGlRenderer(SDL_Window* window, bool forced) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, driverIndex("opengl"), SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer || forced) return renderer;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (name != nullptr && isSoftwareRasteriser(reinterpret_cast<const char*>(name))) {
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  return renderer;
}

class SdlWindowPlatform : public Platform {
 public:
  static std::unique_ptr<Platform> open(const WindowSpec& spec) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
      return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    RendererKind kind =
        chooseRenderer(rendererSwitch(), probeGraphics(driver != nullptr ? driver : ""));
    if (kind == RendererKind::kSoftware) {
      // Otherwise SDL presents the software frame through a GL texture.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    auto handle = std::make_shared<RendererHandle>();
    // Made once with the flags of its renderer: a GL renderer on a window
    // without SDL_WINDOW_OPENGL makes SDL destroy and re-create the window.
    // A resizable window also draws at the full density of the screen.
    Uint32 flags = SDL_WINDOW_SHOWN |
                   (spec.resizable ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI : 0) |
                   (spec.resizable && spec.maximized ? SDL_WINDOW_MAXIMIZED : 0) |
                   (spec.resizable && spec.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) |
                   (kind == RendererKind::kHardwareGl ? SDL_WINDOW_OPENGL : 0);
    handle->window = SDL_CreateWindow(spec.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, static_cast<int>(spec.size.width),
                                      static_cast<int>(spec.size.height), flags);
    if (!handle->window) {
      std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
      return nullptr;
    }
    if (kind == RendererKind::kHardwareGl) {
      handle->renderer = createGlRenderer(handle->window, rendererSwitch() == "gl");
    }
    if (!handle->renderer) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      handle->renderer = SDL_CreateRenderer(handle->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!handle->renderer) {
      std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
      return nullptr;
    }
    // Small enough for any screen, large enough for the table's text.
    if (spec.resizable) SDL_SetWindowMinimumSize(handle->window, 640, 480);
    wakeEventType();
    auto platform = std::unique_ptr<SdlWindowPlatform>(new SdlWindowPlatform(std::move(handle)));
    platform->resizable_ = spec.resizable;
    platform->normalSize_ = spec.size;
    return platform;
  }

  ~SdlWindowPlatform() override = default;

  Size frameSize() const override {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(canvas_.handle()->renderer, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
  }
  bool hasDisplay() const override { return true; }
  std::string clipboardText() const override {
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
  }
  void setClipboardText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }

  void setTitle(const std::string& title) override {
    SDL_SetWindowTitle(canvas_.handle()->window, title.c_str());
  }

  WindowPlacement placement() const override {
    const Uint32 flags = SDL_GetWindowFlags(canvas_.handle()->window);
    WindowPlacement placed;
    placed.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    placed.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    placed.size = normalSize_;
    return placed;
  }
  void setFullscreen(bool fullscreen) override {
    if (!resizable_) return;
    SDL_SetWindowFullscreen(canvas_.handle()->window,
                            fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  bool hasFocus() const override {
    return (SDL_GetWindowFlags(canvas_.handle()->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }
  void requestAttention() override {
    SDL_FlashWindow(canvas_.handle()->window, SDL_FLASH_UNTIL_FOCUSED);
  }

  std::shared_ptr<Texture> loadImage(const std::string& path) override {
    return canvas_.loadImage(path);
  }
  std::shared_ptr<Texture> renderText(const std::string& text, const TextStyle& style) override {
    return canvas_.renderText(text, style);
  }
  void beginFrame(const Color4B& clear) override { canvas_.beginFrame(clear); }
  void drawTexture(const Texture& texture, const Rect& source, const Rect& destination,
                   const Color4B& tint, bool flipX, bool flipY) override {
    canvas_.drawTexture(texture, source, destination, tint, flipX, flipY);
  }
  void fillRect(const Rect& destination, const Color4B& color) override {
    canvas_.fillRect(destination, color);
  }
  void endFrame() override {
    if (const char* path = std::getenv("QUARTET_SCREENSHOT")) saveFrame(path);
    canvas_.present();
    if (!presented_) {
      presented_ = true;
      reportFirstFrame();
    }
    drewFrame_ = true;
  }

  double now() override {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
  }

  bool pollEvent(InputEvent& out) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (translate(e, out)) return true;
    }
    return false;
  }

  void waitEvent(double timeoutSeconds) override {
    if (timeoutSeconds <= 0) return;
    reportFrameTime();
    // Whole milliseconds rounded down, so the wait never passes the deadline;
    // the last fraction of a millisecond is slept, not spun.
    double ms = std::floor(timeoutSeconds * 1000);
    if (ms < 1) {
      std::this_thread::sleep_for(std::chrono::duration<double>(timeoutSeconds));
      return;
    }
    int timeout = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
    SDL_WaitEventTimeout(nullptr, timeout);
    awakeSince_ = now();
  }

  void wakeUp() override {
    SDL_Event e{};
    e.type = wakeEventType();
    SDL_PushEvent(&e);
  }

 private:
  explicit SdlWindowPlatform(std::shared_ptr<RendererHandle> handle) : canvas_(std::move(handle)) {}

  // QUARTET_FIRST_FRAME_FD names a descriptor (a pipe of a measuring parent)
  // that gets one byte when the first frame has been presented.
  static void reportFirstFrame() {
    const char* text = std::getenv("QUARTET_FIRST_FRAME_FD");
    if (text == nullptr) return;
    int fd = std::atoi(text);
    if (fd <= 2) return;
    char byte = 1;
    if (::write(fd, &byte, 1) < 0) std::perror("first frame");
    ::close(fd);
  }

  // QUARTET_FRAME_TIMES_FD names a descriptor (a pipe of a measuring parent)
  // that gets, for each wake-up of the main loop that drew a frame, one line
  // with the microseconds it was busy before it waited again: what a player
  // would see as a late frame.
  void reportFrameTime() {
    static const int fd = [] {
      const char* text = std::getenv("QUARTET_FRAME_TIMES_FD");
      return text != nullptr && std::atoi(text) > 2 ? std::atoi(text) : -1;
    }();
    if (fd < 0 || !drewFrame_ || awakeSince_ <= 0) return;
    drewFrame_ = false;
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%lld\n",
                                     static_cast<long long>((now() - awakeSince_) * 1e6));
    if (::write(fd, line, static_cast<std::size_t>(length)) < 0) return;
  }

  // QUARTET_SCREENSHOT names a PNG that receives every drawn frame: a way to
  // see the real window where no screenshot tool is at hand.
  void saveFrame(const char* path) const {
    Size size = frameSize();
    int w = static_cast<int>(size.width);
    int h = static_cast<int>(size.height);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) return;
    if (SDL_RenderReadPixels(canvas_.handle()->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                             shot->pixels, shot->pitch) == 0) {
      IMG_SavePNG(shot, path);
    }
    SDL_FreeSurface(shot);
  }

  // Mouse positions in renderer pixels (they differ from window units on
  // high-density screens).
  void toPixels(int x, int y, InputEvent& out) const {
    int ww = 1;
    int wh = 1;
    SDL_GetWindowSize(canvas_.handle()->window, &ww, &wh);
    Size frame = frameSize();
    out.x = static_cast<float>(x) * frame.width / static_cast<float>(std::max(1, ww));
    out.y = static_cast<float>(y) * frame.height / static_cast<float>(std::max(1, wh));
  }

  // The size of the window while it is neither maximised nor full screen,
  // which is the size to open it at next time.
  void noteSize() {
    SDL_Window* window = canvas_.handle()->window;
    const Uint32 flags = SDL_GetWindowFlags(window);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w > 0 && h > 0) normalSize_ = Size(static_cast<float>(w), static_cast<float>(h));
  }

  static bool isPaste(const SDL_Keysym& key) {
    return (key.sym == SDLK_v && (key.mod & KMOD_CTRL)) ||
           (key.sym == SDLK_INSERT && (key.mod & KMOD_SHIFT));
  }

  bool translate(const SDL_Event& e, InputEvent& out) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) return false;
        out.type = InputEvent::Type::kMouseDown;
        toPixels(e.button.x, e.button.y, out);
        return true;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) return false;
        out.type = InputEvent::Type::kMouseUp;
        toPixels(e.button.x, e.button.y, out);
        return true;
      case SDL_MOUSEMOTION:
        if (!(e.motion.state & SDL_BUTTON_LMASK)) return false;
        out.type = InputEvent::Type::kMouseMove;
        toPixels(e.motion.x, e.motion.y, out);
        return true;
      case SDL_TEXTINPUT:
        out.type = InputEvent::Type::kTextInput;
        out.text = e.text.text;
        return true;
      case SDL_KEYDOWN:
        out.type = InputEvent::Type::kKeyDown;
        if (isPaste(e.key.keysym)) {
          out.key = Key::kPaste;
          return true;
        }
        switch (e.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
            out.key = Key::kEnter;
            break;
          case SDLK_ESCAPE:
            out.key = Key::kEscape;
            break;
          case SDLK_SPACE:
            out.key = Key::kSpace;
            break;
          case SDLK_h:
            out.key = Key::kH;
            break;
          case SDLK_r:
            out.key = Key::kR;
            break;
          case SDLK_F1:
            out.key = Key::kF1;
            break;
          case SDLK_F2:
            out.key = Key::kF2;
            break;
          case SDLK_t:
            out.key = Key::kT;
            break;
          case SDLK_l:
            out.key = Key::kL;
            break;
          case SDLK_s:
            out.key = Key::kS;
            break;
          case SDLK_m:
            out.key = Key::kM;
            break;
          case SDLK_a:
            out.key = Key::kA;
            break;
          case SDLK_F11:
            out.key = Key::kF11;
            break;
          case SDLK_TAB:
            out.key = Key::kTab;
            break;
          case SDLK_BACKSPACE:
            out.key = Key::kBackspace;
            break;
          case SDLK_UP:
            out.key = Key::kUp;
            break;
          case SDLK_DOWN:
            out.key = Key::kDown;
            break;
          case SDLK_LEFT:
            out.key = Key::kLeft;
            break;
          case SDLK_RIGHT:
            out.key = Key::kRight;
            break;
          case SDLK_HOME:
            out.key = Key::kHome;
            break;
          case SDLK_END:
            out.key = Key::kEnd;
            break;
          case SDLK_PLUS:
          case SDLK_EQUALS:  // + without shift on most keyboards
          case SDLK_KP_PLUS:
            out.key = Key::kPlus;
            break;
          case SDLK_MINUS:
          case SDLK_KP_MINUS:
            out.key = Key::kMinus;
            break;
          case SDLK_e:
            out.key = Key::kE;
            break;
          default:
            out.key = Key::kOther;
        }
        return true;
      case SDL_QUIT:
        out.type = InputEvent::Type::kQuit;
        return true;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            out.type = InputEvent::Type::kMinimized;
            return true;
          case SDL_WINDOWEVENT_RESTORED:
            out.type = InputEvent::Type::kRestored;
            return true;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            noteSize();
            out.type = InputEvent::Type::kExposed;
            return true;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            out.type = InputEvent::Type::kExposed;
            return true;
          default:
            return false;
        }
      default:
        if (e.type == wakeEventType()) {
          out.type = InputEvent::Type::kWakeUp;
          return true;
        }
        return false;
    }
  }

  Canvas canvas_;
  bool presented_ = false;
  bool resizable_ = false;
  Size normalSize_;
  bool drewFrame_ = false;  // since the main loop last waited
  double awakeSince_ = 0;   // when the last wait ended
};

const bool registered = [] {
  quartet_engine_sdl_backend = 1;
  registerPlatformFactory(&SdlWindowPlatform::open, 10);
  registerSdlSound();
  return true;
}();

}  // namespace
}  // namespace engine::sdl
