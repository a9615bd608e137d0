// The HUD sample played headless as the window plays it: three nameplates over three monsters,
// apart from each other and each over its monster; the bars show each monster's health; the sky
// dome takes the probes' tint; a scripted tap on the middle nameplate, while the game is paused
// for inspection, opens the monster information panel for that monster.
#include <gtest/gtest.h>

#include <memory>

#include "apps/hearthward/hud_sample.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/combat/hud/Healthbar_UI_2D.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/screens/Char_InfoPanel.h"
#include "game/screens/InfoPanel.h"
#include "tests/apps/hud_sample_world.h"

namespace hw::test {
namespace {

TEST(HudSample, ThreeNameplatesStandApartOverTheirMonstersAndTheTapOpensTheInfoPanel) {
  HudSampleWorld w;
  w.runTo(demo::kHudPauseFrame - 1);
  engine::Camera* cam = w.world.mainCamera();
  ASSERT_TRUE(cam);
  engine::ui::Rect boxes[3];
  for (int i = 0; i < 3; ++i) {
    CharacterNameplate* p = w.plate(i);
    ASSERT_TRUE(p) << "monster " << i << " has a nameplate";
    EXPECT_TRUE(p->gameObject().activeInHierarchy()) << "in view";
    boxes[i] = engine::ui::screenRectOf(*p->transf(), nullptr);
    const glm::vec3 head = cam->worldToScreenPoint(w.sample->monster(i)->nameplatesTransf()->position());
    EXPECT_NEAR(boxes[i].center().x, head.x, 1) << "over its monster";
    EXPECT_NEAR(boxes[i].center().y, head.y, 1);
    EXPECT_EQ(p->_levelTagText->text(), std::to_string(demo::kHudMonsters[i].level));
    EXPECT_FLOAT_EQ(p->_fade_canvGrp->alpha, 1) << "faded in";
  }
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) EXPECT_FALSE(boxes[i].overlaps(boxes[j])) << i << " and " << j;

  // Health bars: 1 / 1.6 of the first monster's bar, 1 / 1.35 of the middle one's, full for the last.
  const float fractions[3] = {1 / 1.6f, 1 / 1.35f, 1};
  for (int i = 0; i < 3; ++i) {
    Healthbar_UI_2D* bar = w.plate(i)->_healthBar_script.get();
    ASSERT_TRUE(bar);
    const float width = bar->_healthContainer->rect().width;
    EXPECT_NEAR(bar->_health_filler->rect().width, fractions[i] * width + 1, 0.5f) << "monster " << i;
  }
  EXPECT_GT(w.plate(1)->_healthBar_script->_absorbDamage_filler->rect().width, 1) << "the brute's shield shows";
  EXPECT_GT(w.plate(2)->_healthBar_script->_absorbedHealing_filler->rect().width, 1);

  // The sky dome's tint follows the probes: neither white nor black.
  engine::MeshRenderer* dome = nullptr;
  for (engine::MeshRenderer* r : w.world.findAll<engine::MeshRenderer>())
    if (r->gameObject().name() == "Sky Dome") dome = r;
  ASSERT_TRUE(dome);
  const glm::vec4 tint = dome->material()->getColor(engine::properties::Tint);
  EXPECT_GT(tint.r, tint.b) << "the warm half of the probes";
  EXPECT_LT(tint.g, 0.9f);

  Char_InfoPanel* panel = nullptr;
  for (Char_InfoPanel* p : w.world.findAll<Char_InfoPanel>(true)) panel = p;
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->isShowing());
  w.runTo(demo::kHudTapUpFrame + 12);
  EXPECT_TRUE(Core::isPaused());
  EXPECT_TRUE(panel->isShowing()) << "the tap opened the panel";
  EXPECT_EQ(panel->currShown_Character(), w.sample->monster(demo::kHudTappedMonster));
  EXPECT_EQ(panel->_Character_NameText->text(), demo::kHudMonsters[demo::kHudTappedMonster].name);
  EXPECT_EQ(panel->pages().size(), 2u);
  EXPECT_EQ(panel->_abilityNameText->text(), "Grave Slam");
  EXPECT_EQ(panel->_abilityDescriptionText->text(), "Pounds the ground in front of it for 42 damage.");
}

}  // namespace
}  // namespace hw::test
