#include "apps/hearthward/kinds_sample.h"

#include <string>

#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/foundation/Monobehoover.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/kinds/MonsterKindBrains.h"

namespace hw::demo {

namespace {

using namespace engine;

/// Every 2.5 s the next monster plays the use animation of the next ability of its rules.
class KindsSampleDirector : public Monobehoover {
 public:
  std::vector<Handle<GameObject>> monsters;
  int frame = 0, next = 0;

 protected:
  void Update_callback() override {
    if (++frame % 150 != 60 || monsters.empty()) return;
    GameObject* go = monsters[static_cast<size_t>(next) % monsters.size()].get();
    ++next;
    auto* m = go ? go->getComponent<MonsterCharacter>() : nullptr;
    auto* brain = m ? dynamic_cast<MonsterKindBrain*>(m->abilityBrain()) : nullptr;
    if (!brain) return;
    if (brain->rules().empty()) brain->OnMatrixBrain_Init();
    const auto& rules = brain->rules();
    if (rules.empty()) return;
    const std::string cls(rules[static_cast<size_t>(next / 7) % rules.size()].abilityClass);
    brain->Launch_UseAbility_Anim(TypeRegistry::instance().findByName(cls));
  }
};

void buildNameplateArea(World& w) {
  GameObject* canvasGo = w.createObject("Nameplates Canvas");
  canvasGo->addComponent<ui::RectTransform>();
  canvasGo->addComponent<ui::Canvas>()->sortingOrder = 4;
  ui::UiSystem::ensure(w).refreshCanvases();
  auto* area = w.createObject("Nameplate Area", canvasGo)->addComponent<ui::RectTransform>();
  area->setAnchors({0, 0}, {1, 1});
  area->setOffsetMin({0, 0});
  area->setOffsetMax({0, 0});
  GameObject* managerGo = w.createObject("Floating Nameplates", nullptr, false);
  auto* manager = managerGo->addComponent<FloatingNameplates_Manager>();
  const content::Template* t = content::Template::find("Monster Nameplate");
  GameObject* plate = t ? t->instantiate(w) : nullptr;
  if (plate) plate->setActive(false);
  manager->_monsterNameplatePrefab = plate;
  manager->_area = area;
  managerGo->setActive(true);
}

}  // namespace

void registerKindsSampleTypes() {
  auto& r = TypeRegistry::instance();
  r.add<KindsSampleDirector, Monobehoover>("KindsSampleDirector");
}

KindsSample::KindsSample(World& world) {
  registerKindsSampleTypes();
  if (const content::Template* dome = content::Template::find("Sky Dome")) dome->instantiate(world);
  buildNameplateArea(world);
  FloatingNameplates_Manager* manager = FloatingNameplates_Manager::instance();
  for (int i = 0; i < 7; ++i) {
    const content::Template* t = content::Template::find(kKindTemplates[i]);
    GameObject* go = t ? t->instantiate(world) : nullptr;
    if (!go) {
      log::error(std::string("kinds sample: the template \"") + kKindTemplates[i] + "\" could not be built");
      monsters_.emplace_back();
      continue;
    }
    // A row across the view, facing the camera, staggered; the gap in the middle leaves the scene's
    // knight standing between the melee kinds and the others, for scale.
    const float x = i < 3 ? -7.0f + 2.2f * static_cast<float>(i) : 2.2f * static_cast<float>(i - 2);
    go->transform().setPosition({x, 0.0f, (i % 2) ? 0.6f : -0.6f});
    go->transform().setRotation(lookRotation(glm::vec3(0, 0, -1)));
    auto* m = go->getComponent<MonsterChar_with_ui_ChargeSlot>();
    if (m) {
      m->set_Level_1based(1 + i % 5);
      if (CharacterNameplate* plate = manager ? manager->CreateNameplate_forChar(*m) : nullptr) m->assignNameplate(plate);
    }
    monsters_.emplace_back(go);
  }
  GameObject* directorGo = world.createObject("Kinds Sample", nullptr, false);
  directorGo->addComponent<KindsSampleDirector>()->monsters = monsters_;
  directorGo->setActive(true);
}

}  // namespace hw::demo
