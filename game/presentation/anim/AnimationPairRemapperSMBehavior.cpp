/*
 * Remaps this state's playback time for a state it is blending into. On each update the normalized
 * time, plus an optional offset parameter, goes through each pair's piecewise-linear map, and the
 * result is written to the pair's float parameter while a transition to its destination runs.
 * Entering the state re-arms the pairs, which write once per visit unless remapping is continuous.
 */
#include "game/presentation/anim/AnimationPairRemapperSMBehavior.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"

namespace hw {

void AnimationPairRemapperSMBehavior::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_offsetParamNameWhichAffectsMe", _offsetParamNameWhichAffectsMe);
  engine::field(v, "_isContinuousRemap_duringTransition", _isContinuousRemap_duringTransition);
  engine::field(v, "_animPairsRemap", _animPairsRemap);
}

void AnimationPairRemapperSMBehavior::onStateEnter(engine::animation::Animator&, const engine::animation::StateInfo&,
                                                   int) {
  for (AnimPairRemap& r : _animPairsRemap) r._alreadyRemapped = false;
}

void AnimationPairRemapperSMBehavior::onStateUpdate(engine::animation::Animator& animator,
                                                    const engine::animation::StateInfo& state, int layer) {
  float t = state.normalizedTime;
  if (!_offsetParamNameWhichAffectsMe.empty()) t += animator.getFloat(_offsetParamNameWhichAffectsMe.key());
  for (AnimPairRemap& r : _animPairsRemap)
    r.remapTimeIfNameMatches(animator, t, layer, _isContinuousRemap_duringTransition);
}

float AnimationPairRemapperSMBehavior::AnimPairRemap::remapped(float t) {
  // Sorts the points in place by x, so they may be listed in any order.
  std::stable_sort(_remappedPercentages.begin(), _remappedPercentages.end(),
                   [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
  // These are the implied end points, so an empty list returns a t from 0 up to 1 unchanged.
  glm::vec2 lo(0, 0), hi(1, 1);
  for (const glm::vec2& p : _remappedPercentages) {
    if (p.x <= t && p.x >= lo.x)
      lo = p;
    else if (p.x >= t && p.x <= hi.x)
      hi = p;
  }
  // With the single point (0.5, 0.2) and t 0.75, lo is that point, hi is (1, 1), f is 0.5 and the
  // result is 0.6.
  float span = hi.x - lo.x;
  float f = span != 0 ? (t - lo.x) / span : 0.0f;
  // A mapped value of exactly 1 wraps to 0.
  return std::fmod(lo.y + f * (hi.y - lo.y), 1.0f);
}

void AnimationPairRemapperSMBehavior::AnimPairRemap::remapTimeIfNameMatches(engine::animation::Animator& animator,
                                                                            float t, int layer, bool continuous) {
  if (!continuous && _alreadyRemapped) return;
  if (!animator.isInTransitionTo(layer, _destinationStateName)) return;
  // The inner fmod drops whole loops: 2.25 becomes 0.25.
  animator.setFloat(_destinationStateParameter.key(), remapped(std::fmod(t, 1.0f)));
  // Set only after a write, so updates before the transition begins do not use up the single
  // remap.
  _alreadyRemapped = true;
}

}  // namespace hw
