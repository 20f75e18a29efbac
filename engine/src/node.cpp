// The scene-graph node: children kept in drawing order, geometry, timers.
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "internal.h"

namespace engine {
namespace {
// Counter behind orderOfArrival_. addChild pre-increments it, so the first child added anywhere
// gets 1. It is never reset, so each addition gets a larger number than every earlier one.
unsigned long nextArrival = 0;

// Ordering used to keep children_ sorted. Lower local Z draws first, and for equal Z the earlier
// arrival draws first. For example, (z -1, arrival 9) comes before (z 0, arrival 5), which comes
// before (z 0, arrival 7).
bool drawsBefore(const Node* a, const Node* b) {
  if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
  return a->getOrderOfArrival() < b->getOrderOfArrival();
}
}  // namespace

namespace detail {

std::atomic<unsigned long> visualRevision{1};

// Maps two opposite corners through t and builds an axis-aligned rectangle from their minimum and
// absolute spans, so a negative scale still gives a positive width and height. The flip flags come
// from the signs of a and d: flipX is set for negative a, flipY for positive d.
WindowQuad toWindow(const Transform2D& t, const Rect& r) {
  Vec2 p0 = t.apply(r.origin);
  Vec2 p1 = t.apply(Vec2(r.getMaxX(), r.getMaxY()));
  WindowQuad quad;
  quad.rect = Rect(std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
                   std::fabs(p1.y - p0.y));
  quad.flipX = t.a < 0;
  quad.flipY = t.d > 0;
  return quad;
}

Platform* currentPlatform() {
  GLView* view = Director::getInstance()->getOpenGLView();
  // Null when the director has no GL view.
  return view ? view->getPlatform() : nullptr;
}

float textScale() {
  GLView* view = Director::getInstance()->getOpenGLView();
  const float scale = view ? view->getRenderScale() : 1.0f;
  // Falls back to 1 when there is no view or the scale is outside the open range (0.1, 16). For
  // example, 0 or 32 gives 1, while 2 stays 2.
  return scale > 0.1f && scale < 16.0f ? scale : 1.0f;
}

}  // namespace detail

Node::Node() = default;

Node::~Node() {
  Director* director = Director::getInstance();
  // Drops this node's timers and listeners, then unlinks each child and releases the reference
  // taken in addChild. Children get no onExit call here.
  director->getScheduler()->unscheduleAllForTarget(this);
  director->getEventDispatcher()->removeEventListenersForTarget(this);
  for (Node* child : children_) {
    child->parent_ = nullptr;
    child->release();
  }
}

Node* Node::create() {
  // Two-phase construction: on a successful init the node goes to autorelease, and on failure it
  // is deleted and null is returned.
  auto* node = new Node();
  if (node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

bool Node::init() {
  return true;
}

void Node::markDirty() {
  detail::invalidate();
}

// -- children

void Node::addChild(Node* child) {
  // Keeps the child's current local Z.
  if (child) addChild(child, child->localZOrder_);
}

void Node::addChild(Node* child, int localZOrder) {
  // Ignores null, a child that already has any parent (including this node), and the node itself.
  if (!child || child->parent_ || child == this) return;
  // This reference belongs to children_ and is released in detachChild or in the destructor.
  child->retain();
  child->parent_ = this;
  // A fresh arrival number places the child after every existing sibling with the same Z.
  child->orderOfArrival_ = ++nextArrival;
  insertChild(child, localZOrder);
  // Entry reaches the child only if this node is already running; otherwise it arrives when this
  // node enters.
  if (running_) child->onEnter();
  markDirty();
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!child) return;
  // The tag is set before addChild, which may still reject the child.
  child->setTag(tag);
  addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  if (!child) return;
  child->setName(name);
  addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
  // Must be set before the search, because drawsBefore reads it.
  child->localZOrder_ = localZOrder;
  // upper_bound finds the first sibling that draws after the child, which keeps the vector sorted.
  // With a newest arrival number, the child lands after its equal-Z siblings.
  auto at = std::upper_bound(children_.begin(), children_.end(), child, drawsBefore);
  children_.insert(at, child);
}

void Node::removeChild(Node* child, bool cleanup) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(std::size_t index, bool cleanup) {
  Node* child = children_[index];
  // The child leaves the running scene and drops its timers before it is unlinked, while parent_
  // still points here.
  if (child->running_) child->onExit();
  if (cleanup) child->cleanup();
  // onExit and cleanup may have changed the list.
  auto it = std::find(children_.begin(), children_.end(), child);
  // Searched again rather than reusing the index, because the callbacks may have shifted or
  // removed entries.
  if (it != children_.end()) children_.erase(it);
  child->parent_ = nullptr;
  markDirty();
  // Released last, after every use of child, because this can destroy it.
  child->release();
}

// Takes the last child each pass and re-reads the size, so children removed by callbacks are not
// touched twice.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
  while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  children_.erase(it);
  // insertChild keeps the old arrival number, so among equal-Z siblings the child returns to its
  // original place. For example, with A(z 0, #1) and B(z 0, #2), moving A to z 0 keeps A before B.
  insertChild(child, localZOrder);
  markDirty();
}

Node* Node::getChildByTag(int tag) const {
  for (Node* child : children_) {
    // First match in draw order wins if tags repeat.
    if (child->tag_ == tag) return child;
  }
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : children_) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

std::vector<Node*> Node::getChildrenInDrawOrder() const {
  // Returns a copy, so callers can change the children while iterating.
  return children_;
}

void Node::setLocalZOrder(int z) {
  if (z == localZOrder_) return;
  // With a parent, reorderChild re-sorts the siblings and stores the value through insertChild. A
  // detached node only records it, and the value is used by the single-argument addChild.
  if (parent_) {
    parent_->reorderChild(this, z);
  } else {
    localZOrder_ = z;
  }
}

// -- geometry

void Node::setPosition(const Vec2& position) {
  // These setters skip unchanged values, so markDirty runs only on real changes.
  if (position == position_) return;
  position_ = position;
  markDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
  if (anchor == anchorPoint_) return;
  anchorPoint_ = anchor;
  markDirty();
}

void Node::setContentSize(const Size& size) {
  if (size == contentSize_) return;
  contentSize_ = size;
  markDirty();
}

void Node::setScale(float scale) {
  setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
  if (scaleX == scaleX_ && scaleY == scaleY_) return;
  scaleX_ = scaleX;
  scaleY_ = scaleY;
  markDirty();
}

Transform2D Node::getNodeToParentTransform() const {
  // Scale plus a translation that puts the anchor at the position. With position (100,50), anchor
  // (0.5,0.5), size 40x20 and scale 2, the offset is (100-40, 50-20) = (60,30), so the content
  // spans x 60..140 and y 30..70.
  return {scaleX_, scaleY_, position_.x - anchorPoint_.x * contentSize_.width * scaleX_,
          position_.y - anchorPoint_.y * contentSize_.height * scaleY_};
}

Transform2D Node::getNodeToWorldTransform() const {
  Transform2D t = getNodeToParentTransform();
  // Each ancestor's transform is applied after the ones below it, ending in the root's parent
  // space.
  for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->getNodeToParentTransform());
  return t;
}

Rect Node::getBoundingBox() const {
  // Result is in the parent's space, built with the same min and abs logic as toWindow.
  Transform2D t = getNodeToParentTransform();
  Vec2 p0 = t.apply(Vec2::ZERO);
  Vec2 p1 = t.apply(Vec2(contentSize_.width, contentSize_.height));
  return Rect(std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
              std::fabs(p1.y - p0.y));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return getNodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}

// -- appearance

void Node::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  markDirty();
}

bool Node::isVisibleOnScreen() const {
  // A node counts as visible only if it and every ancestor are visible; whether the root is
  // running is not checked.
  for (const Node* n = this; n; n = n->parent_) {
    if (!n->visible_) return false;
  }
  return true;
}

void Node::setColor(const Color3B& color) {
  if (color == color_) return;
  color_ = color;
  markDirty();
}

void Node::setOpacity(std::uint8_t opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  markDirty();
}

// -- life in the running scene

void Node::onEnter() {
  running_ = true;
  // Restarts timers that were paused when the node left, or that were scheduled while it was
  // off-scene.
  Director::getInstance()->getScheduler()->resumeTarget(this);
  // Iterates a copy because a child's onEnter may add or remove siblings.
  std::vector<Node*> children = children_;
  for (Node* child : children) {
    if (!child->running_) child->onEnter();
  }
}

void Node::onExit() {
  running_ = false;
  // Timers are paused, not removed; resumeTarget later shifts their due times past the pause.
  Director::getInstance()->getScheduler()->pauseTarget(this);
  std::vector<Node*> children = children_;
  for (Node* child : children) {
    if (child->running_) child->onExit();
  }
}

void Node::cleanup() {
  Director* director = Director::getInstance();
  director->getScheduler()->unscheduleAllForTarget(this);
  director->getEventDispatcher()->removeEventListenersForTarget(this);
  std::vector<Node*> children = children_;
  // Applies to the whole subtree, but the children stay attached.
  for (Node* child : children) child->cleanup();
}

// -- timers

void Node::schedule(SchedulerFunc callback, float interval, const std::string& key) {
  schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::schedule(SchedulerFunc callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
  // A node outside the running scene gets a paused timer, which starts counting at onEnter.
  Director::getInstance()->getScheduler()->schedule(std::move(callback), this, interval, repeat,
                                                    delay, !running_, key);
}

void Node::scheduleOnce(SchedulerFunc callback, float delay, const std::string& key) {
  // Repeat 0 means exactly one firing once the delay has passed.
  schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
  Director::getInstance()->getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
  return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

// -- drawing

void Node::visit(const RenderContext& context, const Transform2D& parentToWindow) {
  // An invisible node hides its whole subtree.
  if (!visible_) return;
  Transform2D toWindow = getNodeToParentTransform().then(parentToWindow);
  std::size_t i = 0;
  // Because children are sorted by Z, the negative-Z children form a prefix that is drawn behind
  // this node; the rest are drawn on top.
  for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
    children_[i]->visit(context, toWindow);
  }
  draw(context, toWindow);
  for (; i < children_.size(); ++i) children_[i]->visit(context, toWindow);
}

void Node::draw(const RenderContext&, const Transform2D&) {}

}  // namespace engine
