// Tweens: values driven from a start to an end over a duration, by the world's TweenRunner.
//
//   auto& tweens = engine::tween::TweenRunner::ensure(world);
//   tweens.to(obj, [&]{ return group->alpha; }, [&](float a){ group->alpha = a; }, 0.0f, 0.2f)
//       .setEase(Ease::OutQuad).setUnscaled(true).onComplete([]{ ... });
//
// Rules: every tween has a target object; it is killed (without its completion callback) once the
// target is destroyed. Tweens advance once per frame in the runner's engine update, by the
// world's game or unscaled frame time, so under the fixed-step driver they are deterministic; a
// tween started during a frame first advances in the next frame's update. The start value is read
// from the getter when the tween first advances past its delay. Completing a tween jumps it to its
// end value (loops included) and runs its completion callback; killing it stops it where it is.
// Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/small_function.h"

namespace engine {
class World;
}

namespace engine::tween {

enum class Ease {
  Linear = 0,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  OutBack,
  InBack
};
/// Eased fraction of a linear fraction t (0..1).
float evaluate(Ease ease, float t);

enum class LoopType { Restart = 0, Yoyo = 1 };

class TweenRunner;

/// One running tween (owned by the runner; reach it through TweenHandle).
struct Tween {
  /// Room for a getter and a setter capturing a few pointers each, plus start and end values.
  static constexpr std::size_t kApplyCapacity = 96;
  uint64_t id = 0;
  ObjectId target;
  float duration = 0;
  float delay = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;  ///< -1: forever
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  /// Eased fraction -> value; `start` prepares the start value (called once, after the delay,
  /// right before the first `apply`). The value tweens below read their start value inside
  /// `apply` instead, so one callable holds the getter, the setter and both values.
  SmallFunction<void()> start;
  SmallFunction<void(float eased, float linear), kApplyCapacity> apply;
  SmallFunction<void()> completed;
  SmallFunction<void()> killed;
  float elapsed = 0;  ///< time past the delay, across loops
  float delayLeft = 0;
  bool started = false;
  bool done = false;
  /// Shakes and punches ignore the ease of the loop (their formula is the shape).
  bool shaped = false;
};

/// A checked reference to a tween: settings after the tween ended have no effect.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(TweenRunner* runner, uint64_t id);
  TweenHandle& setDelay(float seconds);
  TweenHandle& setEase(Ease ease);
  TweenHandle& setLoops(int loops, LoopType type = LoopType::Restart);
  TweenHandle& setUnscaled(bool unscaled = true);
  TweenHandle& onComplete(SmallFunction<void()> fn);
  TweenHandle& onKill(SmallFunction<void()> fn);
  bool active() const;
  void kill();
  void complete();
  uint64_t id() const { return id_; }

 private:
  Tween* get() const;
  Handle<TweenRunner> runner_;
  uint64_t id_ = 0;
};

class TweenRunner : public Component {
 public:
  /// The world's runner, made on a kept object named "Tween Runner" when missing. To find it
  /// without making one: `world.service<TweenRunner>()`.
  static TweenRunner& ensure(World& world);

  /// Any value with a getter and a setter; T needs + - and * float (float, glm vectors, Color via vec4).
  /// Getter and setter are any callables (`T()` and `void(T)`); starting a tween allocates nothing
  /// when they capture little (see Tween::kApplyCapacity) and the runner has room from earlier tweens.
  template <class T, class G, class S>
  TweenHandle to(Object* target, G getter, S setter, T endValue, float duration);
  template <class G, class S>
  TweenHandle toFloat(Object* target, G g, S s, float end, float duration) {
    return to<float>(target, std::move(g), std::move(s), end, duration);
  }
  template <class G, class S>
  TweenHandle toColor(Object* target, G g, S s, Color end, float duration) {
    return to<glm::vec4>(
        target, [g = std::move(g)] { return Color(g()).vec(); },
        [s = std::move(s)](glm::vec4 v) { s(Color(v.r, v.g, v.b, v.a)); }, end.vec(), duration);
  }
  /// Rotation by spherical interpolation.
  template <class G, class S>
  TweenHandle toRotation(Object* target, G g, S s, glm::quat end, float duration);

  /// Punch: value = start + punch x (1 - t) x wave(t), with wave(t) = sin(2 pi x vibrato x t) on
  /// its positive half-waves and elasticity x sin(...) on its negative ones, t the linear fraction
  /// 0..1. So the value first moves toward `punch`, swings back past the start only by
  /// `elasticity` (0..1) of that, shrinks to nothing and ends exactly at the start value.
  template <class G, class S>
  TweenHandle punch(Object* target, G getter, S setter, glm::vec3 punch, float duration, int vibrato = 10,
                    float elasticity = 1);
  /// Shake: the duration is cut into max(1, vibrato) equal steps; at the end of step k (1..n-1)
  /// the offset from the start is strength x fade_k x direction_k, where fade_k is 1 - k / n when
  /// `fadeOut` (else 1) and direction_k is the previous direction turned by 180 degrees plus a
  /// random angle within +-`randomness` degrees in the x-y plane (z: the sign flips, scaled by a
  /// random 0.5..1); the first direction is random. Between points the offset moves linearly, and
  /// the last step returns to offset 0. The random draws come from a generator seeded by the
  /// tween's id, so a shake repeats exactly under the fixed-step clock.
  TweenHandle shake(Object* target, std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                    glm::vec3 strength, float duration, int vibrato = 10, float randomness = 90, bool fadeOut = true);

  /// Jumps every tween of the target to its end (completion callbacks run); the number completed.
  int completeAll(const Object* target);
  /// Stops every tween of the target where it is (no completion callbacks); the number killed.
  int killAll(const Object* target);
  bool isTweening(const Object* target) const;
  int count() const;

  Tween* find(uint64_t id);
  void completeTween(Tween& t);
  void killTween(Tween& t);
  /// Advances every tween by one frame (the engine update does it).
  void advance(float dt, float unscaledDt);

 protected:
  uint32_t engineCalls() const override { return kUpdateCall; }
  void onCreated() override;
  void onDestroyed() override;
  void onUpdate() override;

 private:
  TweenHandle add(Tween t);
  static float punchWave(float linear, int vibrato, float elasticity);
  void step(Tween& t, float dt);
  /// Ends every live tween of the target with `end`; the number ended.
  int endAll(const Object* target, void (TweenRunner::*end)(Tween&));
  std::vector<std::unique_ptr<Tween>> tweens_;
  std::vector<std::unique_ptr<Tween>> spare_;  // ended tweens' storage, reused by later starts
  uint64_t nextId_ = 1;
};

template <class T, class G, class S>
TweenHandle TweenRunner::to(Object* target, G getter, S setter, T endValue, float duration) {
  Tween t;
  t.target = target ? target->id() : ObjectId{};
  t.duration = duration;
  t.apply = [getter = std::move(getter), setter = std::move(setter), from = T{}, endValue,
             fetched = false](float e, float) mutable {
    if (!fetched) {
      from = getter();
      fetched = true;
    }
    setter(from + (endValue - from) * e);
  };
  return add(std::move(t));
}

template <class G, class S>
TweenHandle TweenRunner::toRotation(Object* target, G g, S s, glm::quat end, float duration) {
  Tween t;
  t.target = target ? target->id() : ObjectId{};
  t.duration = duration;
  t.apply = [g = std::move(g), s = std::move(s), from = glm::quat(), end, fetched = false](float e, float) mutable {
    if (!fetched) {
      from = g();
      fetched = true;
    }
    s(glm::slerp(from, end, e));
  };
  return add(std::move(t));
}

template <class G, class S>
TweenHandle TweenRunner::punch(Object* target, G getter, S setter, glm::vec3 amount, float duration, int vibrato,
                               float elasticity) {
  Tween t;
  t.target = target ? target->id() : ObjectId{};
  t.duration = duration;
  t.shaped = true;
  t.ease = Ease::Linear;
  const float el = std::clamp(elasticity, 0.0f, 1.0f);
  const int vib = std::max(1, vibrato);
  t.apply = [getter = std::move(getter), setter = std::move(setter), from = glm::vec3(0), amount, el, vib,
             fetched = false](float, float lin) mutable {
    if (!fetched) {
      from = getter();
      fetched = true;
    }
    if (lin >= 1) {
      setter(from);
      return;
    }
    setter(from + amount * ((1 - lin) * punchWave(lin, vib, el)));
  };
  return add(std::move(t));
}

}  // namespace engine::tween
