// Start-up on the headless engine against a scripted server on 127.0.0.1:
// its order, the window and resolution it sets up, the frame atlas, and what
// it does when the server or an image is missing.
#include "app/app_delegate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/launch.h"
#include "app/sprite_frames.h"
#include "engine/configuration.h"
#include "engine/file_utils.h"
#include "engine/headless.h"
#include "engine/sprite_frame.h"
#include "net/message_queue.h"
#include "scenes/hall_scene.h"
#include "test_support/full_listener.h"
#include "test_support/message_box_recorder.h"
#include "test_support/server_peer.h"

namespace {

namespace fs = std::filesystem;
using test_support::RecordedBox;

// Exact text of the box the connection tests expect after a failed start, whether the server
// refuses, never answers or the configuration cannot be read; it is always paired with the title
// "错误" in a RecordedBox.
constexpr const char* kConnectBox = "连接服务器失败！请检查网络是否正常。";

// A configuration file of the test's own, naming the peer's port; `assist`
// (when given) switches the table helpers, the resizable window among them.
class TempConfig {
 public:
  // Writes the whole property list at once, so the file exists before an AppDelegate is built on
  // path(). The port is streamed as a number inside a string element, so port 40123 becomes
  // <string>40123</string>. The path depends only on the process id, so two live instances would
  // share one file, and the first destructor would remove it.
  TempConfig(const std::string& title, std::uint16_t port, const std::string& host = "127.0.0.1",
             const std::string& assist = "")
      : path_(fs::temp_directory_path() /
              ("quartet_startup_" + std::to_string(::getpid()) + ".plist")) {
    // The stream is closed when the constructor returns, so the file is complete before any
    // delegate opens it.
    std::ofstream out(path_);
    // Title, host and assist go in as given, with no XML escaping, so they must hold no markup
    // characters.
    out << R"(<?xml version="1.0" encoding="UTF-8"?>)"
        << "\n"
        << R"(<plist version="1.0"><dict>)"
        << "<key>title</key><string>" << title << "</string>"
        << "<key>host</key><string>" << host << "</string>"
        << "<key>port</key><string>" << port << "</string>";
    // An empty assist leaves the key out altogether, so the delegate falls back on its own
    // default; "0" and "1" are written as they stand.
    if (!assist.empty()) out << "<key>assist</key><string>" << assist << "</string>";
    out << "</dict></plist>\n";
  }
  // The file goes when the config leaves scope; fs::remove reports a file that is already gone by
  // returning false, not by throwing.
  ~TempConfig() { fs::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

// The director, configuration, message queue and sprite cache are process-wide singletons. Each
// test therefore starts with the director bound to the calling thread and an empty configuration.
// It ends with the queue disconnected and the director reset, so no connection, scene or setting
// carries over into the next test.
class StartupTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Director::getInstance()->setMainThread();
    engine::Configuration::getInstance()->clear();
  }
  void TearDown() override {
    // Disconnecting here means the next test's peer never sees a connection left over from this
    // one; the configuration is cleared again because the delegate loads into it.
    net::CMessageQueue::getInstance()->disconnect();
    engine::Director::getInstance()->reset();
    engine::Configuration::getInstance()->clear();
  }

  // Size of the shared sprite frame cache; zero shows that frame registration never ran.
  static std::size_t frameCount() { return engine::SpriteFrameCache::getInstance()->size(); }
  // Returns the lobby only when the running scene holds exactly one child and that child is a
  // CHallScene. No running scene, extra children or any other child type all give nullptr.
  static scenes::CHallScene* runningLobby() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
    return dynamic_cast<scenes::CHallScene*>(scene->getChildren().front());
  }

  // Records every message box shown while the fixture lives, so tests can check both text and
  // title and how many appeared.
  test_support::MessageBoxRecorder boxes;
  // The scripted server. Its port goes into each TempConfig, and calling closeListener before
  // start-up leaves a port where nothing listens.
  test_support::ServerPeer peer;
};

TEST_F(StartupTest, OpensTheWindowAndTheLobbyOnTheConfiguredServer) {
  // Without the table helpers: the fixed window of old.
  TempConfig config("Quartet under test", peer.port(), "127.0.0.1", "0");
  // An assist of "0" turns the table helpers off, so this start takes the fixed-window path.
  app::AppDelegate delegate(config.path());
  delegate.initGLContextAttrs();
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());

  engine::Director* director = engine::Director::getInstance();
  engine::GLView* view = director->getOpenGLView();
  ASSERT_NE(view, nullptr);
  auto* platform = dynamic_cast<engine::HeadlessPlatform*>(view->getPlatform());
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(platform->title(), "Quartet under test");
  // With no view beforehand, the delegate opens a 1024x768 frame and designs at the same size with
  // NO_BORDER, so frame and design resolution coincide.
  EXPECT_EQ(view->getFrameSize(), engine::Size(1024, 768));
  EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(1024, 768));
  EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::NO_BORDER);
  EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60);
  EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 1.0f);
  // The attributes are read back statically, so the call to initGLContextAttrs above must come
  // first for these bit counts to be in place.
  const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
  EXPECT_EQ(std::vector({attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits,
                         attrs.depthBits, attrs.stencilBits}),
            std::vector({8, 8, 8, 8, 24, 8}));

  EXPECT_EQ(frameCount(), 49u);
  EXPECT_NE(runningLobby(), nullptr);
  // The delegate connects during start-up, so the peer can accept straight after it returns. The
  // first frame it receives is the query request.
  ASSERT_TRUE(peer.accept());
  EXPECT_EQ(peer.readFrame(), R"({"opt":"query"})");
  // A successful start shows no box at all.
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(StartupTest, UnreachableServerShowsTheBoxAndStopsBeforeFramesAndLobby) {
  const std::uint16_t port = peer.port();
  // The port is read before the listener closes, so the config names a port that refuses
  // connections.
  peer.closeListener();
  TempConfig config("Quartet", port);
  app::AppDelegate delegate(config.path());
  EXPECT_FALSE(delegate.applicationDidFinishLaunching());

  EXPECT_EQ(boxes.boxes(), std::vector<RecordedBox>({{kConnectBox, "错误"}}));
  // No frames and no running scene show that the connection is tried before sprite frames are
  // registered and before the lobby is built.
  EXPECT_EQ(frameCount(), 0u);
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
  // The window was opened before the connection was tried.
  EXPECT_NE(engine::Director::getInstance()->getOpenGLView(), nullptr);
}

TEST_F(StartupTest, AHostNameReachesTheServer) {
  // A host name rather than an address, so start-up must resolve it before it reaches the peer's
  // port.
  TempConfig config("Quartet", peer.port(), "localhost");
  app::AppDelegate delegate(config.path());
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  ASSERT_TRUE(peer.accept());
  EXPECT_EQ(peer.readFrame(), R"({"opt":"query"})");
  EXPECT_NE(runningLobby(), nullptr);
}

// Whatever the cause, the player sees the one box; the terminal gets one line
// naming what to mend, and after an unreachable server one saying how to play
// without one.
const std::string kLocalHint =
    "quartet: to play against the computer with no server, start 'quartet --local'\n";

TEST_F(StartupTest, EachFailureShowsTheBoxAndNamesItsCause) {
  const std::uint16_t closedPort = peer.port();
  // Taken before the listener closes, so the refused case names a port where nothing listens any
  // more.
  const std::string refusedPort = std::to_string(closedPort);
  peer.closeListener();
  test_support::FullListener unanswered;
  // The expected "timed out" line below relies on full() being true, since a refusal would give a
  // different line.
  ASSERT_TRUE(unanswered.full());
  const std::string unansweredPort = std::to_string(unanswered.port());
  const fs::path unreadable = fs::temp_directory_path() / "quartet_unreadable.plist";
  // Plain text that is not a property list, so reading the configuration fails before any
  // connection is tried; the file is removed once the cases are done.
  std::ofstream(unreadable) << "title = Quartet\n";
  struct Case {
    std::string name;
    std::string config;
    std::string line;
  };
  {
    // Declared inside the block so that its file, which uses the same per-process path, is gone
    // before `silent` is written below.
    TempConfig refused("Quartet", closedPort, "localhost");
    const Case cases[] = {
        {"refused", refused.path(),
         "quartet: can not connect to 'localhost' port " + refusedPort + ": connection refused\n" +
             kLocalHint},
        {"unreadable", unreadable.string(),
         "quartet: can not read the configuration '" + unreadable.string() +
             "' (not a property list)\n"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Cleared for each case, so values loaded by the previous delegate cannot leak into this
      // one.
      engine::Configuration::getInstance()->clear();
      // stderr is captured around each start so the whole output is compared. The local-play hint
      // follows only the connection failures, not the unreadable file.
      testing::internal::CaptureStderr();
      app::AppDelegate delegate(c.config);
      EXPECT_FALSE(delegate.applicationDidFinishLaunching());
      EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
  }
  fs::remove(unreadable);

  TempConfig silent("Quartet", unanswered.port(), "127.0.0.1");
  engine::Configuration::getInstance()->clear();
  // A short time-out keeps the unanswered case quick. It is restored as soon as the start returns,
  // so later tests get the default again.
  net::CMessageQueue::getInstance()->setConnectTimeout(std::chrono::milliseconds(300));
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  app::AppDelegate delegate(silent.path());
  EXPECT_FALSE(delegate.applicationDidFinishLaunching());
  const auto waited = std::chrono::steady_clock::now() - start;
  net::CMessageQueue::getInstance()->setConnectTimeout(net::kDefaultConnectTimeout);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quartet: can not connect to '127.0.0.1' port " + unansweredPort + ": timed out\n" +
                kLocalHint);
  // A loose bound that checks only that the start does not hang on the silent port.
  EXPECT_LT(waited, std::chrono::seconds(10));

  // Three identical boxes, one each for the refused, unreadable and timed-out starts.
  EXPECT_EQ(boxes.boxes(), std::vector<RecordedBox>(3, {kConnectBox, "错误"}));
  EXPECT_EQ(frameCount(), 0u);
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
}

TEST_F(StartupTest, UnreachableServerEndsTheRunWithAFailure) {
  const std::uint16_t port = peer.port();
  peer.closeListener();
  TempConfig config("Quartet", port);
  app::AppDelegate delegate(config.path());
  // The delegate is never handed to run(), so the application singleton must reach it on its own.
  // A failed launch ends the run with 1 after exactly one box.
  EXPECT_EQ(engine::Application::getInstance()->run(), 1);
  EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(StartupTest, AnExistingViewIsKeptAndTheTitleNotRead) {
  engine::HeadlessApp app;
  // HeadlessApp has already installed a view, so the delegate has to reuse it rather than open a
  // window.
  engine::GLView* before = engine::Director::getInstance()->getOpenGLView();
  ASSERT_NE(before, nullptr);
  TempConfig config("Not this title", peer.port());
  app::AppDelegate delegate(config.path());
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), before);
  // The platform title stays empty because the configured title is applied only when the delegate
  // opens the window itself.
  EXPECT_EQ(app.platform().title(), "");
  EXPECT_NE(runningLobby(), nullptr);
  EXPECT_EQ(frameCount(), 49u);
}

TEST_F(StartupTest, ATallerFrameKeepsTheScaleAtOne) {
  engine::HeadlessApp::Options options;
  options.frameSize = engine::Size(1920, 1080);
  engine::HeadlessApp app(options);
  TempConfig config("Quartet", peer.port(), "127.0.0.1", "0");
  app::AppDelegate delegate(config.path());
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  EXPECT_EQ(engine::Director::getInstance()->getOpenGLView()->getFrameSize(),
            engine::Size(1920, 1080));
  // Even a 1920x1080 frame leaves the content scale factor at 1 and the policy at NO_BORDER when
  // the helpers are off.
  EXPECT_FLOAT_EQ(engine::Director::getInstance()->getContentScaleFactor(), 1.0f);
  EXPECT_EQ(engine::Director::getInstance()->getOpenGLView()->getResolutionPolicy(),
            engine::ResolutionPolicy::NO_BORDER);
}

// With the table helpers the table keeps its proportions in any frame, with
// bands beside it, and F11 belongs to the window.
TEST_F(StartupTest, WithTheHelpersTheTableIsFittedWhole) {
  engine::HeadlessApp::Options options;
  options.frameSize = engine::Size(1600, 1000);
  engine::HeadlessApp app(options);
  // An assist of "1" turns the table helpers on.
  TempConfig config("Quartet", peer.port(), "127.0.0.1", "1");
  app::AppDelegate delegate(config.path());
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
  EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::SHOW_ALL);
  // SHOW_ALL keeps the whole 1024x768 design visible. The height limits the scale: 1000/768 ≈
  // 1.302 is below 1600/1024 = 1.5625, so the render scale is the smaller ratio and bands are left
  // at the sides.
  EXPECT_EQ(view->getVisibleSize(), engine::Size(1024, 768));
  EXPECT_FLOAT_EQ(view->getRenderScale(), 1000.0f / 768);
}

// The factor comes from the frame size, whatever the director held before.
TEST_F(StartupTest, SetsTheContentScaleFromTheFrame) {
  for (const engine::Size frame : {engine::Size(1024, 768), engine::Size(1920, 1080)}) {
    SCOPED_TRACE(frame.height);
    engine::HeadlessApp::Options options;
    options.frameSize = frame;
    engine::HeadlessApp app(options);
    // Starting from 2.5 shows that the factor is set from the frame, since a factor merely kept
    // would fail the check.
    engine::Director::getInstance()->setContentScaleFactor(2.5f);
    TempConfig config("Quartet", peer.port());
    app::AppDelegate delegate(config.path());
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getContentScaleFactor(), 1.0f);
    // Drops this iteration's connection before the next start connects to the same peer.
    net::CMessageQueue::getInstance()->disconnect();
  }
}

TEST_F(StartupTest, BackgroundStopsAndForegroundRestartsOnlyTheDrawing) {
  TempConfig config("Quartet", peer.port());
  app::AppDelegate delegate(config.path());
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  ASSERT_TRUE(peer.accept());
  engine::Director* director = engine::Director::getInstance();
  // Going to the background must stop the animation, and coming back must restart it, without
  // touching the network.
  delegate.applicationDidEnterBackground();
  EXPECT_FALSE(director->isAnimating());
  delegate.applicationWillEnterForeground();
  EXPECT_TRUE(director->isAnimating());
  // The connection is untouched: a reply still reaches the lobby.
  ASSERT_TRUE(peer.sendFrame(R"({"opt":"query","online":"8","version":"26"})"));
  // Polls up to 1000 times at 10 ms, about ten seconds in all, until the reply shows up in the
  // queue.
  for (int i = 0; i < 1000 && net::CMessageQueue::getInstance()->size() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Exactly one queued message: the reply, which shows that the connection lived through the
  // background and foreground calls.
  EXPECT_EQ(net::CMessageQueue::getInstance()->size(), 1u);
}

// A copy of the resources with one image taken away, searched alone.
class MissingImageTest : public StartupTest {
 protected:
  // Copies every .png in the current directory except poker_num.png into a private folder. That
  // folder then becomes both the working directory and the only search path, so the image cannot
  // be found anywhere else.
  void SetUp() override {
    StartupTest::SetUp();
    original_ = fs::current_path();
    savedPaths_ = engine::FileUtils::getInstance()->getSearchPaths();
    dir_ = fs::temp_directory_path() / ("quartet_missing_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    for (const fs::directory_entry& entry : fs::directory_iterator(original_)) {
      if (entry.path().extension() == ".png" && entry.path().filename() != "poker_num.png") {
        fs::copy_file(entry.path(), dir_ / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
      }
    }
    fs::current_path(dir_);
    engine::FileUtils::getInstance()->setSearchPaths({dir_.string()});
  }
  // Undoes SetUp in reverse order, with the base teardown last, so the working directory and
  // search paths are restored before the copy is deleted.
  void TearDown() override {
    fs::current_path(original_);
    engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
    fs::remove_all(dir_);
    StartupTest::TearDown();
  }

  fs::path original_;
  fs::path dir_;
  std::vector<std::string> savedPaths_;
};

TEST_F(MissingImageTest, RegistrationNamesTheMissingFile) {
  // The result names the image that could not be loaded, while the frames of the other images are
  // still registered.
  EXPECT_EQ(app::registerSpriteFrames(), "poker_num.png");
  // The frames of the other images are there all the same.
  EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFrameAvailable("beijing"));
}

TEST_F(MissingImageTest, StartupShowsABoxNamingTheFileAndFails) {
  TempConfig config("Quartet", peer.port());
  app::AppDelegate delegate(config.path());
  EXPECT_FALSE(delegate.applicationDidFinishLaunching());
  // Exactly one box, titled "错误", whose text names the missing file; no lobby is started.
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "错误");
  EXPECT_NE(boxes.boxes()[0].text.find("poker_num.png"), std::string::npos)
      << boxes.boxes()[0].text;
  EXPECT_EQ(runningLobby(), nullptr);
}

}  // namespace
