#include "game/foundation/debug/Tmp_componentReferenceCheck.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace hw {

void Tmp_componentReferenceCheck::onCreated() {
  // A component reads as "<object name> (<class>)"; an empty reference as nothing.
  std::string ref;
  if (engine::Component* c = toCheck.get()) ref = std::string(c->gameObject().name()) + " (" + c->typeName() + ")";
  engine::log::info("Tmp_componentReferenceCheck on gameObject " + std::string(gameObject().name()) +
                    " says:  toCheck " + ref);
}

}  // namespace hw
