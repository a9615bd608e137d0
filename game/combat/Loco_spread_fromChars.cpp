/*
 * Turns trigger contacts between characters into entries in a locomotion's nearby list, which that
 * locomotion later reads back through transf_of_Loco to find where each neighbour stands.
 */
#include "game/combat/Loco_spread_fromChars.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/combat/Locomotion_NavChar.h"

namespace hw {

void Loco_spread_fromChars::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_myLoco", _myLoco);
  engine::field(v, "_transf_of_Loco", _transf_of_Loco);
}

Locomotion_NavChar* Loco_spread_fromChars::myLoco() const { return _myLoco.get(); }

engine::Transform& Loco_spread_fromChars::transf_of_Loco() const {
  engine::GameObject* g = _transf_of_Loco.get();
  return g ? g->transform() : transform();
}

void Loco_spread_fromChars::onTriggerEnter(engine::physics::Collider& other) {
  Locomotion_NavChar* loco = myLoco();
  // Contacts with solid colliders are ignored; the exit handler applies the same test, so each
  // entry stored here has a matching removal.
  if (!loco || !other.isTrigger) return;
  loco->StoreNearbyBody(other.gameObject().getComponent<Loco_spread_fromChars>());
}

void Loco_spread_fromChars::onTriggerExit(engine::physics::Collider& other) {
  Locomotion_NavChar* loco = myLoco();
  if (!loco || !other.isTrigger) return;
  loco->ForgetNearbyBody(other.gameObject().getComponent<Loco_spread_fromChars>());
}

}  // namespace hw
