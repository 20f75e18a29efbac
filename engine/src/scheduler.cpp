// Timers on absolute due times, so that a virtual clock fires them exactly.
#include "engine/scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Due times are sums of float intervals; this absorbs their rounding.
constexpr double kEpsilon = 1e-7;

// Intervals come as floats, and 0.1f is 0.1000000015: over a long game that
// would lose whole ticks, so they are taken to the microsecond.
double decimalInterval(float interval) {
  // For example, 0.1f widens to 0.10000000149; times 1e6 that is 100000.00149, which rounds to
  // 100000 and gives 0.1. Zero or negative intervals become 0, which means every frame.
  return interval > 0 ? std::round(static_cast<double>(interval) * 1e6) / 1e6 : 0;
}
}  // namespace

// Held by shared_ptr so that update's due list keeps a timer alive while callbacks unschedule it.
struct Scheduler::Timer {
  SchedulerFunc callback;
  const void* target = nullptr;
  std::string key;
  double interval = 0;
  unsigned int repeat = kRepeatForever;
  unsigned int fired = 0;
  // nextDue is always recomputed as start + interval * steps, so rounding errors do not add up
  // across firings.
  double start = 0;
  std::uint64_t steps = 0;  // intervals since start, kept to avoid drift
  double nextDue = 0;
  double lastFire = 0;
  double pausedAt = 0;
  bool paused = false;
  // Cleared instead of erased, so removal can wait until no update is iterating.
  bool alive = true;
  // Tie-breaker that fires equally-due timers in scheduling order.
  std::uint64_t sequence = 0;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(SchedulerFunc callback, const void* target, float interval,
                         unsigned int repeat, float delay, bool paused, const std::string& key) {
  // Rescheduling a live target and key changes only the interval, repeat count and callback. The
  // due time, fired count and pause state are kept, and the new interval shapes nextDue from its
  // next firing.
  for (auto& timer : timers_) {
    if (timer->alive && timer->target == target && timer->key == key) {
      timer->interval = decimalInterval(interval);
      timer->repeat = repeat;
      timer->callback = std::move(callback);
      return;
    }
  }
  auto timer = std::make_shared<Timer>();
  timer->callback = std::move(callback);
  timer->target = target;
  timer->key = key;
  timer->interval = decimalInterval(interval);
  timer->repeat = repeat;
  // A negative delay counts as zero.
  timer->start = now_ + (delay > 0 ? delay : 0);
  // With a delay, the first firing is at start (step 0); without one, it is one interval later.
  // For example, at now 10 with interval 0.5: no delay gives 10.5, and a delay of 2 gives 12.0,
  // then 12.5.
  timer->steps = delay > 0 ? 0 : 1;
  timer->nextDue = timer->start + (timer->interval > 0 ? timer->interval : frameInterval_) *
                                      static_cast<double>(timer->steps);
  // So the first dt runs from the moment of scheduling, delay included.
  timer->lastFire = now_;
  timer->paused = paused;
  // A timer created paused is shifted on resume by the whole time it waited.
  timer->pausedAt = now_;
  timer->sequence = nextSequence_++;
  timers_.push_back(std::move(timer));
}

void Scheduler::schedule(SchedulerFunc callback, const void* target, float interval, bool paused,
                         const std::string& key) {
  schedule(std::move(callback), target, interval, kRepeatForever, 0, paused, key);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
  for (auto& timer : timers_) {
    if (timer->alive && timer->target == target && timer->key == key) timer->alive = false;
  }
  // While updating, erasure waits until the outermost update ends, so the loops over timers_ stay
  // valid.
  if (!updating_) std::erase_if(timers_, [](const auto& t) { return !t->alive; });
}

void Scheduler::unscheduleAllForTarget(const void* target) {
  for (auto& timer : timers_) {
    if (timer->target == target) timer->alive = false;
  }
  if (!updating_) std::erase_if(timers_, [](const auto& t) { return !t->alive; });
}

void Scheduler::unscheduleAll() {
  for (auto& timer : timers_) timer->alive = false;
  if (!updating_) timers_.clear();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) {
    return t->alive && t->target == target && t->key == key;
  });
}

std::size_t Scheduler::timerCount() const {
  // Counts live timers only, since dead ones can stay in the list until an update ends.
  return static_cast<std::size_t>(
      std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->alive; }));
}

void Scheduler::pauseTarget(const void* target) {
  for (auto& timer : timers_) {
    if (timer->alive && timer->target == target && !timer->paused) {
      timer->paused = true;
      timer->pausedAt = now_;
    }
  }
}

void Scheduler::resumeTarget(const void* target) {
  for (auto& timer : timers_) {
    if (timer->alive && timer->target == target && timer->paused) {
      timer->paused = false;
      // Time spent paused does not count towards the interval.
      double shift = now_ - timer->pausedAt;
      // All three times move together. For example, a timer due at 5.0, paused at 4.0 and resumed
      // at 7.0 becomes due at 8.0, and its next dt leaves out the pause.
      timer->start += shift;
      timer->nextDue += shift;
      timer->lastFire += shift;
    }
  }
}

bool Scheduler::isTargetPaused(const void* target) const {
  // True only when the target has at least one live timer and all of them are paused; false when
  // it has none.
  bool any = false;
  for (const auto& timer : timers_) {
    if (timer->alive && timer->target == target) {
      if (!timer->paused) return false;
      any = true;
    }
  }
  return any;
}

void Scheduler::update(double now) {
  // The clock never runs backwards; an earlier time is ignored.
  now_ = std::max(now_, now);
  std::vector<std::shared_ptr<Timer>> due;
  for (const auto& timer : timers_) {
    // Due timers are collected before any callback runs, so timers created during this update wait
    // for the next one.
    if (timer->alive && !timer->paused && timer->nextDue <= now_ + kEpsilon) due.push_back(timer);
  }
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    if (a->nextDue != b->nextDue) return a->nextDue < b->nextDue;
    return a->sequence < b->sequence;
  });
  // A counter rather than a flag, so nested updates from callbacks keep erasure postponed.
  ++updating_;
  for (const auto& timer : due) {
    // An earlier callback may have ended or paused this timer.
    if (!timer->alive || timer->paused) continue;
    // Real time since the last firing. After a stall it covers the whole skipped span.
    float dt = static_cast<float>(now_ - timer->lastFire);
    timer->lastFire = now_;
    ++timer->fired;
    // A repeat of n gives n+1 firings; the last one runs after the timer is marked dead.
    if (timer->repeat != kRepeatForever && timer->fired > timer->repeat) {
      timer->alive = false;
    } else if (timer->interval <= 0) {
      // An interval of 0 fires once per update, next due one frame ahead.
      timer->nextDue = now_ + frameInterval_;
    } else {
      ++timer->steps;
      timer->nextDue = timer->start + timer->interval * static_cast<double>(timer->steps);
      if (timer->nextDue <= now_ + kEpsilon) {
        // Fell behind (a blocked loop): skip the missed calls, keep the rhythm.
        auto behind = static_cast<std::uint64_t>((now_ - timer->start) / timer->interval);
        timer->steps = behind + 1;
        timer->nextDue = timer->start + timer->interval * static_cast<double>(timer->steps);
      }
    }
    // State is updated first, so the callback can unschedule or reschedule its own timer.
    timer->callback(dt);
    if (afterCallback_) afterCallback_();
  }
  --updating_;
  if (!updating_) std::erase_if(timers_, [](const auto& t) { return !t->alive; });
}

double Scheduler::nextDueTime() const {
  double next = std::numeric_limits<double>::infinity();
  for (const auto& timer : timers_) {
    // Paused timers are ignored; the result is infinity when no timer is live and running.
    if (timer->alive && !timer->paused) next = std::min(next, timer->nextDue);
  }
  return next;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
  // Woken under the lock, so that a view being taken away (the handler
  // cleared) waits for a wake-up in progress rather than meet it afterwards.
  std::lock_guard lock(pendingMutex_);
  pending_.push_back(std::move(function));
  if (wakeUp_) wakeUp_();
}

void Scheduler::runPendingFunctions() {
  std::vector<std::function<void()>> run;
  {
    std::lock_guard lock(pendingMutex_);
    // Swapped under the lock and run outside it, so a function can queue more functions, which
    // wait for the next call.
    run.swap(pending_);
  }
  for (auto& function : run) function();
}

bool Scheduler::hasPendingFunctions() const {
  std::lock_guard lock(pendingMutex_);
  return !pending_.empty();
}

void Scheduler::setWakeUpHandler(std::function<void()> handler) {
  std::lock_guard lock(pendingMutex_);
  wakeUp_ = std::move(handler);
}

}  // namespace engine
