// Touch and key dispatch. Listeners removed while an event is being dispatched
// are only marked, and released once the dispatch is over.
#include "engine/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director.h"
#include "engine/node.h"

namespace engine {

// One registration. Entries sit behind unique_ptr and are only flagged by the remove calls, so a
// removal made inside a callback does not disturb the entries_ vector or the listener.
// purgeRemoved erases the flagged entries later and drops the reference taken when the listener
// was added.
struct EventDispatcher::Entry {
  EventListener* listener = nullptr;
  bool removed = false;
};

// An open touch. Only the listeners whose onTouchBegan returned true are stored in claimed, in the
// order they were offered the touch. These listeners alone receive the touch's moved, ended and
// cancelled events. The dispatcher owns the Touch until the touch finishes.
struct EventDispatcher::ActiveTouch {
  int id = 0;
  Touch* touch = nullptr;
  std::vector<EventListenerTouchOneByOne*> claimed;
};

EventDispatcher::EventDispatcher() = default;

// Drops the references held for open touches and for every entry, including flagged ones not yet
// purged. No cancel callbacks are sent.
EventDispatcher::~EventDispatcher() {
  for (auto& touch : touches_) touch->touch->release();
  for (auto& entry : entries_) entry->listener->release();
}

// A null listener or node, or a listener already registered, is ignored. Order among these
// listeners comes from the node's place in the running scene at dispatch time, so fixedPriority_
// is set to 0.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (!listener || !node || listener->registered_) return;
  listener->retain();
  listener->registered_ = true;
  listener->node_ = node;
  listener->fixedPriority_ = 0;
  entries_.push_back(std::make_unique<Entry>(Entry{listener, false}));
}

// registered_ goes false at once, so a dispatch loop already running skips this listener. The
// entry itself is erased now outside a dispatch, or when the outermost dispatch ends.
void EventDispatcher::removeEventListener(EventListener* listener) {
  for (auto& entry : entries_) {
    if (entry->listener == listener && !entry->removed) {
      entry->removed = true;
      listener->registered_ = false;
    }
  }
  purgeRemoved();
}

// With recursive set, every descendant's listeners are flagged too, before a single purge at the
// end.
void EventDispatcher::removeEventListenersForTarget(const Node* node, bool recursive) {
  if (!node) return;
  for (auto& entry : entries_) {
    if (!entry->removed && entry->listener->node_ == node) {
      entry->removed = true;
      entry->listener->registered_ = false;
    }
  }
  if (recursive) {
    for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
  }
  purgeRemoved();
}

void EventDispatcher::removeAllEventListeners() {
  for (auto& entry : entries_) {
    entry->removed = true;
    entry->listener->registered_ = false;
  }
  purgeRemoved();
}

// Does nothing while dispatching_ is above zero; nested dispatches each add one. Otherwise it
// erases the flagged entries and strikes the released listeners from every open touch's claimed
// list, so no later event reaches them. Only then does it release them, so their pointers are not
// used after the reference is dropped.
void EventDispatcher::purgeRemoved() {
  if (dispatching_) return;
  std::vector<EventListener*> released;
  std::erase_if(entries_, [&](const auto& entry) {
    if (!entry->removed) return false;
    released.push_back(entry->listener);
    return true;
  });
  if (released.empty()) return;
  for (auto& touch : touches_) {
    std::erase_if(touch->claimed, [&](EventListenerTouchOneByOne* l) {
      return std::find(released.begin(), released.end(), l) != released.end();
    });
  }
  for (EventListener* listener : released) listener->release();
}

// Flagged entries are not counted, so a listener removed during a dispatch is already left out.
std::size_t EventDispatcher::listenerCount() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                [](const auto& entry) { return !entry->removed; }));
}

bool EventDispatcher::hasListenersFor(const Node* node) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) {
    return !entry->removed && entry->listener->node_ == node;
  });
}

namespace {
// Numbers nodes in draw order: children with negative local z order first, then the node, then its
// other children. The first loop stops at the first child that is not negative, taking children in
// getChildren order. Example: a root with children at z -1, 0 and 2 numbers the -1 child 0, the
// root 1, the 0 child 2 and the 2 child 3.
void numberInDrawOrder(const Node* node, std::unordered_map<const Node*, int>& order, int& next) {
  const auto& children = node->getChildren();
  std::size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
    numberInDrawOrder(children[i], order, next);
  }
  order[node] = next++;
  for (; i < children.size(); ++i) numberInDrawOrder(children[i], order, next);
}
}  // namespace

// Listeners of one type, in dispatch order: negative fixed priorities first, then scene-graph
// listeners, topmost node first, then fixed priorities of zero and above. Disabled and flagged
// listeners are skipped. So are listeners whose node is missing from the running scene or is not
// running. stable_sort keeps equal ranks in registration order. Example: priority -5, nodes drawn
// 3rd and 1st, priority 2 give the order -5, node 3, node 1, 2.
std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type) const {
  std::unordered_map<const Node*, int> drawOrder;
  int next = 0;
  if (Scene* scene = Director::getInstance()->getRunningScene()) {
    numberInDrawOrder(scene, drawOrder, next);
  }
  struct Candidate {
    EventListener* listener;
    int group;  // 0 fixed negative, 1 scene graph, 2 fixed positive
    int rank;
    std::size_t added;
  };
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = *entries_[i];
    EventListener* l = entry.listener;
    if (entry.removed || !l->enabled_ || l->type_ != type) continue;
    if (l->node_) {
      auto it = drawOrder.find(l->node_);
      if (it == drawOrder.end() || !l->node_->isRunning()) continue;
      // Negated so that the node drawn later, which lies on top, comes first.
      candidates.push_back({l, 1, -it->second, i});
    } else {
      candidates.push_back({l, l->fixedPriority_ < 0 ? 0 : 2, l->fixedPriority_, i});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    if (a.group != b.group) return a.group < b.group;
    return a.rank < b.rank;
  });
  std::vector<EventListener*> ordered;
  ordered.reserve(candidates.size());
  for (const auto& c : candidates) ordered.push_back(c.listener);
  return ordered;
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
  if (!enabled_) return;
  // A touch with this id that never ended is cancelled first.
  finishTouch(id, location, true);
  auto active = std::make_unique<ActiveTouch>();
  active->id = id;
  active->touch = new Touch();
  active->touch->start(id, location);
  // Removals made by callbacks during the loop wait for purgeRemoved below.
  ++dispatching_;
  EventTouch event(EventTouch::EventCode::BEGAN);
  for (EventListener* l : orderedListeners(EventListener::Type::TOUCH_ONE_BY_ONE)) {
    auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
    if (!listener->registered_ || !listener->onTouchBegan) continue;
    event.setCurrentTarget(listener->node_);
    // A claimer that swallows touches, or a stopped event, ends the offer. The touch is stored
    // only after the loop.
    if (listener->onTouchBegan(active->touch, &event)) {
      active->claimed.push_back(listener);
      if (listener->isSwallowTouches()) break;
    }
    if (event.isStopped()) break;
  }
  --dispatching_;
  touches_.push_back(std::move(active));
  purgeRemoved();
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
  if (!enabled_) return;
  auto it =
      std::find_if(touches_.begin(), touches_.end(), [id](const auto& t) { return t->id == id; });
  if (it == touches_.end()) return;
  ActiveTouch* active = it->get();
  active->touch->setTouchInfo(id, location);
  active->touch->retain();
  // Copied so that the loop walks a list no callback can change under it.
  std::vector<EventListenerTouchOneByOne*> claimed = active->claimed;
  ++dispatching_;
  EventTouch event(EventTouch::EventCode::MOVED);
  for (EventListenerTouchOneByOne* listener : claimed) {
    if (!listener->registered_ || !listener->onTouchMoved) continue;
    event.setCurrentTarget(listener->node_);
    listener->onTouchMoved(active->touch, &event);
    if (event.isStopped()) break;
  }
  --dispatching_;
  active->touch->release();
  purgeRemoved();
}

// Nothing happens while disabled, or for an id with no open touch.
void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) {
  if (enabled_) finishTouch(id, location, false);
}

// The touch leaves touches_ before any callback runs, so callbacks that begin or cancel touches
// never see it again. The ended or cancelled event goes to claimers only, and then the Touch is
// released.
void EventDispatcher::finishTouch(int id, const Vec2& location, bool cancelled) {
  auto it =
      std::find_if(touches_.begin(), touches_.end(), [id](const auto& t) { return t->id == id; });
  if (it == touches_.end()) return;
  std::unique_ptr<ActiveTouch> active = std::move(*it);
  touches_.erase(it);
  active->touch->setTouchInfo(id, location);
  ++dispatching_;
  EventTouch event(cancelled ? EventTouch::EventCode::CANCELLED : EventTouch::EventCode::ENDED);
  for (EventListenerTouchOneByOne* listener : active->claimed) {
    if (!listener->registered_) continue;
    auto& callback = cancelled ? listener->onTouchCancelled : listener->onTouchEnded;
    if (!callback) continue;
    event.setCurrentTarget(listener->node_);
    callback(active->touch, &event);
    if (event.isStopped()) break;
  }
  --dispatching_;
  active->touch->release();
  purgeRemoved();
}

// Each finishTouch removes the front touch, so the loop ends. Each touch is cancelled at its last
// location, whether or not enabled_ is set.
void EventDispatcher::cancelAllTouches() {
  while (!touches_.empty()) {
    int id = touches_.front()->id;
    Vec2 at = touches_.front()->touch->getLocation();
    finishTouch(id, at, true);
  }
}

void EventDispatcher::dispatchText(const std::string& text) {
  if (!enabled_) return;
  ++dispatching_;
  Event event(Event::Type::KEYBOARD);
  for (EventListener* l : orderedListeners(EventListener::Type::KEYBOARD)) {
    auto* listener = static_cast<EventListenerKeyboard*>(l);
    if (!listener->registered_ || !listener->onTextInput) continue;
    event.setCurrentTarget(listener->node_);
    listener->onTextInput(text, &event);
    if (event.isStopped()) break;
  }
  --dispatching_;
  purgeRemoved();
}

// Keyboard listeners are taken in orderedListeners order, and only a stopped event ends the loop.
void EventDispatcher::dispatchKey(Key key) {
  if (!enabled_) return;
  ++dispatching_;
  Event event(Event::Type::KEYBOARD);
  for (EventListener* l : orderedListeners(EventListener::Type::KEYBOARD)) {
    auto* listener = static_cast<EventListenerKeyboard*>(l);
    if (!listener->registered_ || !listener->onKeyPressed) continue;
    event.setCurrentTarget(listener->node_);
    listener->onKeyPressed(key, &event);
    if (event.isStopped()) break;
  }
  --dispatching_;
  purgeRemoved();
}

}  // namespace engine
