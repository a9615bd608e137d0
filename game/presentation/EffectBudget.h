// EffectBudget: at most `cap` live instances of the effects it is given, for effects shown over a
// crowd (a toad's growl shows a glow above every monster in its range: in a crowd of thousands the
// glows of overlapping growls have no bound of their own). Past the cap, a new instance takes the
// place of the oldest one given: that one goes at once (its object destroyed, its storage serving
// the next effects). Instances of such an effect live alike, so they go in the order they came;
// one that went early (with the character it was shown above) keeps its place in the order until
// it is the oldest, so the live count can be below the cap when the oldest one goes.
// Effects are looks only: no rule reads them, so the cap changes what is seen, never a fight.
//
// The room for the cap is made by setCap (outside play: with the fight zone's room); admit
// allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace hw {

class EffectBudget {
 public:
  EffectBudget() = default;
  explicit EffectBudget(std::size_t cap) { setCap(cap); }

  /// Keeps at most `cap` from now on (when lowered, the oldest held past it are let go: they live
  /// out their time); 0: no bound, nothing held.
  void setCap(std::size_t cap);
  std::size_t cap() const { return _ring.size(); }

  /// Counts `fresh` in. When `cap` instances are held, the oldest one held goes first (it is
  /// destroyed, if still alive).
  void admit(engine::GameObject& fresh);

  /// Instances held (including any that went on their own and are not yet the oldest).
  std::size_t held() const { return _count; }
  /// Instances held that are still alive (a walk over them: for tests and reports).
  std::size_t alive() const;
  /// Instances admitted that were made to go early.
  std::size_t replaced() const { return _replaced; }

 private:
  void pop();
  std::vector<engine::Handle<engine::GameObject>> _ring;  // cap long; _count held from _head on
  std::size_t _head = 0;
  std::size_t _count = 0;
  std::size_t _replaced = 0;
};

}  // namespace hw
