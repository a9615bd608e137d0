// PlayerCamera_Shaker: shakes the gameplay camera for a fraction of a second. It sits in the
// camera's object hierarchy; its object's local position is the shake offset, which travels toward
// a point on a small circle in the local x-y plane, bounces to roughly the opposite side each time
// it gets there, and returns to rest over the last fifth of the shake.
//
// Rules:
// - One live shaker (instance()); a second one destroys itself when created.
// - Shake() does nothing while the player's camera-shake setting is off.
// - Timing is on the game clock, so a shake stalls while the game is paused.
// - Directions are whole degrees drawn from the shared random source (seeded in tests).
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class PlayerCamera_Shaker : public Monobehoover {
 public:
  enum class Amount : int32_t { none = 0, little = 1, medium = 2, large = 3 };

  /// The live shaker, or null.
  static PlayerCamera_Shaker* instance() { return _instance.get(); }

  /// Starts (or restarts) a shake of the amount's duration, range and speed; any other amount
  /// keeps the current ones (0.5 s, 0.2 m, 0.8 m/s until a first listed amount is used).
  void Shake(Amount str);

  bool canShake() const { return _canShake; }
  float shakeDur() const { return _shakeDur; }
  float shakeRange() const { return _shakeRange; }
  float shakeSpeed() const { return _shakeSpeed; }
  glm::vec3 destin() const { return _destin; }

 protected:
  void Awake_callback() override;
  void Update_callback() override;

 private:
  static glm::vec3 turnAboutViewAxis(glm::vec3 v, float degrees);

  static engine::Handle<PlayerCamera_Shaker> _instance;

  float _shakeDur = 0.5f;    ///< seconds
  float _shakeRange = 0.2f;  ///< metres
  float _shakeSpeed = 0.8f;  ///< metres per second
  bool _canShake = false;
  double _shakeStartTime = 0;  ///< game clock
  glm::vec3 _destin{0.0f};
  bool _isTheInstance = false;
};

}  // namespace hw
