// The view: frame and design resolution, and the mapping between them.
#include "engine/gl_view.h"

#include <algorithm>

namespace engine {
namespace {
// One copy for the whole process, shared by every view.
GLContextAttrs& contextAttrs() {
  static GLContextAttrs attrs;
  return attrs;
}
}  // namespace

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
  contextAttrs() = attrs;
}
GLContextAttrs GLView::getGLContextAttrs() {
  return contextAttrs();
}

// The design size starts equal to the frame size, so every policy gives a scale of 1 until a
// design resolution is set.
GLView::GLView(std::unique_ptr<Platform> platform, std::string viewName, float frameZoomFactor)
    : platform_(std::move(platform)),
      viewName_(std::move(viewName)),
      frameZoomFactor_(frameZoomFactor) {
  designSize_ = getFrameSize();
  updateScale();
}

GLView::~GLView() = default;

Size GLView::getFrameSize() const {
  return platform_ ? platform_->frameSize() : Size::ZERO;
}

// A side that is zero or negative leaves the previous design and policy in place.
void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  if (width <= 0 || height <= 0) return;
  designSize_ = Size(width, height);
  policy_ = policy;
  updateScale();
}

// With any side zero or negative, the scale is 1 and there is no offset. EXACT_FIT stretches each
// axis and NO_BORDER fills and crops. SHOW_ALL fits the whole design and letterboxes. The FIXED
// policies keep one axis and rewrite the other in designSize_, so no border is left. Example:
// frame 1920x1080, design 960x640, SHOW_ALL gives sx 2 and sy 1.6875. The scale is 1.6875, the
// design spans 1620x1080 and the offset is (150, 0).
void GLView::updateScale() {
  Size frame = getFrameSize();
  fittedFrame_ = frame;
  if (designSize_.width <= 0 || designSize_.height <= 0 || frame.width <= 0 || frame.height <= 0) {
    scaleX_ = scaleY_ = 1;
    offset_ = Vec2::ZERO;
    return;
  }
  float sx = frame.width / designSize_.width;
  float sy = frame.height / designSize_.height;
  switch (policy_) {
    case ResolutionPolicy::EXACT_FIT:
      scaleX_ = sx;
      scaleY_ = sy;
      break;
    case ResolutionPolicy::NO_BORDER:
      scaleX_ = scaleY_ = std::max(sx, sy);
      break;
    case ResolutionPolicy::SHOW_ALL:
      scaleX_ = scaleY_ = std::min(sx, sy);
      break;
    case ResolutionPolicy::FIXED_HEIGHT:
      scaleX_ = scaleY_ = sy;
      designSize_.width = frame.width / sy;
      break;
    case ResolutionPolicy::FIXED_WIDTH:
      scaleX_ = scaleY_ = sx;
      designSize_.height = frame.height / sx;
      break;
    case ResolutionPolicy::UNKNOWN:
      scaleX_ = scaleY_ = 1;
      break;
  }
  // The design area is centred in the frame (cropped or letterboxed).
  offset_ = Vec2((frame.width - designSize_.width * scaleX_) / 2,
                 (frame.height - designSize_.height * scaleY_) / 2);
}

// Rescales from the platform's current frame before reporting the placement.
void GLView::frameSizeChanged() {
  updateScale();
  if (placementListener_ && platform_) placementListener_(platform_->placement());
}

void GLView::toggleFullscreen() {
  if (!platform_) return;
  platform_->setFullscreen(!platform_->placement().fullscreen);
  if (placementListener_) placementListener_(platform_->placement());
}

// Under NO_BORDER part of the design is cropped, so the visible size is the frame in design units.
// Example: frame 1920x1080, design 960x640 at scale 2 gives a visible 960x540 with origin (0, 50).
Size GLView::getVisibleSize() const {
  if (policy_ == ResolutionPolicy::NO_BORDER) {
    Size frame = getFrameSize();
    return Size(frame.width / scaleX_, frame.height / scaleY_);
  }
  return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
  if (policy_ == ResolutionPolicy::NO_BORDER) {
    Size visible = getVisibleSize();
    return Vec2((designSize_.width - visible.width) / 2, (designSize_.height - visible.height) / 2);
  }
  return Vec2::ZERO;
}

// Scene y runs up and window y runs down, so y is scaled by -scaleY_ and shifted by the frame
// height less the vertical offset. The design's bottom left lands at the bottom of the fitted
// area.
Transform2D GLView::sceneToWindow() const {
  Size frame = getFrameSize();
  return {scaleX_, -scaleY_, offset_.x, frame.height - offset_.y};
}

// Used to turn mouse positions into scene coordinates.
Vec2 GLView::windowToScene(const Vec2& windowPoint) const {
  return sceneToWindow().inverse().apply(windowPoint);
}

// Only the size of rect is used, multiplied by the zoom factor for the window. The view comes back
// autoreleased, so whoever keeps it must retain it.
GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect,
                                       float frameZoomFactor, bool resizable) {
  WindowSpec spec;
  spec.title = viewName;
  spec.size = Size(rect.size.width * frameZoomFactor, rect.size.height * frameZoomFactor);
  spec.frameZoomFactor = frameZoomFactor;
  spec.resizable = resizable;
  auto* view = new GLViewImpl(createPlatform(spec), viewName, frameZoomFactor);
  view->autorelease();
  return view;
}

GLViewImpl* GLViewImpl::createWithSpec(const WindowSpec& spec) {
  auto* view = new GLViewImpl(createPlatform(spec), spec.title, spec.frameZoomFactor);
  view->autorelease();
  return view;
}

// A 960x640 rect; the other settings are createWithRect's defaults.
GLViewImpl* GLViewImpl::create(const std::string& viewName) {
  return createWithRect(viewName, Rect(0, 0, 960, 640));
}

GLViewImpl* GLViewImpl::createWithPlatform(std::unique_ptr<Platform> platform,
                                           const std::string& viewName) {
  auto* view = new GLViewImpl(std::move(platform), viewName, 1.0f);
  view->autorelease();
  return view;
}

}  // namespace engine
