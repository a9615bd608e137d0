/*
 * Checks the panel that shows a character's level, name, portrait, stats and ability pages, and
 * the explanation popups that fade on top of it. Most tests use a fixture that builds a small
 * panel by hand, create monsters whose brain lists abilities, step the world, then open the panel
 * and fill it. The stat lines are checked without any panel, and one test instantiates the real
 * template to follow its show and hide clips in a paused game. Which panels exist and which is
 * open outlives a single test, so that shared state is reset around each test that builds a panel.
 */
#include "game/screens/Char_InfoPanel.h"

#include <gtest/gtest.h>

#include "../combat/CombatWorld.h"
#include "engine/content/object_tree.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"
#include "game/screens/CharInfoPanel_ExplanationsManager.h"
#include "game/screens/ExplanationPopupPanel.h"
#include "game/presentation/anim/register_presentation_anim.h"
#include "game/presentation/ui/register_presentation_ui.h"
#include "game/screens/register_screens.h"

namespace hw::test {
namespace {

/// A brain that names two abilities of the test catalogue.
class ListingBrain : public TestBrain {
 public:
  // Raw pointers, not owned: what they point at has to live for as long as the panel shows this
  // character.
  std::vector<const AbilityInfo*> infos;
  std::vector<const AbilityInfo*> abil_infos_copy() override { return infos; }
};

// Opens up the inherited name and portrait fields, which the panel reads when it is filled.
class StatCharacter : public TestCharacter {
 public:
  void setName(const std::string& n) { _inGameName = n; }
  // A character on which this is not called stands for the case without a portrait.
  void setPortrait(const std::string& n) { _portrait.name = n; }
};

// The world owns the objects behind these pointers. The reset in the destructor body runs while
// the world is still alive, because members are destroyed only after that body.
struct InfoPanelTest : ::testing::Test {
  CombatWorld w;
  Char_InfoPanel* panel = nullptr;
  PageScroller* scroller = nullptr;
  // Kept inactive and outside the content object, so it is not counted among the pages there.
  engine::GameObject* pageTemplate = nullptr;

  // Passing false for active lets the caller add components and fill their fields before the
  // object is switched on.
  engine::ui::RectTransform* rect(const std::string& name, engine::GameObject* parent, bool active = true) {
    return w.world.createObject(name, parent, active)->addComponent<engine::ui::RectTransform>();
  }
  engine::ui::Text* text(engine::GameObject* parent) {
    return rect("t", parent)->gameObject().addComponent<engine::ui::Text>();
  }

  // Types are registered before the tree is built. The panel root stays inactive until its texts,
  // scroller and page template are assigned, so the panel never becomes active half wired.
  InfoPanelTest() {
    InfoPanel::ResetForTests();
    engine::ui::registerUiTypes();
    registerScreensTypes();
    auto* canvas = rect("Canvas", nullptr);
    canvas->gameObject().addComponent<engine::ui::Canvas>();
    auto* root = rect("Panel", &canvas->gameObject(), false);
    engine::GameObject* p = &root->gameObject();
    panel = p->addComponent<Char_InfoPanel>();
    panel->_Character_lvlText = text(p);
    panel->_Character_NameText = text(p);
    panel->_portrait_img = rect("Portrait", p)->gameObject().addComponent<engine::ui::Image>();
    panel->_abilityNameText = text(p);
    panel->_abilityDescriptionText = text(p);
    panel->_healthStatText = text(p);
    panel->_armorStatText = text(p);
    panel->_speedStatText = text(p);
    panel->_hasteStatText = text(p);
    // Switched on again a few lines below, once the scroller has its content object; until the
    // root is activated too, it stays inactive in the hierarchy.
    auto* viewport = rect("Pages", p, false);
    auto* content = rect("Content", &viewport->gameObject());
    scroller = viewport->gameObject().addComponent<PageScroller>();
    scroller->_contentObject = content;
    viewport->gameObject().setActive(true);
    panel->_abils_page_scroller = scroller;
    auto* page = rect("Page", nullptr, false);
    // The only child of the page, which is why the icon test can find a page's image as its first
    // child.
    rect("Thumb", &page->gameObject())->gameObject().addComponent<engine::ui::Image>();
    pageTemplate = &page->gameObject();
    panel->_abilityPage_template = pageTemplate;
    p->setActive(true);
    w.run(2);
  }
  ~InfoPanelTest() override { InfoPanel::ResetForTests(); }

  // Builds a character with a listed brain. The first ability is TestStrike and further ones are
  // TestWard, so a count of 2 gives one of each; a count of 0 or a missing catalogue leaves the
  // list empty.
  StatCharacter* monster(const std::string& name, float health, int abilities) {
    // Has to be set before the component is added, since it applies to the next character created.
    TestCharacter::startHealth_forNext = health;
    auto* c = w.world.createObject(name)->addComponent<StatCharacter>();
    c->setName(name);
    auto* brain = c->gameObject().addComponent<ListingBrain>();
    const AbilityManager* cat = AbilityManager::instance();
    for (int i = 0; i < abilities && cat; ++i)
      brain->infos.push_back(cat->getAbilInfo_from_className(i == 0 ? "TestStrike" : "TestWard"));
    c->setBrain(brain);
    return c;
  }
};

TEST(InfoPanelStatLines, HealthRoundsHalvesToEvenAndArmourShowsItsPercentage) {
  CombatWorld w;
  // The inputs go haste then speed, but the expected strings go speed then haste. In the first row
  // 1.05 is the haste and ends up in the last string, while 1.1 is the speed and gives "x1.10".
  struct Row {
    float health, armor, haste, speed;
    const char *h, *a, *s, *ha;
  };
  // 350.5 and 351.5 lie half-way and go to the even neighbours 350 and 352; always rounding up
  // would give 351 for the first. Armour 0.6 rounds to 1 and 0.25 to 0, while the percentage keeps
  // the exact value.
  for (Row r : {Row{350.5f, 0.6f, 1.05f, 1.1f, "350 / 350", "1 (60.0%)", "x1.10", "1 (x1.05)"},
                Row{351.5f, 0.25f, 12, 1, "352 / 352", "0 (25.0%)", "x1.00", "12 (x12.00)"}}) {
    // Created inactive so that the curves are in place before the character starts and derives its
    // stats from them.
    engine::GameObject* go = w.world.createObject("m", nullptr, false);
    TestCharacter* c = go->addComponent<TestCharacter>();
    c->set_statCurves(identityCurves(r.health, r.armor, r.haste, r.speed));
    go->setActive(true);
    w.run(2);
    const Char_InfoPanel::StatLines l = Char_InfoPanel::statLines_for(*c);
    EXPECT_EQ(l.health, r.h);
    EXPECT_EQ(l.armor, r.a);
    EXPECT_EQ(l.speed, r.s);
    EXPECT_EQ(l.haste, r.ha);
  }
}

TEST_F(InfoPanelTest, FillingShowsLevelNameStatsAndOnePagePerAbility) {
  StatCharacter* m = monster("Skeleton", 400, 2);
  w.run(2);
  panel->Open();
  panel->GetAndDisplayInfo_forCharacter(*m);
  EXPECT_TRUE(panel->isShowing());
  EXPECT_EQ(panel->currShown_Character(), m);
  EXPECT_EQ(panel->_Character_lvlText->text(), "1");
  EXPECT_EQ(panel->_Character_NameText->text(), "Skeleton");
  EXPECT_EQ(panel->_healthStatText->text(), "400 / 400");
  ASSERT_EQ(panel->pages().size(), 2u);
  // The panel's own list and the objects under the content are checked separately, as either could
  // go wrong alone.
  EXPECT_EQ(scroller->_contentObject->gameObject().children().size(), 2u);
  EXPECT_FALSE(panel->_abilityNameText->text().empty()) << "the first page's ability is shown";
}

TEST_F(InfoPanelTest, ThePortraitFollowsTheShownCharacterAndIsHiddenForOneWithout) {
  StatCharacter* toad = monster("Toad", 300, 1);
  toad->setPortrait("portraits/toad");
  StatCharacter* plain = monster("Plain", 300, 1);
  w.run(2);
  panel->Open();
  panel->GetAndDisplayInfo_forCharacter(*toad);
  ASSERT_TRUE(panel->_portrait_img->enabled());
  const auto sprite = panel->_portrait_img->sprite();
  ASSERT_TRUE(sprite && sprite->texture);
  // A matching width shows that image data was really loaded, not merely that a texture object
  // exists.
  EXPECT_EQ(sprite->texture->image.width, 96);
  // Filled again without reopening, so the toad's image must not linger for the next character.
  panel->GetAndDisplayInfo_forCharacter(*plain);
  EXPECT_FALSE(panel->_portrait_img->enabled()) << "no flat square for a character without a portrait";
}

TEST_F(InfoPanelTest, APageShowsItsAbilitysIconAndDrawsNoFlatSquareForOneWithout) {
  const AbilityManager* cat = AbilityManager::instance();
  ASSERT_TRUE(cat);
  // Copies are edited, so the shared catalogue entries keep their own thumbnails.
  AbilityInfo withIcon = *cat->getAbilInfo_from_className("TestStrike");
  withIcon.thumbnail.name = "abilities/Apathy";
  AbilityInfo without = *cat->getAbilInfo_from_className("TestWard");
  without.thumbnail.name.clear();
  // Starts with no abilities; the list is then replaced by the two edited copies.
  StatCharacter* m = monster("Two Pages", 100, 0);
  auto* brain = m->gameObject().getComponent<ListingBrain>();
  brain->infos = {&withIcon, &without};
  w.run(2);
  panel->Open();
  panel->GetAndDisplayInfo_forCharacter(*m);
  ASSERT_EQ(panel->pages().size(), 2u);
  auto thumb = [&](size_t i) {
    return panel->pages()[i].page_GO_instance->children().front()->getComponent<engine::ui::Image>();
  };
  ASSERT_TRUE(thumb(0)->enabled());
  ASSERT_TRUE(thumb(0)->sprite() && thumb(0)->sprite()->texture);
  EXPECT_EQ(thumb(0)->sprite()->texture->image.width, 96) << "the icon read from content/images/abilities";
  EXPECT_FALSE(thumb(1)->enabled()) << "an ability without an icon shows no flat square";
}

TEST_F(InfoPanelTest, RefillingForASecondMonsterReplacesThePagesInTheSameStep) {
  StatCharacter* a = monster("A", 100, 2);
  StatCharacter* b = monster("B", 100, 1);
  w.run(2);
  panel->Open();
  panel->GetAndDisplayInfo_forCharacter(*a);
  panel->Open();
  panel->GetAndDisplayInfo_forCharacter(*b);
  // No step runs between the second fill and these checks, so a removal put off to the end of a
  // step would be caught: A's two pages and B's one would make three.
  EXPECT_EQ(panel->pages().size(), 1u);
  EXPECT_EQ(scroller->_contentObject->gameObject().children().size(), 1u) << "old pages left the content at once";
  EXPECT_EQ(panel->_Character_NameText->text(), "B");
}

TEST_F(InfoPanelTest, ACharacterWithoutAbilitiesGetsNoPagesAndEmptyAbilityTexts) {
  StatCharacter* m = monster("Lonely", 100, 0);
  w.run(1);
  panel->Open();
  panel->GetAndDisplayInfo_forCharacter(*m);
  // With an empty list there is no first page to take the ability texts from, and the fill must
  // still complete.
  EXPECT_TRUE(panel->pages().empty());
  EXPECT_EQ(panel->_abilityNameText->text(), "");
  EXPECT_EQ(panel->_abilityDescriptionText->text(), "");
}

TEST_F(InfoPanelTest, OpeningClosesTheOthersAndClosingTwiceRaisesWillCloseOnce) {
  // A plain InfoPanel, so closing the others is shown to work across panel types and not just
  // between character panels.
  auto* other = rect("Other", nullptr)->gameObject().addComponent<InfoPanel>();
  w.run(2);
  other->Open();
  EXPECT_TRUE(other->isShowing());
  int willClose = 0;
  panel->_OnWillClose.add(engine::Delegate<void()>::lambda(nullptr, [&willClose] { ++willClose; }));
  panel->Open();
  EXPECT_FALSE(other->isShowing());
  panel->Close();
  // The panel is already closed here, so this call must return without raising the event again.
  panel->Close();
  EXPECT_EQ(willClose, 1);
  EXPECT_FALSE(panel->gameObject().activeSelf()) << "without a hide clip the panel hides at once";
}

TEST(InfoPanelTemplate, ThePanelSlidesInWithItsShowClipAndIsPutAwayAfterItsHideClipAlsoWhilePaused) {
  CombatWorld w;
  // This test does not use the fixture, so it clears the shared panel state itself, here and at
  // its end.
  InfoPanel::ResetForTests();
  engine::ui::registerUiTypes();
  registerPresentationUiTypes();
  registerPresentationAnimTypes();
  registerScreensTypes();
  const engine::content::Template* t = engine::content::Template::find("Monster Info Panel");
  ASSERT_TRUE(t);
  engine::GameObject* canvas = w.world.createObject("Canvas");
  canvas->addComponent<engine::ui::RectTransform>();
  canvas->addComponent<engine::ui::Canvas>();
  engine::GameObject* holder = t->instantiate(w.world, canvas);
  ASSERT_TRUE(holder);
  Char_InfoPanel* panel = holder->getComponentInChildren<Char_InfoPanel>(true);
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->gameObject().activeSelf()) << "put away until opened";
  ASSERT_TRUE(panel->_closeEntirePanel_Button && panel->_abils_page_scroller && panel->_hasteStatText);
  EXPECT_TRUE(panel->_portrait_img) << "the title holds the portrait";
  w.run(1);
  // With the game paused, the clips can only advance if they run on time that the pause does not
  // stop.
  Core::PauseGame(true);
  engine::Transform& tf = panel->transform();
  panel->Open();
  EXPECT_TRUE(panel->gameObject().activeSelf());
  // Read straight after Open with no step in between: the first frame's pose has to be applied by
  // Open itself, or the panel would flash at full size.
  EXPECT_NEAR(tf.localScale().x, 0.85f, 1e-4f) << "the show clip starts from its first frame";
  EXPECT_NEAR(tf.localPosition().x, 48.0f, 1e-3f);
  w.driver.runFor(0.4);
  EXPECT_NEAR(tf.localScale().x, 1.0f, 1e-4f) << "in place at the clip's end";
  EXPECT_NEAR(tf.localPosition().x, 0.0f, 1e-3f);
  panel->Close();
  // Close only starts the hide clip. Deactivating the object at once would cut the clip off, so
  // that waits for the clip's end.
  EXPECT_TRUE(panel->gameObject().activeSelf()) << "the hide clip plays first";
  w.driver.runFor(0.3);
  EXPECT_FALSE(panel->gameObject().activeSelf());
  EXPECT_FALSE(panel->isShowing());
  panel->Open();
  EXPECT_TRUE(panel->gameObject().activeSelf()) << "opening again shows the panel again";
  // The pause is set through a static call, so it is lifted here instead of being left on for the
  // next test.
  Core::PauseGame(false);
  InfoPanel::ResetForTests();
}

TEST_F(InfoPanelTest, PanelsOfAnUnloadedSceneAreSkipped) {
  auto* other = rect("Other", nullptr)->gameObject().addComponent<InfoPanel>();
  w.run(2);
  // The panel is gone while the shared state may still know of it, and the next Open goes through
  // the other panels to close them.
  w.world.destroyImmediate(&other->gameObject());
  panel->Open();  // must not touch the dead panel
  EXPECT_TRUE(panel->isShowing());
}

TEST_F(InfoPanelTest, ClosingThePanelHidesEveryPopupAtOnce) {
  auto* popupRt = rect("Popup", &panel->gameObject(), false);
  // The popup gets its canvas group while inactive, so it has one by the time it starts and hides
  // itself.
  auto* popup = popupRt->gameObject().addComponent<ExplanationPopupPanel>();
  popup->_fadableGrp = popupRt->gameObject().addComponent<engine::ui::CanvasGroup>();
  popupRt->gameObject().setActive(true);
  auto* coordinator = panel->gameObject().addComponent<CharInfoPanel_ExplanationsManager>();
  coordinator->_infoPanel = panel;
  coordinator->_fadablePanels.emplace_back(popup);
  w.run(2);
  EXPECT_FLOAT_EQ(popup->alpha(), 0) << "starts hidden";
  panel->Open();
  coordinator->ShowPanel_HideOthers(popup, 0.15f, 0.15f);
  // Twelve steps are enough to finish the 0.15 second fade.
  w.run(12);
  EXPECT_FLOAT_EQ(popup->alpha(), 1);
  panel->Close();
  // No step has run since Close, so the popup was hidden directly and not by a fade.
  EXPECT_FLOAT_EQ(popup->alpha(), 0);
}

TEST(ExplanationPopup, AFadeOutDeactivatesAtItsEndAndAZeroFadeLeavesItActive) {
  test::GameWorld w;
  engine::GameObject* go = w.world.createObject("popup", nullptr, false);
  auto* popup = go->addComponent<ExplanationPopupPanel>();
  popup->_fadableGrp = go->addComponent<engine::ui::CanvasGroup>();
  // Overrides the default start, so that the fade out has something to fade from.
  popup->_startAsHidden = false;
  go->setActive(true);
  EXPECT_FLOAT_EQ(popup->alpha(), 1);
  popup->FadeOut_ifNeeded(0.15f);
  // Five steps stop part-way through the fade: still partly visible and still active. The six
  // further steps below carry it past its end, where the object is switched off.
  w.run(5);
  EXPECT_GT(popup->alpha(), 0);
  EXPECT_TRUE(go->activeSelf());
  w.run(6);
  EXPECT_FALSE(go->activeSelf());
  // A fade in has to reactivate the object that the finished fade out switched off, even with a
  // duration of zero.
  popup->FadeIn_ifNeeded(0);
  EXPECT_TRUE(go->activeSelf());
  // A zero duration sets the alpha at once and skips the deactivation that ends a timed fade.
  popup->FadeOut_ifNeeded(0);
  EXPECT_FLOAT_EQ(popup->alpha(), 0);
  EXPECT_TRUE(go->activeSelf());
}

}  // namespace
}  // namespace hw::test
