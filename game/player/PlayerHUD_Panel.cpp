/*
 * Binds the health bar to the local knight once, at creation, so the knight has to be awake before
 * this panel is created; nothing here tries again later.
 */
#include "game/player/PlayerHUD_Panel.h"

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "game/combat/hud/Healthbar_UI_2D.h"
#include "game/player/PlayerCharacter.h"

namespace hw {

void PlayerHUD_Panel::onCreated() {
  Healthbar_UI_2D* bar = _healthbar_UI_2D.get();
  // A panel with no bar set has nothing to bind and logs nothing.
  if (!bar) return;
  if (PlayerCharacter* knight = PlayerCharacter::instance())
    bar->Assign_Character(knight);
  else
    engine::log::warning("PlayerHUD_Panel: no knight in the scene; the health bar stays unbound");
}

void PlayerHUD_Panel::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_healthbar_UI_2D", _healthbar_UI_2D);
}

}  // namespace hw
