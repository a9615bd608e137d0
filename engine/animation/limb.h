// Limb: a part that reaches from where it hangs to a point that moves on its own, such as an arm
// from the shoulder to the hand that holds a weapon. Clips move the hand (a grip point); the limb
// follows in the late phase, after every clip of the frame has been applied, so the arm always
// ends at the hand whatever the clip did to either end.
//
// - The limb's object is a child of the start point (the shoulder); its local -y axis is turned
//   toward `_end` each late phase, by the shortest turn from the start point's own -y axis, so a
//   hanging arm keeps its twist and never flips.
// - `_stretch` (optional): a child whose mesh is `_meshLength` long along y at scale 1 (the
//   primitives are 2) and centred on its origin; it is placed halfway to the end and scaled along
//   y to the distance, x and z keeping their authored scale. Other children keep their own scale
//   and place (a shield strapped to the forearm, a cuff).
// - An end that is gone or closer than 1 mm leaves the last pose as it was. Allocates nothing.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace engine::animation {

class Limb final : public Component {
 public:
  Handle<GameObject> end;      ///< "_end": the point the limb reaches to
  Handle<GameObject> stretch;  ///< "_stretch": the mesh child stretched to the distance [opt]
  float meshLength = 2;        ///< "_meshLength": the stretch child's mesh length along y (metres, > 0)

  void describeFields(FieldVisitor& v) override;

  /// Aims the limb at its end now (the late phase calls it).
  void follow();

 protected:
  uint32_t engineCalls() const override { return kLateUpdateCall; }
  void onLateUpdate() override { follow(); }
};

}  // namespace engine::animation
