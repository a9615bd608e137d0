// PlayerCamera_Follow: keeps the gameplay camera's rig at a fixed offset from the knight. It sits
// on the rig object (the camera, with its shaker, is a child of it), takes the offset between the
// rig and the followed object when its first late phase runs, and then closes the distance to
// followed position + offset by the share 1 - exp(-_sharpness x frame time) each late phase (Core's
// late group, after the knight moved), so the view trails a walking knight slightly and settles
// when it stops. The rig's rotation is left as authored.
//
// Rules:
// - Game time: a paused game freezes the rig with the knight.
// - No followed object (none set, or destroyed): the rig stays where it is.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "game/foundation/FastFunc.h"
#include "game/foundation/Monobehoover.h"

namespace engine {
class GameObject;
}

namespace hw {

class PlayerCamera_Follow : public Monobehoover {
 public:
  /// Follows `followed` from now on; the offset is taken again at the next late phase.
  void follow(engine::GameObject* followed);
  bool hasOffset() const { return _hasOffset; }
  glm::vec3 offset() const { return _offset; }

  void describeFields(engine::FieldVisitor& v) override;

  engine::Handle<engine::GameObject> _followed;
  /// Per second; 6 closes 95% of a gap in half a second.
  float _sharpness = 6;

 protected:
  void Awake_callback() override;
  void OnDestroy_callback() override;

 private:
  void OnLateUpdate_byCore();

  glm::vec3 _offset{0.0f};
  bool _hasOffset = false;
  Callback0 _lateCallback;
};

}  // namespace hw
