// CharacterSelectionMarker_spin: keeps a ring object at its character's position and turns it to
// face the player camera (yaw only) just before that camera renders. Before its first frame it
// takes its parent as the transform to follow and moves itself to the scene's root.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace hw {

class CharacterSelectionMarker_spin : public engine::Component {
 public:
  engine::Transform* toFollow() const;
  /// Turns the ring toward the camera (yaw only); nothing without a camera or when the camera is
  /// straight above it.
  void Spin_relCamera(engine::Camera* cam);
  void Update_beforePlayerCameraRenders();

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;
  void onDestroyed() override;

 private:
  engine::Handle<engine::GameObject> _toFollow;
  bool _registered = false;
};

}  // namespace hw
