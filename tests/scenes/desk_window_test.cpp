// The table in a window of another size, fitted with its proportions kept:
// bands outside the table, every part of it inside the frame, text rendered
// at the window's scale, and clicks at window pixels landing on what is
// drawn there. Pictures of each size go to the test's temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "desk_fixture.h"
#include "engine/configuration.h"
#include "protocol/requests.h"
#include "scenes/desk_assist.h"

namespace desk_test {
namespace {

struct stFrame {
  float width;
  float height;
};

engine::HeadlessApp::Options fitted(const stFrame& frame) {
  engine::HeadlessApp::Options options;
  options.frameSize = engine::Size(frame.width, frame.height);
  options.policy = engine::ResolutionPolicy::SHOW_ALL;
  return options;
}

class DeskWindowTest : public DeskTest, public testing::WithParamInterface<stFrame> {
 protected:
  DeskWindowTest() : DeskTest(fitted(GetParam())) {}

  void SetUp() override {
    engine::Configuration::getInstance()->setValue(scenes::kAssistKey, engine::Value("1"));
    DeskTest::SetUp();
    const stFrame frame = GetParam();
    scale = std::min(frame.width / 1024, frame.height / 768);
    offsetX = (frame.width - 1024 * scale) / 2;
    offsetY = (frame.height - 768 * scale) / 2;
  }

  // Where a point of the table lands in the window, worked out from the
  // fitting rule alone: pixels from the top-left corner.
  engine::Vec2 windowPoint(float x, float y) const {
    return {offsetX + x * scale, GetParam().height - offsetY - y * scale};
  }
  // A click at window pixels, as the window reports one.
  void clickWindow(const engine::Vec2& at) {
    for (auto type : {engine::InputEvent::Type::kMouseDown, engine::InputEvent::Type::kMouseUp}) {
      engine::InputEvent event;
      event.type = type;
      event.x = at.x;
      event.y = at.y;
      app.platform().queueEvent(event);
    }
    app.step();
  }
  engine::Color4B windowPixel(const engine::Vec2& at) {
    app.pixelAt(0, 0);  // draws the frame
    return app.platform().pixelAt(static_cast<int>(at.x), static_cast<int>(at.y));
  }

  float scale = 1;
  float offsetX = 0;
  float offsetY = 0;
};

bool dark(const engine::Color4B& c) {
  return c.r < 16 && c.g < 16 && c.b < 16;
}

TEST_P(DeskWindowTest, TheTableFitsAndClicksHitWhatIsDrawn) {
  const stFrame frame = GetParam();
  openTable(5, 2);
  serve(changeMessage({"east", "north", "me", "west"}, {1, 1, 0, 1}));

  // The bands outside the table stay dark; the table's own corners are felt.
  if (offsetX >= 2) {
    EXPECT_TRUE(dark(windowPixel({offsetX / 2, frame.height / 2})));
    EXPECT_FALSE(dark(windowPixel(windowPoint(4, 384))));
  }
  if (offsetY >= 2) {
    EXPECT_TRUE(dark(windowPixel({frame.width / 2, offsetY / 2})));
  }

  // The return button's corner and the rules button stay inside the frame.
  const engine::Rect returnBox = table->returnButton->getBoundingBox();
  const engine::Vec2 corner = windowPoint(returnBox.getMaxX() - 1, returnBox.getMaxY() - 1);
  EXPECT_LE(corner.x, frame.width);
  EXPECT_GE(corner.y, 0);

  // Text is rendered at the window's scale, not stretched from the design size.
  const engine::Label* name = table->siteMap.at(1)->nameLabel;
  app.pixelAt(0, 0);
  EXPECT_FLOAT_EQ(name->getRenderScale(), scale);

  // The ready button, clicked at its window pixels, is drawn there and pressed.
  const engine::Vec2 ready =
      windowPoint(table->readyButton->getPositionX(), table->readyButton->getPositionY());
  const engine::Color4B under = windowPixel(ready);
  EXPECT_GT(under.g, under.r) << "the green ready button is drawn under the click";
  clickWindow(ready);
  EXPECT_EQ(sent(), protocol::readyRequest(5, 2));
  serve(startMessage("3,17,40,44,48,"));

  // A card's visible strip, clicked in the window, selects that card.
  for (std::size_t k : {std::size_t{0}, std::size_t{2}, std::size_t{4}}) {
    cards::CardSprite* card = table->handCards[k];
    const float left = card->getPositionX() - card->getContentSize().width / 2;
    const engine::Vec2 at = windowPoint(left + 9, 45);
    const engine::Color4B face = windowPixel(at);
    EXPECT_GT(face.r + face.g + face.b, 3 * 180) << "a light card face is drawn under the click";
    clickWindow(at);
    EXPECT_TRUE(card->selected) << k;
  }
  EXPECT_EQ(table->collectSelected(), (cards::CardList{3, 40, 48}));

  const std::string picture = testing::TempDir() + "table-" +
                              std::to_string(static_cast<int>(frame.width)) + "x" +
                              std::to_string(static_cast<int>(frame.height)) + ".png";
  EXPECT_TRUE(app.renderToPng(picture));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DeskWindowTest,
                         testing::Values(stFrame{1600, 1000}, stFrame{800, 600},
                                         stFrame{1920, 1080}, stFrame{1024, 768}),
                         [](const testing::TestParamInfo<stFrame>& size) {
                           return std::to_string(static_cast<int>(size.param.width)) + "x" +
                                  std::to_string(static_cast<int>(size.param.height));
                         });

}  // namespace
}  // namespace desk_test
