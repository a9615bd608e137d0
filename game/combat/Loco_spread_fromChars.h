// Loco_spread_fromChars: the trigger body on a character that tells its locomotion which bodies
// are near. When another trigger volume starts touching one of its object's colliders, the other
// object's Loco_spread_fromChars (an empty entry when it has none) is stored in the locomotion's
// nearby list; when it stops touching, that entry is forgotten. Trigger events need a rigid body
// on one side (the character's kinematic body serves).
#pragma once

#include "engine/core/object.h"
#include "engine/physics/trigger_listener.h"

#include "engine/core/component.h"

namespace engine {
class Transform;
}

namespace hw {

class Locomotion_NavChar;

class Loco_spread_fromChars final : public engine::Component, public engine::physics::TriggerListener {
 public:
  Locomotion_NavChar* myLoco() const;
  /// The transform standing for this body (its own object's when none is set).
  engine::Transform& transf_of_Loco() const;

  void onTriggerEnter(engine::physics::Collider& other) override;
  void onTriggerExit(engine::physics::Collider& other) override;

  void describeFields(engine::FieldVisitor& v) override;

  // Editor data
  engine::Handle<Locomotion_NavChar> _myLoco;
  engine::Handle<engine::GameObject> _transf_of_Loco;
};

}  // namespace hw
