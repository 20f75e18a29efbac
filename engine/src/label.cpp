// TrueType labels: the text is rendered by the platform when it changes.
#include "engine/label.h"

#include "engine/file_utils.h"
#include "internal.h"

namespace engine {

// Centred on its position by default.
Label::Label() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}
Label::~Label() = default;

// When init fails, because the font size is not positive or Node::init fails, the label is deleted
// and null is returned.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath,
                            float fontSize, const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
  auto* label = new Label();
  if (label->initWithTTF(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment)) {
    label->autorelease();
    return label;
  }
  delete label;
  return nullptr;
}

// Empty text and no font file. The size of 12 passes the positive size check in init.
Label* Label::create() {
  return createWithTTF("", "", 12);
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment,
                        TextVAlignment vAlignment) {
  if (!Node::init() || fontSize <= 0) return false;
  text_ = text;
  fontFile_ = fontFilePath;
  fontSize_ = fontSize;
  dimensions_ = dimensions;
  hAlignment_ = hAlignment;
  vAlignment_ = vAlignment;
  updateTexture();
  return true;
}

// Drops the old texture and renders again at the current text scale. The font size and wrap width
// are given in frame pixels. The texture size divided by the scale gives scene units: at scale 2 a
// 200x40 pixel texture measures 100x20. With no platform or empty text there is no texture. A
// positive dimension overrides its axis of the content size.
void Label::updateTexture() {
  Platform* platform = detail::currentPlatform();
  texture_.reset();
  renderScale_ = detail::textScale();
  if (platform && !text_.empty()) {
    TextStyle style;
    style.fontFile =
        fontFile_.empty() ? "" : FileUtils::getInstance()->fullPathForFilename(fontFile_);
    style.fontSize = fontSize_ * renderScale_;
    style.align = hAlignment_;
    style.wrapWidth = (dimensions_.width > 0 ? dimensions_.width : maxLineWidth_) * renderScale_;
    texture_ = platform->renderText(text_, style);
  }
  Size textSize = texture_ ? Size(static_cast<float>(texture_->width()) / renderScale_,
                                  static_cast<float>(texture_->height()) / renderScale_)
                           : Size::ZERO;
  Size size = textSize;
  if (dimensions_.width > 0) size.width = dimensions_.width;
  if (dimensions_.height > 0) size.height = dimensions_.height;
  setContentSize(size);
  markDirty();
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  updateTexture();
}

void Label::setAlignment(TextHAlignment hAlignment) {
  setHorizontalAlignment(hAlignment);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
  setHorizontalAlignment(hAlignment);
  setVerticalAlignment(vAlignment);
}

void Label::setHorizontalAlignment(TextHAlignment hAlignment) {
  if (hAlignment == hAlignment_) return;
  hAlignment_ = hAlignment;
  updateTexture();
}

// Vertical alignment only moves the text within the box in draw, so no new texture is needed.
// Horizontal alignment needs one because the platform lays out lines with it.
void Label::setVerticalAlignment(TextVAlignment vAlignment) {
  if (vAlignment == vAlignment_) return;
  vAlignment_ = vAlignment;
  markDirty();
}

// Used as the wrap width only while dimensions_.width is not positive.
void Label::setMaxLineWidth(float width) {
  if (width == maxLineWidth_) return;
  maxLineWidth_ = width;
  updateTexture();
}

// The texture is placed inside the content box: left, centred or right, and at the top by default,
// since node y runs up. Example: box 100x50 with 60x20 text, CENTER and CENTER, gives x 20 and y
// 15.
void Label::draw(const RenderContext& context, const Transform2D& nodeToWindow) {
  if (!context.platform) return;
  // A label made before the view existed renders on first draw, and one
  // whose window was scaled since renders again at the new scale.
  if (!text_.empty() && (!texture_ || renderScale_ != detail::textScale())) updateTexture();
  if (!texture_) return;
  const Size& box = getContentSize();
  const float pixelsW = static_cast<float>(texture_->width());
  const float pixelsH = static_cast<float>(texture_->height());
  float w = pixelsW / renderScale_;
  float h = pixelsH / renderScale_;
  float x = 0;
  if (hAlignment_ == TextHAlignment::CENTER) x = (box.width - w) / 2;
  if (hAlignment_ == TextHAlignment::RIGHT) x = box.width - w;
  float y = box.height - h;
  if (vAlignment_ == TextVAlignment::CENTER) y = (box.height - h) / 2;
  if (vAlignment_ == TextVAlignment::BOTTOM) y = 0;
  // The source rect covers all texture pixels, while the destination comes from the node-space
  // rectangle. The reported flips mirror the texture for a mirrored node.
  auto quad = detail::toWindow(nodeToWindow, Rect(x, y, w, h));
  context.platform->drawTexture(*texture_, Rect(0, 0, pixelsW, pixelsH), quad.rect,
                                Color4B(getColor(), getOpacity()), quad.flipX, quad.flipY);
}

}  // namespace engine
