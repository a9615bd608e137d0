/*
 * Shake() picks the strength, start time and first target point, and the per-frame update then
 * walks the object's local position from target to target until the duration is over. The two meet
 * only in the stored fields, so a new Shake() during a running one restarts the clock and
 * continues from the current position.
 */
#include "game/player/PlayerCamera_Shaker.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/settings/Settings.h"

namespace hw {

engine::Handle<PlayerCamera_Shaker> PlayerCamera_Shaker::_instance;

namespace {

struct ShakeRow {
  float duration, range, speed;
};

// little, medium, large
constexpr ShakeRow kRows[3] = {{0.33f, 0.04f, 3.0f}, {0.37f, 0.07f, 5.0f}, {0.40f, 0.12f, 14.0f}};

}  // namespace

void PlayerCamera_Shaker::Awake_callback() { _isTheInstance = Extensions::TrySet_SingletonInstance(this, _instance); }

glm::vec3 PlayerCamera_Shaker::turnAboutViewAxis(glm::vec3 v, float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)) * v;
}

void PlayerCamera_Shaker::Shake(Amount str) {
  if (!Settings::isCameraShake()) return;
  // Amounts count from 1 and rows from 0, so large (3) reads row 2.
  const int32_t ix = static_cast<int32_t>(str) - 1;
  if (ix >= 0 && ix < 3) {
    _shakeDur = kRows[ix].duration;
    _shakeRange = kRows[ix].range;
    _shakeSpeed = kRows[ix].speed;
  }
  _shakeStartTime = world().clock().time;
  _canShake = true;
  const float degrees = static_cast<float>(engine::Random::shared().range(0, 360));
  _destin = turnAboutViewAxis(glm::vec3(0, 1, 0), degrees) * _shakeRange;
}

void PlayerCamera_Shaker::Update_callback() {
  if (!_isTheInstance || !_canShake) return;
  engine::Transform& tr = gameObject().transform();
  const double elapsed = world().clock().time - _shakeStartTime;
  // A duration of zero counts as already finished, which also avoids dividing by it.
  const float t = _shakeDur > 0 ? std::clamp(static_cast<float>(elapsed / _shakeDur), 0.0f, 1.0f) : 1.0f;
  glm::vec3 local = tr.localPosition();
  if (t > 0.8f) {
    _destin = glm::vec3(0.0f);
  } else if (glm::distance(local, _destin) <= 0.01f) {
    // Turning the old target keeps its length, so the new one lies on the same circle.
    _destin = turnAboutViewAxis(_destin, static_cast<float>(engine::Random::shared().range(160, 200)));
  }
  const float maxStep = _shakeSpeed * static_cast<float>(world().clock().deltaTime);
  const glm::vec3 toGo = _destin - local;
  const float len = glm::length(toGo);
  // A step never passes the target, and the tiny-length test keeps the division away from zero.
  local = (len <= maxStep || len < 1e-9f) ? _destin : local + toGo * (maxStep / len);
  if (t >= 1.0f) {
    // Ends exactly at rest even if the last steps were too short to get there.
    local = glm::vec3(0.0f);
    _canShake = false;
  }
  tr.setLocalPosition(local);
}

}  // namespace hw
