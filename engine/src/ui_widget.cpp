// Widgets take their touches through a swallowing listener of their own, so a
// touch a widget takes never reaches the listeners below it.
#include "engine/ui_widget.h"

#include "engine/director.h"
#include "internal.h"

namespace engine::ui {

Widget::~Widget() {
  // Takes the listener off the dispatcher, whose lambdas capture this, and drops the retain taken
  // in init.
  if (listener_) {
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    listener_->release();
  }
}

bool Widget::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  // The listener is made only once and retained, so it outlives any removal from the dispatcher.
  // It swallows touches unless setSwallowTouches changes that.
  if (!listener_) {
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch, false); };
    listener_->onTouchCancelled = [this](Touch* touch, Event*) { onTouchEnded(touch, true); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                          this);
  }
  return true;
}

void Widget::onEnter() {
  // A widget cleaned up and added again gets its listener back.
  if (listener_ && !listener_->isRegistered()) {
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                          this);
  }
  Node::onEnter();
}

void Widget::addTouchEventListener(const ccWidgetTouchCallback& callback) {
  callback_ = callback;
}

void Widget::setEnabled(bool enabled) {
  // An unchanged value does nothing. Disabling clears the highlight without a second
  // onPressStateChanged, since setEnabled calls it once itself.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) highlighted_ = false;
  onPressStateChanged();
  markDirty();
}

void Widget::setTouchEnabled(bool enabled) {
  touchEnabled_ = enabled;
}

void Widget::setSwallowTouches(bool swallow) {
  if (listener_) listener_->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const {
  return listener_ && listener_->isSwallowTouches();
}

bool Widget::hitTest(const Vec2& scenePoint) const {
  // The scene point is converted to node space and tested against (0, 0, width, height), so the
  // anchor point does not change the hit area.
  Vec2 local = convertToNodeSpace(scenePoint);
  const Size& size = getContentSize();
  return Rect(0, 0, size.width, size.height).containsPoint(local);
}

void Widget::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  onPressStateChanged();
  markDirty();
}

bool Widget::acceptsTouches() const {
  // A widget takes touches only when it is enabled, touch-enabled, running and visible on screen.
  return enabled_ && touchEnabled_ && isRunning() && isVisibleOnScreen();
}

bool Widget::onTouchBegan(Touch* touch) {
  // Returning false leaves the touch for listeners below. Returning true claims it, so the moved
  // and ended events come here.
  if (!acceptsTouches() || !hitTest(touch->getLocation())) return false;
  setHighlighted(true);
  notify(TouchEventType::BEGAN);
  return true;
}

void Widget::onTouchMoved(Touch* touch) {
  if (!acceptsTouches()) return;
  // Dragging outside removes the highlight and dragging back restores it, and MOVED is reported
  // either way.
  setHighlighted(hitTest(touch->getLocation()));
  notify(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, bool cancelled) {
  // Hidden or disabled while pressed: the press does not count.
  bool inside = highlighted_ && acceptsTouches() && hitTest(touch->getLocation());
  setHighlighted(false);
  // A cancelled touch, a release outside, or a press that stopped counting reports CANCELED
  // instead of ENDED.
  notify(inside && !cancelled ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::setFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  markDirty();
}

void Widget::activate() {
  // Sends BEGAN then ENDED without highlighting the widget and without MOVED.
  if (!acceptsTouches()) return;
  notify(TouchEventType::BEGAN);
  // The handler of BEGAN may have hidden or disabled it.
  if (acceptsTouches()) notify(TouchEventType::ENDED);
}

void drawFocusFrame(const Widget& widget, const RenderContext& context,
                    const Transform2D& nodeToWindow) {
  if (!widget.isFocused() || !context.platform) return;
  constexpr float kThickness = 3;
  const Color4B colour(255, 221, 102, 255);
  const Size& size = widget.getContentSize();
  const float t = kThickness;
  // The bottom and top strips span the width plus the corners on both sides, and the sides span
  // only the height, so no corner is filled twice. For a 100x40 widget, the bottom strip is (-3,
  // -3, 106, 3).
  const Rect sides[] = {
      Rect(-t, -t, size.width + 2 * t, t),
      Rect(-t, size.height, size.width + 2 * t, t),
      Rect(-t, 0, t, size.height),
      Rect(size.width, 0, t, size.height),
  };
  for (const Rect& side : sides) {
    context.platform->fillRect(detail::toWindow(nodeToWindow, side).rect, colour);
  }
}

void Widget::notify(TouchEventType type) {
  if (!callback_) return;
  // The handler may remove this widget, or replace its own handler.
  retain();
  ccWidgetTouchCallback callback = callback_;
  callback(this, type);
  release();
}

}  // namespace engine::ui
