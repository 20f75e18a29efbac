// Start-up in its fixed order: configuration, window, frame rate, resolution
// and scale, server connection, sprite frames, lobby.
#include "app/app_delegate.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/content_scale.h"
#include "app/sprite_frames.h"
#include "app/user_config.h"
#include "app/window_state.h"
#include "engine/configuration.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/gl_view.h"
#include "engine/message_box.h"
#include "engine/scene.h"
#include "net/engine_services.h"
#include "net/link_texts.h"
#include "net/message_queue.h"
#include "scenes/desk_assist.h"
#include "scenes/hall_scene.h"
#include "scenes/language_choice.h"
#include "scenes/scene_link.h"
#include "scenes/settings.h"
#include "scenes/table_keys.h"
#include "texts/catalogue.h"

namespace app {

namespace {

constexpr const char* kDefaultConfigFile = "config/strings.plist";
constexpr float kAnimationInterval = 1.0f / 60;

// Every scene draws the card frames and "beijing": without an image the
// game can not be shown, so say which one is missing instead of going on.
// Registers them; the box's text when an image is missing, else empty.
std::string registerFramesOrWhy() {
  const std::string missing = registerSpriteFrames();
  return missing.empty() ? std::string() : texts::text(texts::TextId::kImageMissing, {missing});
}

}  // namespace

AppDelegate::AppDelegate(std::string configFile) : configFile_(std::move(configFile)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
  engine::GLContextAttrs attrs;
  attrs.redBits = 8;
  attrs.greenBits = 8;
  attrs.blueBits = 8;
  attrs.alphaBits = 8;
  attrs.depthBits = 24;
  attrs.stencilBits = 8;
  engine::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
  // The link tells its failures in the engine's boxes and reads the server
  // from the engine's configuration.
  net::installEngineLinkServices();
  auto* configuration = engine::Configuration::getInstance();
  const std::string configFile = configFile_.empty() ? kDefaultConfigFile : configFile_;
  const bool configRead = configuration->loadConfigFile(configFile);
  // A value the program can not use is named, and the default taken.
  if (configRead) scenes::checkSettings(std::cerr);
  // The player's choices go to their own file, made from this one if need be.
  configuration->setSettingsFile(
      configFile_.empty() ? app::userConfigPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))
                          : configFile_);
  if (configRead) scenes::useLanguage(scenes::configuredLanguage());

  // With the table helpers the window may be resized, maximised and made
  // full screen, and the table keeps its proportions inside it; without
  // them it is the fixed window it always was.
  const bool comfort = scenes::assistEnabled();
  auto* director = engine::Director::getInstance();
  engine::GLView* view = director->getOpenGLView();
  if (view == nullptr) {
    const std::string title = configuration->getValue("title", engine::Value::Null).asString();
    const app::stSize window = app::kScaleSizes.medium;
    if (comfort) {
      const std::string statePath = app::findWindowStatePath();
      engine::WindowPlacement placement{engine::Size(window.width, window.height), false, false};
      placement = app::loadWindowPlacement(statePath, placement);
      engine::WindowSpec spec;
      spec.title = title;
      spec.size = placement.size;
      spec.resizable = true;
      spec.fullscreen = placement.fullscreen;
      spec.maximized = placement.maximized;
      view = engine::GLViewImpl::createWithSpec(spec);
      if (view != nullptr) {
        // Written when it changes, not at every exposure of the window.
        view->setPlacementListener(
            [statePath, kept = placement](const engine::WindowPlacement& now) mutable {
              if (now.size == kept.size && now.fullscreen == kept.fullscreen &&
                  now.maximized == kept.maximized) {
                return;
              }
              kept = now;
              app::saveWindowPlacement(statePath, now);
            });
      }
    } else {
      view = engine::GLViewImpl::createWithRect(
          title, engine::Rect(0, 0, window.width, window.height), 1.0f, false);
    }
    if (view == nullptr) {
      std::fputs("quartet: can not open the game window (is a display available?)\n", stderr);
      return false;
    }
    director->setOpenGLView(view);
  }
  if (comfort) director->setFullscreenKey(scenes::keyFor(scenes::KeyAction::kFullScreen));

  director->setAnimationInterval(kAnimationInterval);
  const app::stSize design = app::kScaleSizes.design;
  view->setDesignResolutionSize(
      design.width, design.height,
      comfort ? engine::ResolutionPolicy::SHOW_ALL : engine::ResolutionPolicy::NO_BORDER);
  const engine::Size frame = view->getFrameSize();
  director->setContentScaleFactor(app::contentScaleFactor({frame.width, frame.height}));

  // The box is the player's; the terminal line tells whoever started the
  // program what to mend.
  net::CMessageQueue* queue = net::CMessageQueue::getInstance();
  if (!configRead) {
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(configFile);
    std::fprintf(stderr, "quartet: can not read the configuration '%s' (not a property list)\n",
                 path.c_str());
    engine::MessageBox(std::string(texts::text(net::kConnectFailedText)),
                       std::string(texts::text(net::kConnectFailedTitle)));
    return false;
  }
  if (first_) {
    const std::string why = registerFramesOrWhy();
    if (!why.empty()) {
      engine::MessageBox(why, std::string(texts::text(texts::TextId::kErrorTitle)));
      return false;
    }
    engine::Layer* layer = first_();
    if (layer == nullptr) return false;
    auto* scene = engine::Scene::create();
    scene->addChild(layer);
    director->runWithScene(scene);
    return true;
  }
  if (startServer_ && !startServer_()) return false;
  if (!queue->connectOrSay()) {
    if (!startServer_) {
      std::fputs("quartet: to play against the computer with no server, start 'quartet --local'\n",
                 stderr);
    }
    return false;
  }

  const std::string why = registerFramesOrWhy();
  if (!why.empty()) {
    queue->disconnect();
    engine::MessageBox(why, std::string(texts::text(texts::TextId::kErrorTitle)));
    return false;
  }

  auto* scene = engine::Scene::create();
  scenes::CHallScene* lobby = scenes::CHallScene::create(scenes::serverLink(), joinCode_);
  if (lobby != nullptr && watchComputerTable_) lobby->watchComputerTable();
  scene->addChild(lobby);
  director->runWithScene(scene);
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  engine::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
  engine::Director::getInstance()->startAnimation();
}

}  // namespace app
