// The rules overlay: rules.md read at first use and laid out in two columns.
#include "scenes/rules_overlay.h"

#include <new>
#include <sstream>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "resources/resource_names.h"
#include "scenes/table_keys.h"
#include "texts/catalogue.h"

namespace scenes {

namespace {

// These two headings split the rules text into its two language columns.
constexpr const char* kEnglishHeading = "## English";
constexpr const char* kChineseHeading = "## 中文";

// One line of the document as a label shows it.
std::string plainLine(std::string line) {
  // Heading lines lose their leading # marks and spaces: "## Rules" gives "Rules", and "###" alone
  // gives an empty line.
  if (line.rfind("#", 0) == 0) {
    const std::size_t text = line.find_first_not_of("# ");
    return text == std::string::npos ? std::string() : line.substr(text);
  }
  if (line.rfind("- ", 0) == 0) line = "• " + line.substr(2);
  // Strips every ** and ` mark. The search goes on from the same index, because erasing shifts the
  // rest of the line left: "**a** `b`" gives "a b".
  for (const char* mark : {"**", "`"}) {
    for (std::size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at)) {
      line.erase(at, std::char_traits<char>::length(mark));
    }
  }
  return line;
}

// Line by line: trailing CRs are dropped, lines starting with "<!--" are skipped, runs of empty
// lines become one, and no empty line starts or ends the text.
std::string plainText(const std::string& markdown) {
  std::istringstream in(markdown);
  std::string out;
  std::string line;
  bool blank = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("<!--", 0) == 0) continue;
    const std::string plain = plainLine(line);
    // Runs of empty lines shrink to one, and none opens the text.
    if (plain.empty()) {
      if (!blank) out += "\n";
      blank = true;
      continue;
    }
    out += plain + "\n";
    blank = false;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

// Both headings present with English first: each column is the text after its heading line, the
// English one ending where the Chinese heading starts. Otherwise the whole text goes to the left
// column and the right stays empty.
std::pair<std::string, std::string> rulesColumns(const std::string& markdown) {
  const std::size_t english = markdown.find(kEnglishHeading);
  const std::size_t chinese = markdown.find(kChineseHeading);
  if (english == std::string::npos || chinese == std::string::npos || chinese < english) {
    return {plainText(markdown), std::string()};
  }
  const std::size_t englishBody = markdown.find('\n', english);
  const std::size_t chineseBody = markdown.find('\n', chinese);
  return {
      plainText(markdown.substr(englishBody, chinese - englishBody)),
      chineseBody == std::string::npos ? std::string() : plainText(markdown.substr(chineseBody))};
}

CRulesOverlay* CRulesOverlay::create() {
  auto* overlay = new (std::nothrow) CRulesOverlay();
  if (overlay == nullptr) return nullptr;
  if (!overlay->initOverlay()) {
    delete overlay;
    return nullptr;
  }
  overlay->autorelease();
  return overlay;
}

bool CRulesOverlay::initOverlay() {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  if (!initWithColor(engine::Color4B(12, 28, 22, 238), visible.width, visible.height)) return false;

  // The rules file is read when the overlay is made; an unreadable or empty file leaves a message
  // naming the file in the left column.
  const std::string markdown = engine::FileUtils::getInstance()->getStringFromFile(kRulesFile);
  auto [left, right] = rulesColumns(markdown);
  if (left.empty()) left = texts::text(texts::TextId::kRulesMissing, {kRulesFile});
  // The keys come from the table the key handler is made from.
  auto keysHeading = [](texts::Language language) {
    return "\n\n" + std::string(texts::textIn(language, texts::TextId::kKeysHeading)) + "\n";
  };
  left += keysHeading(texts::Language::kEn) + keyLineEnglish();
  if (!right.empty()) right += keysHeading(texts::Language::kZh) + keyLineChinese();
  // One language at a time: its own column, across the whole overlay.
  const texts::Language language = texts::currentLanguage();
  // Chinese shows only the Chinese column when there is one; only kOriginal keeps both columns
  // side by side.
  if (language == texts::Language::kZh && !right.empty()) left = std::move(right);
  if (language != texts::Language::kOriginal) right.clear();

  const float margin = 24;
  // One column spans the full width, two columns split it, each with a margin on both sides.
  const float column = (right.empty() ? visible.width : visible.width / 2) - 2 * margin;
  int index = 0;
  // The index counts empty texts too, so the right column always starts at half width.
  for (const std::string& text : {left, right}) {
    if (!text.empty()) {
      engine::Label* label =
          engine::Label::createWithTTF(text, resources::kFontFile, 13, engine::Size::ZERO,
                                       engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
      label->setMaxLineWidth(column);
      label->setAnchorPoint(engine::Vec2(0, 1));
      label->setPosition(margin + static_cast<float>(index) * visible.width / 2,
                         visible.height - margin);
      addChild(label);
    }
    ++index;
  }

  // Swallows every click while open, so that nothing below is pressed.
  listener_ = engine::EventListenerTouchOneByOne::create();
  listener_->setSwallowTouches(true);
  // Any touch closes the overlay and is swallowed, so nothing below is pressed.
  listener_->onTouchBegan = [this](engine::Touch*, engine::Event*) {
    close();
    return true;
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener_, this);
  // Starts hidden with its listener off; open turns both on.
  setVisible(false);
  listener_->setEnabled(false);
  return true;
}

void CRulesOverlay::open() {
  open_ = true;
  setVisible(true);
  listener_->setEnabled(true);
}

void CRulesOverlay::close() {
  open_ = false;
  setVisible(false);
  listener_->setEnabled(false);
}

}  // namespace scenes
