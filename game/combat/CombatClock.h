// Ours: a project helper, not one of the game's given classes.
// CombatClock: where the combat model reads game time and the frame number. It points at a world's
// clock; one per character's combat data, bound when the stat block is bound to its character.
// Unbound, it reads time 0 and frame 0. The world outlives every object in it, and combat data is
// only read by abilities of the same world, so the clock stays valid as long as the data is used.
// It also names its world by the world's table id, through which the combat lists find the world's
// spare storage (checked: null once the world is gone).
#pragma once

#include <cstdint>

#include "engine/core/clock.h"

namespace hw {

class CombatSpares;

class CombatClock {
 public:
  CombatClock() = default;
  explicit CombatClock(const engine::Clock* clock, uint32_t worldTableId = 0)
      : _clock(clock), _worldTableId(worldTableId) {}

  /// `worldTableId`: the table id of the world the clock belongs to (0: none).
  void bind(const engine::Clock* clock, uint32_t worldTableId = 0) {
    _clock = clock;
    _worldTableId = worldTableId;
  }
  bool isBound() const { return _clock != nullptr; }
  /// The spare storage of the clock's world (null unbound, without one, or once the world is gone).
  CombatSpares* spares() const;

  /// Game time in seconds (scaled), as the stored expiries and records use it.
  float now() const { return _clock ? static_cast<float>(_clock->time) : 0.0f; }
  /// Game duration of the running frame.
  float deltaTime() const { return _clock ? _clock->deltaTime : 0.0f; }
  /// The world's frame number (frames begun since start-up).
  int64_t frame() const { return _clock ? _clock->frameCount : 0; }

 private:
  const engine::Clock* _clock = nullptr;
  uint32_t _worldTableId = 0;
};

}  // namespace hw
