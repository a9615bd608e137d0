// A combat world with the pieces the fight HUD tests build: UI rectangles and images, a health
// bar over three fillers, and a nameplate template.
#pragma once

#include <string>

#include "../CombatWorld.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/text.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/combat/hud/Healthbar_UI_2D.h"
#include "game/combat/hud/register_combat_hud.h"

namespace hw::test {

/// A test character whose kind a test sets (the knight's kind keeps its ring).
class HudCharacter : public TestCharacter {
 public:
  void setKind(CombatantKind k) { _combatantKind = k; }
  void setPortrait(std::string name) { _portrait.name = std::move(name); }
};

struct HudWorld : CombatWorld {
  HudWorld() {
    engine::ui::registerUiTypes();
    registerCombatHudTypes();
    camera->gameObject().tag = "MainCamera";  // the player camera the HUD projects through
  }
  HudCharacter* hudCharacter(const std::string& name, float health = 100, glm::vec3 at = glm::vec3(0)) {
    TestCharacter::startHealth_forNext = health;
    engine::GameObject* go = world.createObject(name);
    go->transform().setPosition(at);
    return go->addComponent<HudCharacter>();
  }

  engine::ui::RectTransform* rect(const std::string& name, engine::GameObject* parent, glm::vec2 aMin, glm::vec2 aMax,
                                  glm::vec2 offMin, glm::vec2 offMax, bool active = true) {
    auto* rt = world.createObject(name, parent, active)->addComponent<engine::ui::RectTransform>();
    rt->setAnchors(aMin, aMax);
    rt->setOffsetMin(offMin);
    rt->setOffsetMax(offMax);
    return rt;
  }
  engine::ui::Image* image(engine::ui::RectTransform* rt) { return rt->gameObject().addComponent<engine::ui::Image>(); }

  /// A health bar `width` wide: the health filler stretched over it, the two absorb fillers
  /// anchored at the health filler's right end (healing grows left, damage grows right).
  Healthbar_UI_2D* healthBar(engine::GameObject* parent, float width) {
    auto* container = rect("Bar", parent, {0, 0}, {0, 0}, {0, 0}, {width, 10}, false);
    auto* health = rect("Health", &container->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    image(health);
    auto* heal = rect("Healing", &health->gameObject(), {1, 0}, {1, 1}, {0, 0}, {0, 0});
    image(heal);
    auto* dmg = rect("Damage", &health->gameObject(), {1, 0}, {1, 1}, {0, 0}, {0, 0});
    image(dmg);
    auto* bar = container->gameObject().addComponent<Healthbar_UI_2D>();
    bar->_healthContainer = container;
    bar->_health_filler = health;
    bar->_absorbedHealing_filler = heal;
    bar->_absorbDamage_filler = dmg;
    container->gameObject().setActive(true);
    return bar;
  }

  /// An inactive nameplate object: slot and icon groups, a button, decoration, icon, progress
  /// ring, a level text and a health bar.
  engine::GameObject* nameplateTemplate() {
    auto* root = rect("Nameplate", nullptr, {0, 0}, {0, 0}, {0, 0}, {50, 50}, false);
    engine::GameObject* go = &root->gameObject();
    auto* plate = go->addComponent<CharacterNameplate>();
    plate->_transf = root;
    plate->_fade_canvGrp = go->addComponent<engine::ui::CanvasGroup>();
    auto* iconRt = rect("Icon", go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    plate->_abilityIconGrp = iconRt->gameObject().addComponent<engine::ui::CanvasGroup>();
    plate->_ability_icon = image(iconRt);
    plate->_portrait_img = image(rect("Portrait", go, {0, 0}, {1, 1}, {0, 0}, {0, 0}));
    auto* ring = rect("Ring", go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    plate->_progress_icon = image(ring);
    auto* decor = rect("Decor", go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    plate->_beveledEye_decor = image(decor);
    auto* button = rect("Button", go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    image(button);
    plate->_button = button->gameObject().addComponent<engine::ui::Button>();
    auto* level = rect("Level", go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    plate->_levelTagText = level->gameObject().addComponent<engine::ui::Text>();
    plate->_healthBar_script = healthBar(go, 50);
    return go;
  }
};

}  // namespace hw::test
