// PlayerHUD_Panel: the gameplay HUD's panel of the knight's health. When it is created it binds
// its health bar to the knight (PlayerCharacter::instance()); the bar then follows the knight's
// health by itself. No knight at creation: the bar stays unbound (logged).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hw {

class Healthbar_UI_2D;

class PlayerHUD_Panel : public engine::Component {
 public:
  engine::Handle<Healthbar_UI_2D> _healthbar_UI_2D;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
};

}  // namespace hw
