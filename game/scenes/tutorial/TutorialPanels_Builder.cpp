/*
 * Holds the tutorial's texts and builds the canvas, cards and pointers that show them, storing
 * each result in a field of the manager. The helpers panel and pointer make one inactive object
 * tree apiece and return its animation component, through which the manager can reach the object.
 * build runs in a fixed order: canvas first, then the common parent, the clips, the cards, the
 * revert components that need finished cards, and last the pointers.
 */
#include "game/scenes/tutorial/TutorialPanels_Builder.h"

#include "engine/animation/animation_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/RevertTransform.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/flow/UiBuild.h"

namespace hw::tutorial_panels {

// A const at namespace scope is normally private to its source file. The extern declarations in
// the included header give these texts external linkage, so each one must stay declared there for
// other files to link against it.
const PanelText kWelcome{"Welcome, knight!", "Tap anywhere to begin."};
const PanelText kTask{"Your task", "Lead the villagers safely to the village at the end of the road."};
const PanelText kMoveVillagers{"Move the villagers", "Hold a finger near the villagers: they walk there. Bring one onto each glowing spot."};
const PanelText kMoveKnight{"Move the knight", "Hold a finger on the ground: the knight walks there. Head up the road."};
const PanelText kLeftSafeZone{"Out of the safe meadow", "Monsters lie ahead. Your knight fights by himself when they come near."};
const PanelText kMoreGold{"Kills pay gold", "Every monster you defeat drops coins. Defeat them all!"};
// Directions have to agree across the texts: a left swipe leads to the abilities, while kSwipeBack
// and kSwipeToCrafting ask for a right swipe. If the page order changes, all three need changing.
const PanelText kSwipeToAbilities{"Your abilities", "Pull the pause tab out, then swipe left with two fingers."};
const PanelText kEquipAbility{"Equip an ability", "Tap a card to put its ability on one of your buttons."};
const PanelText kReadAbilityInfo{"Read about it", "Each card tells what its ability does. Take a look!"};
const PanelText kSwipeBack{"Back to the road", "Swipe right with two fingers to return to the fight."};
const PanelText kVillagersCircle{"Watch the circle", "The circle on the screen shows where your villagers are."};
const PanelText kPauseAndInspect{"Know your foe", "Pull the pause tab out, then tap the monster's nameplate."};
const PanelText kSwipeToCrafting{"Gems for you!", "Pause, then swipe right with two fingers to the crafting page."};
const PanelText kCraftWelcome{"The crafting table", "Gems you find become new ability tokens here."};
const PanelText kCraftToken{"Craft a token", "Drag gems onto the table until a recipe shows, then press Craft."};
const PanelText kStackSplitting{"Stacks of gems", "Tap a stack to take a single gem, or drag it to take them all."};
const PanelText kCraftedToken{"Well done!", "A new ability is yours. Swipe on to see the shop."};
const PanelText kTutorialComplete{"You are ready!", "Now lead the villagers home. Good luck!"};

namespace {

using engine::Color;
using engine::GameObject;
using engine::ui::RectTransform;
using ClipPtr = engine::animation::AnimationClipPtr;

constexpr int kSortingOrder = 10;  // over the HUD (5), the nameplates (6), the panels (8) and the end panels (9)
const Color kCard(0.07f, 0.08f, 0.12f, 0.92f), kGold(1, 0.85f, 0.4f, 1), kLine(1, 0.96f, 0.88f, 1);

ClipPtr clip(const char* name) { return engine::animation::AnimationClips::load(name); }

/// A card at `anchor` (viewport share) with a title and a line; off until shown.
AnimateEvenWhenPaused* panel(engine::World& w, GameObject* parent, const char* name, const PanelText& t,
                             glm::vec2 anchor, glm::vec2 size = {560, 150}) {
  RectTransform* rt = ui_build::rect(w, name, parent, anchor, {0, 0}, size);
  GameObject& go = rt->gameObject();
  // The group lets touches through the whole card, and it is also the component that revertOf
  // later looks up on this same object.
  go.addComponent<engine::ui::CanvasGroup>()->blocksRaycasts = false;
  ui_build::image(go, kCard, false)->setSprite(engine::ui::loadSprite("hud_panel"));
  // The text boxes follow the card's size. The default 560 x 150 card gives a title box of 520 x
  // 40 and a line box of 510 x 80; a 640 wide card gives 600 and 590. A card 70 high or less would
  // leave the line no height.
  ui_build::text(w, "Title", &go, {0.5f, 1}, {0, -32}, {size.x - 40, 40}, 30, kGold, t.title);
  engine::ui::Text* line = ui_build::text(w, "Line", &go, {0.5f, 0.5f}, {0, -16}, {size.x - 50, size.y - 70}, 22, kLine, t.line);
  // Wrapping breaks a long text at the box width, so it can run over several rows instead of past
  // the card's sides.
  line->horizontalOverflow = engine::ui::HorizontalWrap::Wrap;
  // The animation component is added without a clip; which one plays is up to the code that shows
  // the card.
  auto* anim = go.addComponent<AnimateEvenWhenPaused>();
  go.setActive(false);
  return anim;
}

/// A pointer: the root is placed by the tutorial, its child "Finger" is what the clips move.
AnimateEvenWhenPaused* pointer(engine::World& w, GameObject* parent, const char* name, bool twoFingers) {
  RectTransform* rt = ui_build::rect(w, name, parent, {0.5f, 0.5f}, {0, 0}, {90, 90});
  GameObject& go = rt->gameObject();
  RectTransform* finger = ui_build::rect(w, "Finger", &go, {0.5f, 0.5f}, {0, 0}, {90, 90});
  // The group sits on the moving child and not on the root, so looking for a CanvasGroup on a
  // pointer's root finds none.
  finger->gameObject().addComponent<engine::ui::CanvasGroup>()->blocksRaycasts = false;
  const float gap = twoFingers ? 34.0f : 0.0f;
  for (int i = 0; i < (twoFingers ? 2 : 1); ++i) {
    // Two fingers stand at -34 and 34, so their centres are 68 apart; with rings 64 wide that
    // leaves a space of 4 between them. A single finger stands at 0.
    const float x = twoFingers ? (i == 0 ? -gap : gap) : 0.0f;
    RectTransform* ring = ui_build::rect(w, "Ring", &finger->gameObject(), {0.5f, 0.5f}, {x, 0}, {64, 64});
    ui_build::image(ring->gameObject(), Color(1, 1, 1, 0.95f), false)->setSprite(engine::ui::loadSprite("hud_ring"));
    // The tip uses the same x as its ring, which keeps the two concentric.
    RectTransform* dot = ui_build::rect(w, "Tip", &finger->gameObject(), {0.5f, 0.5f}, {x, 0}, {26, 26});
    // These are kGold's colour values with an alpha of 0.95, written out here, so a change to
    // kGold does not reach the tips.
    ui_build::image(dot->gameObject(), Color(1, 0.85f, 0.4f, 0.95f), false)->setSprite(engine::ui::loadSprite("hud_badge"));
  }
  auto* anim = go.addComponent<AnimateEvenWhenPaused>();
  go.setActive(false);
  return anim;
}

// Expects a card from panel, whose root carries the CanvasGroup handed over here. The argument
// must not be null, and each call adds another component, so call it once per card.
RevertTransform* revertOf(AnimateEvenWhenPaused* anim) {
  GameObject& go = anim->gameObject();
  auto* r = go.addComponent<RevertTransform>();
  r->_revertAlpha_ifNotNull = engine::Handle<engine::ui::CanvasGroup>(go.getComponent<engine::ui::CanvasGroup>());
  return r;
}

}  // namespace

// Each call creates a new canvas and overwrites the manager's fields without looking for an
// earlier set, so it is meant to run once per manager.
void build(engine::World& w, BasicTutorialManager& m) {
  engine::ui::UiSystem& ui = engine::ui::UiSystem::ensure(w);
  GameObject* canvas = w.createObject("Tutorial Canvas");
  // The root rectangle starts at the screen's size in pixels, while the scaler below sets the 1280
  // x 720 units in which the cards' sizes and offsets are given.
  canvas->addComponent<RectTransform>()->setSizeDelta(
      {static_cast<float>(w.screenWidth), static_cast<float>(w.screenHeight)});
  canvas->addComponent<engine::ui::Canvas>()->sortingOrder = kSortingOrder;
  canvas->addComponent<engine::ui::CanvasScaler>()->referenceResolution = {1280, 720};
  ui.refreshCanvases();
  RectTransform* home = ui_build::stretch(w, "Tutorial Panels", canvas);
  GameObject* p = &home->gameObject();
  // All cards and pointers hang below this one rectangle, so moving or hiding it affects them
  // together.
  m._panels_mainParent = home;

  m._showPopupPanel_CLIP = clip("tutorial_panel_show");
  m._hidePopupPanel_CLIP = clip("tutorial_panel_hide");
  m._clickerPressPulsate_CLIP = clip("tutorial_pointer_press");
  m._clicker_fadeOut_CLIP = clip("tutorial_pointer_fade_out");
  m._clicker_press_and_slideRight_CLIP = clip("tutorial_pointer_pull_right");
  m._clicktoMoveVillagers_CLIP = clip("tutorial_pointer_villagers");
  m._2_fingersClickers_swipeLeft_CLIP = clip("tutorial_two_fingers_swipe");

  // Heights are shares counted from the bottom: on a canvas 720 units high, top is at 576, middle
  // at 504 and low at 216.
  const glm::vec2 top(0.5f, 0.8f), middle(0.5f, 0.7f), low(0.5f, 0.3f);
  m._welcome_anim = panel(w, p, "Welcome Panel", kWelcome, middle);
  m._taskExplainPanel_anim = panel(w, p, "Task Panel", kTask, middle);
  // This card and the next are 640 wide instead of 560, which gives their longer instructions 80
  // more units per row.
  m._moveVillagersPanel_anim = panel(w, p, "Move Villagers Panel", kMoveVillagers, top, {640, 150});
  m._clickToMoveKnight_Anim = panel(w, p, "Move Knight Panel", kMoveKnight, top, {640, 150});
  m._onPlayerExit_safeZone_Anim = panel(w, p, "Safe Zone Panel", kLeftSafeZone, middle);
  m._moreGold_panel_Anim = panel(w, p, "More Gold Panel", kMoreGold, top);
  // Despite the field's name, this card asks for a swipe to the left.
  m._2_fingersSwipeRight_Panel_Anim = panel(w, p, "Swipe To Abilities Panel", kSwipeToAbilities, top);
  m._pressAltAbil_panel_Anim = panel(w, p, "Equip Ability Panel", kEquipAbility, low);
  m._plzRead_abilInfo_panel_Anim = panel(w, p, "Ability Info Panel", kReadAbilityInfo, low);
  m._2fingersReminder_panel_Anim = panel(w, p, "Swipe Back Panel", kSwipeBack, low);
  m._tell_villagersUIcircle_panel_Anim = panel(w, p, "Villagers Circle Panel", kVillagersCircle, top);
  m._pauseCheckMonsters_panel_Anim = panel(w, p, "Pause And Inspect Panel", kPauseAndInspect, middle);
  m._swipeToCraftPage_panel_Anim = panel(w, p, "Swipe To Crafting Panel", kSwipeToCrafting, top);
  m._craftWelcome_panel_Anim = panel(w, p, "Crafting Welcome Panel", kCraftWelcome, middle);
  m._craftMakeAbilToken_panel_Anim = panel(w, p, "Craft Token Panel", kCraftToken, middle);
  m._craftStackSplitting_panel_Anim = panel(w, p, "Stack Splitting Panel", kStackSplitting, low);
  m._craftedToken_panel_Anim = panel(w, p, "Crafted Token Panel", kCraftedToken, top);
  m._tutorialComplete_panel_Anim = panel(w, p, "Tutorial Complete Panel", kTutorialComplete, middle);
  // These four calls read the cards back from the manager's fields, so they have to follow the
  // assignments above.
  m._2_fingersSwipeRight_Panel_revertTransf = revertOf(m._2_fingersSwipeRight_Panel_Anim.get());
  m._swipeToCraftPage_panel_revertTransf = revertOf(m._swipeToCraftPage_panel_Anim.get());
  m._craftStackSplitting_revertTransf = revertOf(m._craftStackSplitting_panel_Anim.get());
  m._craftedToken_panel_revertTransf = revertOf(m._craftedToken_panel_Anim.get());

  // The two single pointers differ only in name; having both lets two places be pointed at
  // independently.
  m._clicker_a = pointer(w, p, "Pointer A", false);
  m._clicker_b = pointer(w, p, "Pointer B", false);
  AnimateEvenWhenPaused* two = pointer(w, p, "Two Finger Pointer", true);
  m._2_fingers_clickers_Anim = two;
  // The label is a child of the pointer's root, not of "Finger", so a clip that moves the finger
  // leaves it in place. It shows and hides with the root, and the manager gets its rectangle
  // separately.
  engine::ui::Text* number = ui_build::text(w, "Finger Count", &two->gameObject(), {0.5f, 0.5f}, {0, 62}, {80, 40}, 30,
                                            kGold, "x2");
  m._2_fingers_clicker_number = number->gameObject().getComponent<RectTransform>();
  // A bare rectangle without a graphic, anchored halfway up the left edge. Unlike the cards and
  // pointers it is not switched off here.
  m._pauseButton_tempParent = ui_build::rect(w, "Over Pause Button", p, {0, 0.5f}, {40, 80}, {80, 80});
}

}  // namespace hw::tutorial_panels
