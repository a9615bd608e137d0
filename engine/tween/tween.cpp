/*
 * Advances time-driven values and ends them by completion or by kill. add() gives each tween a
 * rising id, and a handle keeps just that id and looks the tween up again on each call. Each frame
 * advance() passes the listed tweens to step(), which waits out the delay, runs the start callable
 * once and then applies the current fraction or hands over to completeTween(). Ending a tween only
 * marks it done; advance() later takes it off the list and recycles its storage, so callbacks may
 * end tweens while the list is being walked.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine::tween {

// The input is clamped but the result is not: OutBack at 0.5 gives about 1.088, so setters can
// receive values past the end value, and InBack dips below 0 early on.
float evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float pi = 3.14159265f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * pi / 2);
    case Ease::OutSine:
      return std::sin(t * pi / 2);
    case Ease::InOutSine:
      return -(std::cos(pi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
    case Ease::InBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return c3 * t * t * t - c1 * t * t;
    }
  }
  // Reached only by a value outside the enumerators, which is then treated as linear.
  return t;
}

// Handle -------------------------------------------------------------------------------------

TweenHandle::TweenHandle(TweenRunner* runner, uint64_t id) : runner_(runner), id_(id) {}

// A done tween stays in the list until the end of advance(), so the flag is tested as well as the
// lookup.
Tween* TweenHandle::get() const {
  TweenRunner* r = runner_.get();
  Tween* t = r ? r->find(id_) : nullptr;
  return t && !t->done ? t : nullptr;
}

TweenHandle& TweenHandle::setDelay(float s) {
  // add() has already copied the delay into the countdown, so both are set. A call during the
  // delay restarts the wait in full; after the start it changes nothing.
  if (Tween* t = get(); t && !t->started) t->delay = t->delayLeft = std::max(0.0f, s);
  return *this;
}
TweenHandle& TweenHandle::setEase(Ease e) {
  if (Tween* t = get()) t->ease = e;
  return *this;
}
TweenHandle& TweenHandle::setLoops(int loops, LoopType type) {
  if (Tween* t = get()) {
    // Zero loops would make the total time in step() zero and end the tween at its first step, so
    // it counts as one.
    t->loops = loops == 0 ? 1 : loops;
    t->loopType = type;
  }
  return *this;
}
TweenHandle& TweenHandle::setUnscaled(bool u) {
  if (Tween* t = get()) t->unscaled = u;
  return *this;
}
TweenHandle& TweenHandle::onComplete(SmallFunction<void()> fn) {
  if (Tween* t = get()) t->completed = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::onKill(SmallFunction<void()> fn) {
  if (Tween* t = get()) t->killed = std::move(fn);
  return *this;
}
bool TweenHandle::active() const { return get() != nullptr; }
void TweenHandle::kill() {
  if (Tween* t = get()) runner_->killTween(*t);
}
void TweenHandle::complete() {
  if (Tween* t = get()) runner_->completeTween(*t);
}

// Runner -------------------------------------------------------------------------------------

TweenRunner& TweenRunner::ensure(World& world) {
  if (TweenRunner* r = world.service<TweenRunner>()) return *r;
  GameObject* go = world.createObject("Tween Runner");
  world.keepAcrossLoads(go);
  return *go->addComponent<TweenRunner>();
}

void TweenRunner::onCreated() {
  if (!world().service<TweenRunner>()) world().attachService<TweenRunner>(this);
}
void TweenRunner::onDestroyed() { world().detachService<TweenRunner>(this); }
void TweenRunner::onUpdate() { advance(world().clock().deltaTime, world().clock().unscaledDeltaTime); }

// Appending with the highest id so far keeps the list sorted, which the binary search in find()
// depends on.
TweenHandle TweenRunner::add(Tween t) {
  t.id = nextId_++;
  t.delayLeft = t.delay;
  if (spare_.empty()) {
    tweens_.push_back(std::make_unique<Tween>(std::move(t)));
  } else {
    *spare_.back() = std::move(t);
    tweens_.push_back(std::move(spare_.back()));
    spare_.pop_back();
  }
  return TweenHandle(this, tweens_.back()->id);
}

Tween* TweenRunner::find(uint64_t id) {
  // The list is in id order: tweens are appended with rising ids and leave it in order.
  auto it = std::lower_bound(tweens_.begin(), tweens_.end(), id,
                             [](const std::unique_ptr<Tween>& t, uint64_t want) { return t->id < want; });
  // The search stops at the first id not below the wanted one, which may be a later tween if the
  // wanted one has left the list.
  return it != tweens_.end() && (*it)->id == id ? it->get() : nullptr;
}

float TweenRunner::punchWave(float lin, int vibrato, float elasticity) {
  float w = std::sin(2 * 3.14159265f * vibrato * lin);
  if (w < 0) w *= elasticity;
  return w;
}

TweenHandle TweenRunner::shake(Object* target, std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                               glm::vec3 strength, float duration, int vibrato, float randomness, bool fadeOut) {
  Tween t;
  t.target = target ? target->id() : ObjectId{};
  t.duration = duration;
  t.shaped = true;
  t.ease = Ease::Linear;
  // Shared between two callables: start fills the start value and the points, apply reads them.
  auto from = std::make_shared<glm::vec3>();
  auto points = std::make_shared<std::vector<glm::vec3>>();
  int n = std::max(1, vibrato);
  uint64_t seed = nextId_;  // the id this tween will get
  t.start = [from, getter, points, n, seed, strength, randomness, fadeOut] {
    *from = getter();
    // The generator is local and seeded from the id alone, so the number and order of the draws
    // below decide the path; reordering them changes each shake.
    std::mt19937_64 gen(seed * 0x9E3779B97F4A7C15ull + 1);
    std::uniform_real_distribution<float> uni(0.0f, 1.0f);
    const float pi = 3.14159265f;
    float ang = uni(gen) * 2 * pi;
    float zSign = uni(gen) < 0.5f ? -1.0f : 1.0f;
    // Points 0 and n stay zero, so the shake leaves from and returns to the start value. With n =
    // 4 and fadeOut, points 1 to 3 fade by 0.75, 0.5 and 0.25.
    points->assign(static_cast<size_t>(n + 1), glm::vec3(0));
    for (int k = 1; k < n; ++k) {
      float fade = fadeOut ? 1 - float(k) / n : 1;
      glm::vec3 d{std::cos(ang), std::sin(ang), zSign * (0.5f + 0.5f * uni(gen))};
      (*points)[static_cast<size_t>(k)] = strength * d * fade;
      ang += pi + glm::radians((uni(gen) * 2 - 1) * randomness);
      zSign = -zSign;
    }
  };
  t.apply = [from, setter, points, n](float, float lin) {
    if (points->empty()) return;
    float x = std::clamp(lin, 0.0f, 1.0f) * n;
    // The cap keeps k + 1 in range at lin 1, where f becomes 1 and the last point is hit. With n =
    // 4, lin 0.6 gives x = 2.4, so 40% of the way from point 2 to point 3.
    int k = std::min(n - 1, static_cast<int>(x));
    float f = x - k;
    glm::vec3 off = glm::mix((*points)[static_cast<size_t>(k)], (*points)[static_cast<size_t>(k + 1)], f);
    setter(*from + off);
  };
  return add(std::move(t));
}

void TweenRunner::step(Tween& t, float dt) {
  if (t.done) return;
  // A tween with no target id skips this check and runs until it ends or is killed through its
  // handle.
  if (!t.target.isNone() && !table().isAlive(t.target)) {
    killTween(t);
    return;
  }
  if (t.delayLeft > 0) {
    t.delayLeft -= dt;
    if (t.delayLeft > 1e-5f) return;
    // Time beyond the delay counts toward the tween: with 0.010 left and a frame of 0.016, it
    // starts with 0.006 elapsed.
    dt = -t.delayLeft;
    t.delayLeft = 0;
  }
  if (!t.started) {
    t.started = true;
    if (t.start) t.start();
  }
  t.elapsed += dt;
  float d = t.duration;
  // Must come before the divisions by the duration below.
  if (d <= 0) {
    completeTween(t);
    return;
  }
  float total = t.loops < 0 ? 1e30f : d * t.loops;
  if (t.elapsed >= total - 1e-5f) {  // frame times summed in float fall short by rounding
    completeTween(t);
    return;
  }
  // With a duration of 0.5 and elapsed 0.7, loop is 1 and lin is 0.4; under Yoyo the odd loop runs
  // backward, giving 0.6.
  int loop = static_cast<int>(t.elapsed / d);
  float lin = (t.elapsed - loop * d) / d;
  if (t.loopType == LoopType::Yoyo && (loop % 2) == 1) lin = 1 - lin;
  t.apply(t.shaped ? lin : evaluate(t.ease, lin), lin);
}

void TweenRunner::completeTween(Tween& t) {
  if (t.done) return;
  // A tween completed during its delay still needs its start callable, since apply may rely on
  // what it prepares.
  if (!t.started) {
    t.started = true;
    if (t.start) t.start();
  }
  // The end of the last loop: yoyo with an even loop count ends at the start.
  bool atStart = t.loopType == LoopType::Yoyo && t.loops > 0 && t.loops % 2 == 0;
  float lin = atStart ? 0.0f : 1.0f;
  // Shakes and punches come back to their start value at linear 1, whatever the loop settings.
  if (t.shaped) lin = 1;
  t.apply(t.shaped ? lin : evaluate(t.ease, lin), lin);
  // Set after the final value is applied and before the callback, so the callback sees the end
  // value and cannot end the same tween twice.
  t.done = true;
  if (t.completed) {
    auto fn = t.completed;
    fn();
  }
}

void TweenRunner::killTween(Tween& t) {
  if (t.done) return;
  // No apply here, so the value stays where the last step left it. The flag goes first so that a
  // kill from inside the callback returns at once.
  t.done = true;
  if (t.killed) {
    auto fn = t.killed;
    fn();
  }
}

void TweenRunner::advance(float dt, float unscaledDt) {
  // Tweens added while advancing wait for the next frame.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n && i < tweens_.size(); ++i) {
    // Fetched by index each round because a callback may grow the list; the tween itself keeps its
    // address, as the list holds only pointers.
    Tween* t = tweens_[i].get();
    step(*t, t->unscaled ? unscaledDt : dt);
  }
  // Ended tweens leave the list in order; their storage waits for later starts (their callables
  // are dropped now, so what they captured is released as before).
  size_t kept = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    if (!tweens_[i]->done) {
      // Live tweens slide down over the gaps: if the first of three is done, the second moves to 0
      // and the third to 1. The order must survive for find().
      if (kept != i) tweens_[kept] = std::move(tweens_[i]);
      ++kept;
      continue;
    }
    *tweens_[i] = Tween{};
    spare_.push_back(std::move(tweens_[i]));
  }
  tweens_.resize(kept);
}

int TweenRunner::endAll(const Object* target, void (TweenRunner::*end)(Tween&)) {
  if (!target) return 0;
  int n = 0;
  // By id: a callback may add tweens (moving the list) or end others of the target.
  std::vector<uint64_t> ids;
  for (auto& t : tweens_)
    if (!t->done && t->target == target->id()) ids.push_back(t->id);
  // Each id is looked up again, so a tween that an earlier callback has already ended is neither
  // ended twice nor counted.
  for (uint64_t id : ids)
    if (Tween* t = find(id); t && !t->done) {
      (this->*end)(*t);
      ++n;
    }
  return n;
}

int TweenRunner::completeAll(const Object* target) { return endAll(target, &TweenRunner::completeTween); }

int TweenRunner::killAll(const Object* target) { return endAll(target, &TweenRunner::killTween); }

// Tweens still waiting out their delay count as tweening.
bool TweenRunner::isTweening(const Object* target) const {
  if (!target) return false;
  for (auto& t : tweens_)
    if (!t->done && t->target == target->id()) return true;
  return false;
}

int TweenRunner::count() const {
  int n = 0;
  for (auto& t : tweens_)
    if (!t->done) ++n;
  return n;
}

}  // namespace engine::tween
