// Every knight ability fired by a scripted tap on its action button: the ability sample (the real
// knight among straw foes and villagers, the packaged catalogue) with the HUD's "Action Buttons"
// template over it and all eight slots equipped with the ability. A finger taps the lower-left
// button before the sample's own use would come, and the tap's use lands on the foes (and never
// on the villagers) as the ability's row says; the button turns to its other side, or keeps it
// while a channel runs. And the template's columns move inward as the offset settings say.
#include <string>

#include <gtest/gtest.h>

#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/settings/Settings.h"
#include "game/player/Offset_LeftActionButton_UI.h"
#include "game/player/Offset_RightActionButton_UI.h"
#include "game/player/PlayerAbilActionButton.h"
#include "game/player/PlayerAbilActionButton_Manager.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/player/PlayerCharacter.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "tests/apps/ability_sample_world.h"

namespace hw::test {
namespace {

float health(const Character& c) { return c.character_stats().getCurrent_stat(StatName::health); }
float lost(const Character& c) { return c.character_stats().get_statMaximum(StatName::health) - health(c); }

/// The sample with the action buttons over it, made as a scene's HUD makes them.
struct TappedSample {
  AbilitySampleWorld w;
  PlayerAbilActionButton_Manager* manager = nullptr;

  explicit TappedSample(const std::string& ability) : w(ability) {
    engine::ui::UiSystem& ui = engine::ui::UiSystem::ensure(w.world);
    engine::GameObject* canvasGo = w.world.createObject("HUD");
    canvasGo->addComponent<engine::ui::RectTransform>()->setSizeDelta(
        {static_cast<float>(w.world.screenWidth), static_cast<float>(w.world.screenHeight)});
    canvasGo->addComponent<engine::ui::Canvas>()->sortingOrder = 5;
    ui.refreshCanvases();
    const engine::content::Template* t = engine::content::Template::find("Action Buttons");
    engine::GameObject* buttons = t ? t->instantiate(w.world, canvasGo) : nullptr;
    manager = buttons ? buttons->getComponent<PlayerAbilActionButton_Manager>() : nullptr;
  }
  PlayerAbilBrain* brain() const {
    PlayerCharacter* k = w.sample->knight();
    return k ? dynamic_cast<PlayerAbilBrain*>(k->playerAbilBrain()) : nullptr;
  }
  /// Taps the lower-left button (slot 0) at its centre.
  void tapFirstButton() {
    const glm::vec2 centre{115, 130};
    w.world.input().fingerDown(0, centre);
    w.run(3);
    w.world.input().fingerUp(0, centre);
    w.run(2);
  }
};

// Fault: the icon images were drawn as plain white squares from the HUD's first frame until the
// manager told the buttons their abilities.
TEST(AbilityButtons, AButtonDrawsNoIconBeforeItIsToldItsAbilitiesAndItsIconsAfter) {
  TappedSample s("RapidPunch");
  ASSERT_TRUE(s.manager);
  auto icons = [&](bool wantDrawn, const char* when) {
    for (const auto& h : s.manager->_actionButtons) {
      PlayerAbilActionButton* b = h.get();
      ASSERT_TRUE(b);
      for (engine::ui::Image* img : {b->_abil_thumbnail_front.get(), b->_abil_thumbnail_back.get()}) {
        ASSERT_TRUE(img);
        EXPECT_EQ(img->isActiveAndEnabled(), wantDrawn) << when;
        if (wantDrawn) {
          EXPECT_TRUE(img->sprite()) << when;
        }
      }
    }
  };
  icons(false, "made, not yet told");
  s.w.run(2);
  icons(true, "told its abilities");
}

TEST(AbilityButtons, EachAbilityFiredByATapOnItsButtonLandsAsItsRowSays) {
  enum class Lands { onFoes, protectsTheKnight, nothingToSee };
  struct Row {
    const char* cls;
    Lands lands;
    bool channelled;
  };
  const Row rows[] = {
      {"RapidPunch", Lands::onFoes, false},       {"RhythmOfFury", Lands::onFoes, false},
      {"DenialStomp", Lands::onFoes, false},      {"ColdReproach", Lands::onFoes, false},
      {"PeerPressure", Lands::onFoes, false},     {"GroupStrike", Lands::onFoes, false},
      {"Apathy", Lands::onFoes, false},           {"GoodManners", Lands::onFoes, false},
      {"AnnihilateAllEvil", Lands::onFoes, false}, {"ShieldBlock", Lands::protectsTheKnight, true},
      {"CalmingStar", Lands::nothingToSee, false}, {"FutureHopes", Lands::nothingToSee, false},
      {"PowerLeap", Lands::nothingToSee, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cls);
    TappedSample s(r.cls);
    ASSERT_NE(s.manager, nullptr);
    ASSERT_NE(s.brain(), nullptr);
    s.w.run(4);  // the manager's first frame binds it to the knight's brain and sets the buttons up
    PlayerAbilActionButton* button = s.manager->_actionButtons.empty() ? nullptr : s.manager->_actionButtons[0].get();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->currentAbilityInfo(), nullptr);
    EXPECT_EQ(std::string(button->currentAbilityInfo()->abilType()->name), r.cls);
    ASSERT_EQ(s.brain()->historySize(), 0u);
    s.tapFirstButton();  // frame 9 or so, before the sample's own use at frame 20
    ASSERT_EQ(s.brain()->historySize(), 1u) << "the tap used the ability";
    EXPECT_EQ(s.manager->pressedSounds(), 1);
    EXPECT_EQ(button->isShowingFront(), r.channelled) << "turned over unless channelled";
    CharacterAbility* used = s.brain()->abil_recentInstance();
    if (used) {
      EXPECT_EQ(std::string(used->registeredType()->name), r.cls);
    }
    PlayerCharacter* knight = s.w.sample->knight();
    ASSERT_NE(knight, nullptr);
    if (r.lands == Lands::protectsTheKnight) {
      EXPECT_FALSE(knight
                       ->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Taken, AbilityGist::Physical,
                                                             StatName::health)
                       .empty());
    }
    s.w.run(60);  // a second later
    EXPECT_EQ(s.brain()->historySize(), 1u) << "the sample's own use at frame 20 is refused by the cooldown";
    float foesLost = 0;
    for (Character* foe : s.w.sample->foes()) foesLost += lost(*foe);
    if (r.lands == Lands::onFoes) {
      EXPECT_GT(foesLost, 0.0f);
    }
    for (Character* v : s.w.sample->villagers()) EXPECT_EQ(lost(*v), 0.0f) << "the villagers are spared";
  }
}

// A button binds its press, release and flip clips when it is made: the first tap plays them
// without registering or binding a clip (which would allocate in play), and the poses it leaves
// are those of the clips it plays.
TEST(AbilityButtons, AFirstTapBindsNoClipOnTheButtonsPlayers) {
  TappedSample s("RapidPunch");
  ASSERT_NE(s.manager, nullptr);
  s.w.run(4);
  PlayerAbilActionButton* button = s.manager->_actionButtons.empty() ? nullptr : s.manager->_actionButtons[0].get();
  ASSERT_NE(button, nullptr);
  AnimateEvenWhenPaused* scaling = button->_button_scalingAnim.get();
  AnimateEvenWhenPaused* flipping = button->_button_flippingAnim.get();
  ASSERT_NE(scaling, nullptr);
  ASSERT_NE(flipping, nullptr);
  EXPECT_EQ(scaling->binding().clipCount(), 2) << "pressed and released";
  EXPECT_EQ(flipping->binding().clipCount(), 2) << "to the back and to the front";
  const int scalingBinds = scaling->binding().bindCount(), flippingBinds = flipping->binding().bindCount();
  ASSERT_TRUE(button->isShowingFront());
  s.tapFirstButton();
  ASSERT_FALSE(button->isShowingFront()) << "the tap turned the button over";
  EXPECT_EQ(scaling->binding().clipCount(), 2);
  EXPECT_EQ(flipping->binding().clipCount(), 2);
  EXPECT_EQ(scaling->binding().bindCount(), scalingBinds) << "no clip was bound by the tap";
  EXPECT_EQ(flipping->binding().bindCount(), flippingBinds);
  ASSERT_NE(scaling->clip(), nullptr);
  EXPECT_EQ(scaling->clip()->name, button->_buttonUnpressed_CLIP.name);
  ASSERT_NE(flipping->clip(), nullptr);
  EXPECT_EQ(flipping->clip()->name, button->_buttonFlip_toBack_CLIP.name);
}

TEST(AbilityButtons, TheTemplatesColumnsMoveInwardByTheirOffsetSettings) {
  TappedSample s("RapidPunch");
  ASSERT_NE(s.manager, nullptr);
  s.w.run(4);
  ASSERT_EQ(s.manager->_actionButtons.size(), 4u);
  auto centreX = [&](int i) {
    const auto c = s.manager->_actionButtons[static_cast<size_t>(i)]->gameObject()
                       .getComponent<engine::ui::RectTransform>()
                       ->worldCorners();
    return (c[0].x + c[2].x) / 2;
  };
  const float w = static_cast<float>(s.w.world.screenWidth);
  // At the settings' defaults (0 off a phone) the columns sit at the screen's edges.
  EXPECT_NEAR(centreX(0), 115, 0.5f);
  EXPECT_NEAR(centreX(1), 115, 0.5f);
  EXPECT_NEAR(centreX(2), w - 115, 0.5f);
  EXPECT_NEAR(centreX(3), w - 115, 0.5f);
  ASSERT_NE(Offset_LeftActionButton_UI::instance(), nullptr);
  ASSERT_NE(Offset_RightActionButton_UI::instance(), nullptr);
  struct RestoreOffsets {  // class-wide settings: put back whatever the test's checks do
    float left = Settings::offsetLeft_abilButton_UI(), right = Settings::offsetRight_abilButton_UI();
    ~RestoreOffsets() {
      Settings::offsetLeft_abilButton_UI(left);
      Settings::offsetRight_abilButton_UI(right);
    }
  } restore;
  Settings::offsetLeft_abilButton_UI(0.5f);
  Settings::offsetRight_abilButton_UI(1.0f);
  Offset_LeftActionButton_UI::instance()->Offset();
  Offset_RightActionButton_UI::instance()->Offset();
  s.w.run();
  const float half = 0.5f * ActionButtonColumn_Offsetter::kMaxInward * w, full = ActionButtonColumn_Offsetter::kMaxInward * w;
  EXPECT_NEAR(centreX(0), 115 + half, 0.5f);
  EXPECT_NEAR(centreX(1), 115 + half, 0.5f);
  EXPECT_NEAR(centreX(2), w - 115 - full, 0.5f);
  EXPECT_NEAR(centreX(3), w - 115 - full, 0.5f);
}

}  // namespace
}  // namespace hw::test
