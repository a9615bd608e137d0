/*
 * Builds the end-of-scene panels as trees of rectangles, then stores handles to the parts and the
 * loaded clips in the fields of the panel components, which run the show later. Both panel
 * builders finish their tree with a card dealer from the same helper, and the win panel also makes
 * its reward token from a helper that can be called by itself. Places are offsets from the
 * parent's centre with y upwards, unless an anchor is passed. Order matters: a component's
 * references are filled before it is told to hide, and objects are switched off only at the end of
 * a build.
 */
#include "game/scenes/flow/EndPanels_Builder.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_assets.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/scenes/flow/UiBuild.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/RevertTransform.h"
#include "game/progression/Reward_CraftLootToken.h"
#include "game/scenes/flow/NextScene_Cards.h"
#include "game/scenes/flow/SceneCompleted_LootContainer.h"
#include "game/scenes/flow/SceneCompletionPanel.h"
#include "game/scenes/flow/SceneFailedPanel.h"

namespace hw::end_panels {

namespace {

using engine::Color;
using engine::GameObject;
using engine::ui::RectTransform;

const Color kWhite(1, 1, 1, 1), kGold(1, 0.85f, 0.4f, 1), kDim(0.85f, 0.82f, 0.75f, 1);
/// The containers' and cards' centres along their rows (reference pixels).
constexpr float kContainerX[3] = {-300, 0, 300};
// Cards are 260 wide, so centres 320 apart leave gaps of 60, and the row runs from -450 to 450
// inside the 1000 wide holder.
constexpr float kCardX[3] = {-320, 0, 320};
// The card row is applied once, to the holder; the cards themselves sit at y 0 within it. Anything
// placed in the holder by panel coordinates must have this offset taken off again, as the backdrop
// does.
constexpr float kContainerRowY = -150, kCardRowY = -60;
/// Where the chosen container waits while its tokens come out, and the tokens' row.
constexpr float kLeftSideX = -380, kTokenRowX = 100, kTokenGap = 150;

ClipPtr clip(const char* name) { return engine::animation::AnimationClips::load(name); }

/// Every picture the builders below name (the end-panel tests hold the list to them).
constexpr const char* kPictures[] = {"hud_panel",          "hud_card",           "hud_coin",
                                     "hud_frame",          "hud_badge",          "panels/villager_eye",
                                     "panels/loot_glow",   "panels/loot_chest",  "panels/peephole",
                                     "panels/peephole_gem"};

using ui_build::centred::Animated;
using ui_build::centred::animated;
using ui_build::centred::button;
using ui_build::centred::image;
using ui_build::centred::rect;
using ui_build::centred::stretch;
using ui_build::centred::text;

// The alpha group is optional: without one the component's own handle stays as it was made. The
// caller keeps the returned pointer in whichever component will ask for the revert.
RevertTransform* revertOf(GameObject& go, engine::ui::CanvasGroup* alpha = nullptr) {
  auto* r = go.addComponent<RevertTransform>();
  if (alpha) r->_revertAlpha_ifNotNull = engine::Handle<engine::ui::CanvasGroup>(alpha);
  return r;
}

}  // namespace

// Creates the holder first, then fills the dealer and its three cards through parallel arrays with
// one index per card. The dealer gets the outer objects, which it moves about, while each card
// component gets the face and what is drawn on it.
NextScene_3_Cards_Dealer* buildSceneCardsDealer(engine::World& w, GameObject* parent, bool coverPanel) {
  RectTransform* holderRt = rect(w, "Scene Cards", parent, {0, kCardRowY}, {1000, 400});
  GameObject* holder = &holderRt->gameObject();
  holder->addComponent<engine::ui::CanvasGroup>();
  // The backdrop's centre in the panel is (230 - 340) / 2 = -55; the holder already stands at -60,
  // so the local y becomes 5. The height 570 is the distance from 230 down to -340. It is made
  // before the prompt and the cards, which have to show in front of it.
  if (coverPanel) {
    // From just under the win panel's header (its bottom edge at y 230 of the panel) to the panel
    // card's bottom edge (y -340), in the card's own colour; it fades in with the deal.
    RectTransform* cover = rect(w, "Backdrop", holder, {0, (230.0f - 340.0f) / 2 - kCardRowY}, {1170, 570});
    image(cover->gameObject(), Color(0.07f, 0.08f, 0.12f, 1.0f), "hud_panel");
  }
  auto* dealer = holder->addComponent<NextScene_3_Cards_Dealer>();
  dealer->_sceneCardsHolder_anim = engine::Handle<AnimateEvenWhenPaused>(holder->addComponent<AnimateEvenWhenPaused>());
  dealer->_dealSceneCards_CLIP = clip("scene_cards_deal");
  dealer->_flipSelectedCard_frontToBack_CLIP = clip("scene_card_turn");
  dealer->_1st_sceneCard_fallDown_CLIP = clip("scene_card_settle");
  // The prompt's box runs from y 203 to 247 in the holder. That is clear of the cards' top edge at
  // 165, but just outside the holder's own rectangle, which ends at 200.
  text(w, "Prompt", holder, {0, 225}, {900, 44}, 28, kWhite, "Choose the next scene");
  // Names and clips count from 1 while the arrays count from 0: the card at index 0 is "Card 1"
  // and gets scene_card_to_centre_1. Another card would need a wider kCardX, larger dealer arrays
  // and a clip of its own.
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Card " + std::to_string(i + 1);
    Animated outer = animated(w, name.c_str(), holder, {kCardX[i], 0}, {260, 330});
    dealer->_sceneCard_canvGrp[static_cast<size_t>(i)] = engine::Handle<engine::ui::CanvasGroup>(outer.group);
    dealer->_sceneCard_revertTransf_A[static_cast<size_t>(i)] = engine::Handle<RevertTransform>(revertOf(*outer.go));
    dealer->_sceneCard_toCenter_CLIP[static_cast<size_t>(i)] = clip(("scene_card_to_centre_" + std::to_string(i + 1)).c_str());
    auto* card = outer.go->addComponent<NextScene_Card>();
    card->_anim = engine::Handle<AnimateEvenWhenPaused>(outer.anim);
    card->_flipCard_CLIP = clip("scene_card_flip");
    card->_cardClicked_CLIP = clip("scene_card_clicked");
    card->_card_hideAsNotSelected_CLIP = clip("scene_card_put_away");
    // The face: frame, picture, name and difficulty; the whole face takes the tap.
    RectTransform* face = rect(w, "Face", outer.go, {0, 0}, {260, 330});
    // A second revert component, on the face, lets the flip be undone apart from the outer
    // object's movement, whose revert component went to the dealer above.
    card->_revertTransf_B = engine::Handle<RevertTransform>(revertOf(face->gameObject()));
    engine::ui::Image* frame = image(face->gameObject(), Color(0.12f, 0.1f, 0.09f, 0.95f), "hud_card", true);
    auto* b = face->gameObject().addComponent<engine::ui::Button>();
    b->targetGraphic = engine::Handle<engine::ui::Graphic>(frame);
    // A card starts deaf to taps, so nothing can be chosen until other code turns interactable on.
    b->interactable = false;
    card->_cardButton = engine::Handle<engine::ui::Button>(b);
    RectTransform* pic = rect(w, "Picture", &face->gameObject(), {0, 40}, {232, 145});
    // No picture name is given here, and the name and level texts below get no string: they are
    // blanks to be filled through the card's handles once the scene on offer is known.
    card->_img = engine::Handle<engine::ui::Image>(image(pic->gameObject(), kWhite));
    card->_cardName_text = text(w, "Scene Name", &face->gameObject(), {0, -65}, {240, 40}, 26, kGold);
    text(w, "Level Label", &face->gameObject(), {-20, -115}, {140, 40}, 24, kDim, "Level");
    card->_cardDifficulty_text = text(w, "Level", &face->gameObject(), {50, -115}, {60, 40}, 32, kWhite);
    dealer->_sceneCards[static_cast<size_t>(i)] = engine::Handle<NextScene_Card>(card);
  }
  return dealer;
}

// The component sits on the root, which stays active, and only the "Whole Panel" child is switched
// off. Everything visible must therefore hang from that child, or it would show before the
// failure.
SceneFailedPanel* buildSceneFailedPanel(engine::World& w, GameObject* canvas) {
  RectTransform* rootRt = stretch(w, "Failed Panel", canvas);
  GameObject* root = &rootRt->gameObject();
  auto* panel = root->addComponent<SceneFailedPanel>();
  // The whole panel: a dark red veil with its band.
  GameObject* whole = &stretch(w, "Whole Panel", root)->gameObject();
  whole->addComponent<engine::ui::CanvasGroup>();
  panel->_wholePanel_anim = engine::Handle<AnimateEvenWhenPaused>(whole->addComponent<AnimateEvenWhenPaused>());
  panel->_showWholePanel_CLIP = clip("end_panel_fade_in");
  panel->_fadeOutEntirePanel_CLIP = clip("end_panel_fade_out");
  image(*whole, Color(0.08f, 0.01f, 0.01f, 0.72f), nullptr, true);  // takes the touches behind it
  RectTransform* band = rect(w, "Band", whole, {0, 250}, {1000, 150});
  image(band->gameObject(), Color(0.12f, 0.03f, 0.03f, 0.9f), "hud_panel");
  text(w, "Fallen", &band->gameObject(), {0, 25}, {900, 70}, 54, Color(1, 0.45f, 0.35f, 1), "The knight has fallen");
  text(w, "Lost", &band->gameObject(), {0, -35}, {900, 40}, 24, kDim, "The scene is lost; its difficulty drops by one");
  // The kept gold.
  Animated gold = animated(w, "Gold Box", whole, {0, 60}, {520, 150});
  image(*gold.go, Color(0.1f, 0.07f, 0.04f, 0.92f), "hud_panel");
  text(w, "Gold Label", gold.go, {-70, 25}, {300, 50}, 32, kWhite, "Gold kept:");
  RectTransform* coin = rect(w, "Coin", gold.go, {60, 25}, {40, 40});
  image(coin->gameObject(), kWhite, "hud_coin");
  panel->_recoveredGold_text = text(w, "Gold Kept", gold.go, {140, 25}, {120, 50}, 38, kGold);
  text(w, "Hint", gold.go, {0, -40}, {480, 36}, 22, kDim, "Touch to continue");
  panel->_recoveredGold_anim = engine::Handle<AnimateEvenWhenPaused>(gold.anim);
  panel->_showRecoveredGold_CLIP = clip("end_pop_in");
  panel->_hideRecoveredGold_CLIP = clip("end_pop_out");
  // No backdrop is asked for here. The cards cover y -225 to 105 of the panel and the gold box -15
  // to 135, so the two share ground and showing both at once would stack them.
  panel->_sceneCardsDealer = engine::Handle<NextScene_3_Cards_Dealer>(buildSceneCardsDealer(w, whole));
  // Off until shown; built active so each rectangle keeps its place.
  gold.go->setActive(false);
  // The gold box has its own switch besides this one: turning the whole panel on leaves the box
  // off until it is turned on itself.
  whole->setActive(false);
  return panel;
}

// Sets up everything but the token's clips, which the caller has to name on the returned
// component, as the win panel does. The object is switched off last, once all its handles are in
// place.
Reward_CraftLootToken_UI* buildRewardTokenTemplate(engine::World& w, const char* name, GameObject* parent, float size,
                                                   float inset, glm::vec2 qtyPos, glm::vec2 qtySize, int fontSize) {
  RectTransform* tokenRt = rect(w, name, parent, {0, 0}, {size, size});
  GameObject* tokenGo = &tokenRt->gameObject();
  auto* tokenGroup = tokenGo->addComponent<engine::ui::CanvasGroup>();
  auto* tokenAnim = tokenGo->addComponent<AnimateEvenWhenPaused>();
  image(*tokenGo, Color(0.15f, 0.13f, 0.12f, 0.95f), "hud_frame");
  RectTransform* thumb = stretch(w, "Thumbnail", tokenGo);
  // The thumbnail is stretched over the token, so the offsets pull its edges in from all four
  // sides: a size of 120 with an inset of 10 leaves a picture of 100 by 100.
  thumb->setOffsetMin({inset, inset});
  thumb->setOffsetMax({-inset, -inset});
  auto* token = tokenGo->addComponent<Reward_CraftLootToken_UI>();
  token->_rectTransf = engine::Handle<RectTransform>(tokenRt);
  token->_canvGrp = engine::Handle<engine::ui::CanvasGroup>(tokenGroup);
  token->_animComponent = engine::Handle<AnimateEvenWhenPaused>(tokenAnim);
  token->_thumbnail_img = engine::Handle<engine::ui::Image>(image(thumb->gameObject(), kWhite));
  RectTransform* qty = rect(w, "Quantity", tokenGo, qtyPos, qtySize, {1, 0});
  // With the pivot in the middle of the right edge, qtyPos places that edge and not the box's
  // centre. An offset of {-8, 14} keeps the edge 8 in from the token's right side, and with right
  // alignment longer numbers grow leftwards over the picture.
  qty->setPivot({1, 0.5f});
  auto* qtyText = qty->gameObject().addComponent<engine::ui::Text>();
  qtyText->fontSize = fontSize;
  qtyText->color = kWhite;
  qtyText->alignment = engine::ui::TextAnchor::MiddleRight;
  // The number is only for reading, so it must not catch touches meant for what lies under it.
  qtyText->raycastTarget = false;
  token->_quantity_txt = engine::Handle<engine::ui::Text>(qtyText);
  tokenGo->setActive(false);
  return token;
}

// Unlike the failure panel, the root and the whole panel are left active here, because the panel
// switches itself off on its first update. Only the gold box and the confirm button are turned off
// by this builder.
SceneCompletionPanel* buildSceneCompletionPanel(engine::World& w, GameObject* canvas) {
  RectTransform* rootRt = stretch(w, "Completion Panel", canvas);
  GameObject* root = &rootRt->gameObject();
  auto* group = root->addComponent<engine::ui::CanvasGroup>();
  auto* panel = root->addComponent<SceneCompletionPanel>();
  panel->_mainPanel_canvGroup = engine::Handle<engine::ui::CanvasGroup>(group);
  GameObject* whole = &stretch(w, "Whole Panel", root)->gameObject();
  whole->addComponent<engine::ui::CanvasGroup>();
  panel->_wholePanel_anim = engine::Handle<AnimateEvenWhenPaused>(whole->addComponent<AnimateEvenWhenPaused>());
  panel->_fadeIn_wholePanel = clip("end_panel_fade_in");
  panel->_fadeOut_entirePanel_CLIP = clip("end_panel_fade_out");
  panel->_Expand_BottomSection_More_CLIP = clip("end_lower_section_more");
  panel->_expand_BottomSection_fully_CLIP = clip("end_lower_section_fully");
  image(*whole, Color(0.02f, 0.03f, 0.06f, 0.74f), nullptr, true);
  // At 1180 by 680 the card leaves margins of 50 at the sides and 20 above and below on the 1280
  // by 720 reference. Its top edge at 340 is also the header's top edge: 285 + 110 / 2.
  RectTransform* card = rect(w, "Card", whole, {0, 0}, {1180, 680});
  image(card->gameObject(), Color(0.07f, 0.08f, 0.12f, 0.97f), "hud_panel");

  // The header: the scene's name and level.
  Animated header = animated(w, "Header", whole, {0, 285}, {900, 110});
  panel->_headerText_AnimComponent = engine::Handle<AnimateEvenWhenPaused>(header.anim);
  panel->_HeaderSlide_SceneName_texts_CLIP = clip("end_slide_in_left");
  text(w, "Completed", header.go, {0, 30}, {900, 50}, 30, kDim, "Scene complete");
  panel->_sceneName_text = text(w, "Scene Name", header.go, {-120, -18}, {520, 56}, 46, kGold);
  panel->_sceneLvl_text = text(w, "Scene Level", header.go, {250, -18}, {300, 50}, 30, kWhite);

  // The two criteria lines.
  Animated villagersLine = animated(w, "Villagers Line", whole, {0, 190}, {700, 44});
  panel->_villagerCriterion_AnimComponent = engine::Handle<AnimateEvenWhenPaused>(villagersLine.anim);
  panel->_slideOut_villagerCriterion_CLIP = clip("end_slide_in_left");
  panel->_hideVillagerCriterion_CLIP = clip("end_pop_out");
  text(w, "Label", villagersLine.go, {-90, 0}, {320, 44}, 28, kWhite, "Villagers saved:");
  panel->_numVillagersSavedNumber_text = text(w, "Count", villagersLine.go, {110, 0}, {80, 44}, 34, kGold, "0");
  Animated paceLine = animated(w, "Pace Line", whole, {0, 145}, {700, 44});
  panel->_timeTakenCriterion_AnimComponent = engine::Handle<AnimateEvenWhenPaused>(paceLine.anim);
  panel->_slideOut_timeTakenCriterion_CLIP = clip("end_slide_in_left");
  text(w, "Label", paceLine.go, {-90, 0}, {320, 44}, 28, kWhite, "Pace:");
  panel->_timeTakenValue_text = text(w, "Pace", paceLine.go, {110, 0}, {200, 44}, 34, kGold);
  text(w, "First Touch Hint", paceLine.go, {0, -40}, {600, 30}, 20, kDim, "");

  // The lower section: the eyes, the gold box, the containers and the confirm button.
  GameObject* lower = &stretch(w, "Lower Section", whole)->gameObject();
  // The chests and the confirm button hang from this group. The eyes and the gold box hang from
  // the whole panel instead, so fading this group leaves them as they are.
  lower->addComponent<engine::ui::CanvasGroup>();
  RectTransform* eyesRow = rect(w, "Eyes", whole, {0, 75}, {600, 64});
  for (int i = 0; i < 3; ++i) {
    auto* eyeRt = w.createObject("Eye", &eyesRow->gameObject())->addComponent<RectTransform>();
    eyeRt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    eyeRt->setSizeDelta({84, 56});
    eyeRt->gameObject().addComponent<engine::ui::CanvasGroup>();
    // The animator, image and revert lists grow together, so one index means the same eye in each.
    // The eyes' reverts go in before those of the header, the lines and the gold box, which are
    // appended at the end of the build. The images start with alpha 0.
    panel->_eyes_animComponents.emplace_back(eyeRt->gameObject().addComponent<AnimateEvenWhenPaused>());
    panel->_savedVillager_eyes.emplace_back(image(eyeRt->gameObject(), Color(1, 1, 1, 0), "panels/villager_eye"));
    panel->_revertTransforms.emplace_back(revertOf(eyeRt->gameObject()));
  }
  panel->_rmv_used_eye_CLIP = clip("end_eye_spent");
  text(w, "Eyes Hint", whole, {0, 30}, {900, 30}, 20, kDim, "Each saved villager lets you peek into one chest");

  Animated gold = animated(w, "Gold Box", whole, {0, -30}, {560, 150});
  // The gold box covers y -105 to 45 and the chests -230 to -70, so they overlap: the box needs to
  // be gone before the chests can be seen whole.
  image(*gold.go, Color(0.1f, 0.07f, 0.04f, 0.95f), "hud_panel");
  text(w, "Gold Label", gold.go, {-80, 25}, {320, 50}, 32, kWhite, "Scene gold saved:");
  RectTransform* coin = rect(w, "Coin", gold.go, {95, 25}, {40, 40});
  image(coin->gameObject(), kWhite, "hud_coin");
  panel->_rewardedGold_txt = text(w, "Gold", gold.go, {170, 25}, {120, 50}, 38, kGold);
  text(w, "Hint", gold.go, {0, -40}, {480, 36}, 22, kDim, "Touch to continue");
  panel->_rewardedGold_anim = engine::Handle<AnimateEvenWhenPaused>(gold.anim);
  panel->_show_rewardedGold_CLIP = clip("end_pop_in");
  panel->_hide_rewardedGold_CLIP = clip("end_pop_out");

  // Each chest is nested by what moves together: the slot stays put, the sections slide with the
  // glow, chest and click region, and the peephole with its gem rides on the chest. Each of the
  // three moving levels has its own animator and revert, so a slide, a pop and a peephole clip can
  // run without disturbing one another.
  for (int i = 0; i < 3; ++i) {
    RectTransform* slotRt = rect(w, "Loot Container", lower, {kContainerX[i], kContainerRowY}, {200, 160});
    GameObject* slot = &slotRt->gameObject();
    // The sections (moved to the left side when chosen) carry the container's look.
    RectTransform* sectionsRt = rect(w, "Sections", slot, {0, 0}, {200, 160});
    GameObject* sections = &sectionsRt->gameObject();
    auto* sectionsAnim = sections->addComponent<AnimateEvenWhenPaused>();
    RectTransform* glowRt = rect(w, "Glow", sections, {0, 0}, {300, 260});
    engine::ui::Image* glow = image(glowRt->gameObject(), Color(1, 0.85f, 0.4f, 0), "panels/loot_glow");
    Animated chest = animated(w, "Chest", sections, {0, 0}, {200, 160});
    image(*chest.go, kWhite, "panels/loot_chest");
    Animated peep = animated(w, "Peephole", chest.go, {0, -5}, {72, 72});
    image(*peep.go, kWhite, "panels/peephole");
    RectTransform* gemRt = rect(w, "Gem", peep.go, {0, 0}, {44, 44});
    engine::ui::Image* gem = image(gemRt->gameObject(), kWhite, "panels/peephole_gem");
    RectTransform* regionRt = rect(w, "Click Region", sections, {0, 0}, {210, 170});
    // Alpha 0 keeps the region unseen while it still takes touches. It reaches 5 past the chest on
    // every side, and being a child of the sections it follows the chest to the left.
    image(regionRt->gameObject(), Color(1, 1, 1, 0), nullptr, true);
    auto* region = regionRt->gameObject().addComponent<engine::ui::Button>();
    auto* c = slot->addComponent<SceneCompleted_LootContainer>();
    c->_rectTransf = engine::Handle<RectTransform>(slotRt);
    c->_LootContainer_grp = engine::Handle<engine::ui::CanvasGroup>(chest.group);
    c->_peephole_grp = engine::Handle<engine::ui::CanvasGroup>(peep.group);
    c->_selectionGlow = engine::Handle<engine::ui::Image>(glow);
    c->_selectingButonRegion = engine::Handle<engine::ui::Button>(region);
    c->_LootContainer_animComponent = engine::Handle<AnimateEvenWhenPaused>(chest.anim);
    c->_LootSections_animComponent = engine::Handle<AnimateEvenWhenPaused>(sectionsAnim);
    c->_Peephole_animComponent = engine::Handle<AnimateEvenWhenPaused>(peep.anim);
    c->_show_LootContainer_CLIP = clip("end_pop_in");
    c->_hide_LootContainer_CLIP = clip("end_pop_out");
    c->_rewardsRecoil_LootContainer_CLIP = clip("loot_container_recoil");
    // Each chest has its own clip because the ways to x -380 differ: 80 from -300, 380 from 0 and
    // 680 from 300. The clips are fetched by name and never see kLeftSideX, so a change to that
    // constant or to kContainerX needs matching clips.
    c->_moveLootContainerToLeft_CLIP = clip(("loot_container_to_left_" + std::to_string(i + 1)).c_str());
    c->_show_Peephole_CLIP = clip("peephole_show");
    c->_hide_Peephole_CLIP = clip("peephole_hide");
    c->_peepholeContent_img = engine::Handle<engine::ui::Image>(gem);
    c->_revertTransforms = {engine::Handle<RevertTransform>(revertOf(*sections)),
                            engine::Handle<RevertTransform>(revertOf(*chest.go)),
                            engine::Handle<RevertTransform>(revertOf(*peep.go))};
    // Keep this after the last assignment to the container: a reference filled in later would be
    // missed by the hiding.
    c->HideDuringAwake();  // its references were set after it was made
    panel->_LootContainers.emplace_back(c);
  }

  Animated confirm = animated(w, "Confirm", lower, {0, -270}, {260, 56});
  panel->_confirmLoot_AnimComponent = engine::Handle<AnimateEvenWhenPaused>(confirm.anim);
  panel->_confirmLootButton_Show_CLIP = clip("end_pop_in");
  engine::ui::Button* take = button(w, "Confirm Button", confirm.go, {0, 0}, {260, 56}, "Take this chest");
  panel->_confirmLootButton = engine::Handle<engine::ui::Button>(take);

  // The reward tokens: out of the chest on the left side along the row, the name above them.
  RectTransform* tokensRt = stretch(w, "Reward Tokens", whole);
  auto* spawner = tokensRt->gameObject().addComponent<Reward_CraftLootToken_Spawner>();
  spawner->_myRectTransf = engine::Handle<RectTransform>(tokensRt);
  panel->_rewardTokens_spawner = engine::Handle<Reward_CraftLootToken_Spawner>(spawner);
  // These small rectangles hold no picture; they only mark places for the spawner. Tokens go from
  // x -380 to 100 along the chests' row, and the name travels 110 above them, which clears the top
  // of a 120 high token by 25.
  spawner->_tokenFrom = engine::Handle<RectTransform>(rect(w, "Token From", &tokensRt->gameObject(),
                                                           {kLeftSideX, kContainerRowY}, {10, 10}));
  spawner->_tokenDestination = engine::Handle<RectTransform>(rect(w, "Token Destination", &tokensRt->gameObject(),
                                                                  {kTokenRowX, kContainerRowY}, {10, 10}));
  spawner->_nameText_from = engine::Handle<RectTransform>(rect(w, "Name From", &tokensRt->gameObject(),
                                                               {kLeftSideX, kContainerRowY + 110}, {10, 10}));
  spawner->_nameText_Destin = engine::Handle<RectTransform>(rect(w, "Name Destination", &tokensRt->gameObject(),
                                                                 {kTokenRowX, kContainerRowY + 110}, {10, 10}));
  spawner->_tokenName_text = text(w, "Token Name", &tokensRt->gameObject(), {kTokenRowX, kContainerRowY + 110},
                                  {500, 50}, 36, Color(1, 1, 1, 0));
  for (int n = 1; n <= Reward_CraftLootToken_Spawner::kLayouts; ++n)
    for (int k = 0; k < n; ++k) {
      // Centres a row of n tokens on x 100. For n = 3 the places are -50, 100 and 250; for n = 2
      // they are 25 and 175. The 150 step leaves 30 between tokens 120 wide. Layout n is stored at
      // index n - 1, so _finalDestin needs room for kLayouts lists.
      const float x = kTokenRowX + (static_cast<float>(k) - static_cast<float>(n - 1) * 0.5f) * kTokenGap;
      spawner->_finalDestin[static_cast<size_t>(n - 1)].emplace_back(
          rect(w, "Token Place", &tokensRt->gameObject(), {x, kContainerRowY}, {10, 10}));
    }
  // The token template: a square with the item's picture and its quantity in the corner.
  Reward_CraftLootToken_UI* token = buildRewardTokenTemplate(w, "Reward Token", &tokensRt->gameObject(), 120, 10,
                                                             {-8, 14}, {90, 36}, 30);
  GameObject* tokenGo = &token->gameObject();
  // These two fields take a clip's name, not a loaded clip as elsewhere in this builder. They are
  // set on the template so that the tokens copied from it can carry them.
  token->_slideOut_CLIP.name = "reward_token_slide_out";
  token->_placedDown_CLIP.name = "reward_token_placed";
  spawner->_tokenTemplate = engine::Handle<GameObject>(tokenGo);
  spawner->_tokenName_text->color.a = 0;

  // Built after the rest of the panel's contents, since its opaque backdrop has to lie over the
  // criteria lines and the eyes.
  panel->_sceneCards_dealer = engine::Handle<NextScene_3_Cards_Dealer>(buildSceneCardsDealer(w, whole, true));
  // These reverts are added while the gold box is still active; it is switched off only
  // afterwards.
  for (GameObject* go : {header.go, villagersLine.go, paceLine.go, gold.go})
    panel->_revertTransforms.emplace_back(revertOf(*go));
  gold.go->setActive(false);
  take->gameObject().setActive(false);
  return panel;
}

// Only the reading into the cache matters, so the returned sprites are dropped. A picture newly
// named in a builder above has to be added to kPictures as well, or this warm-up passes it by.
void loadPictures() {
  for (const char* name : kPictures) (void)engine::ui::loadSprite(name);
}

}  // namespace hw::end_panels
