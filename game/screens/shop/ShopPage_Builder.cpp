/*
 * Builds the shop page as a tree of interface objects in code and hands each component the
 * handles, clips and sounds it works with. Update_callback starts it once the scene is ready;
 * buildShopPage then creates the title, the gold counter, the bag cards, the restore cards, the
 * touch blocker and the panels in that order, so that later siblings lie over earlier ones.
 * Behaviour stays with the components: the builders set fields and starting states, and only the
 * buff cards get click handlers here. buildBuffCardsRow is a separate entry that fills a row under
 * a parent given by its caller.
 */
#include "game/screens/shop/ShopPage_Builder.h"

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/anim/LegacyAnimator_EventReceiver.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/presentation/ui/GrayscaleUI_fader.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerKnight.h"
#include "game/progression/Reward_CraftLootToken.h"
#include "game/scenes/flow/EndPanels_Builder.h"
#include "game/scenes/flow/UiBuild.h"
#include "game/screens/shop/Buff_ShopCard.h"
#include "game/screens/shop/ShopBuyGems_Panel.h"
#include "game/screens/shop/ShopPage_Manager.h"
#include "game/screens/shop/ShopPage_goldHUD_UI.h"
#include "game/screens/shop/Shop_GemsBagOffer_UI.h"
#include "game/screens/shop/Shop_SceneDifficultyManager.h"

namespace hw::GameShopPage {

namespace {

using engine::Color;
using engine::GameObject;
using engine::ui::RectTransform;
using engine::ui::TextAnchor;

const Color kWhite(1, 1, 1, 1), kGold(1, 0.85f, 0.4f, 1), kDim(0.85f, 0.82f, 0.75f, 1);
// Every picture the builders below name.
constexpr const char* kPictures[] = {"hud_badge", "hud_card", "hud_coin", "hud_panel", "hud_plate", "shop/gem_bag"};

// Looks the clip up by name during the build and returns a pointer to it. Fields filled through
// `.name` instead, such as those of the bag offers and the restore card, receive just the name at
// this point.
engine::animation::AnimationClipPtr clip(const char* name) { return engine::animation::AnimationClips::load(name); }

using ui_build::centred::Animated;
using ui_build::centred::animated;
using ui_build::centred::button;
using ui_build::centred::image;
using ui_build::centred::rect;
using ui_build::centred::stretch;
using ui_build::centred::text;

// Each call adds a further source to the object, which then owns it. The counter therefore calls
// it once for its box and once for its coin and gets two independent sources.
engine::audio::AudioSource* audioSource(GameObject& go) { return go.addComponent<engine::audio::AudioSource>(); }

// The gold counter: coin and number at the page's top right.
void buildCounter(engine::World& w, GameObject* page) {
  // Anchor {1, 1} together with the pivot set below measures -40 from the page's right edge to the
  // box's right edge, whatever the page width. With a centred pivot, half of the 300 units would
  // be counted from that point to the right and the box would stick out of the page.
  RectTransform* box = rect(w, "Gold Counter", page, {-40, -45}, {300, 64}, {1, 1});
  box->setPivot({1, 0.5f});
  image(box->gameObject(), Color(0.08f, 0.07f, 0.06f, 0.9f), "hud_plate");
  RectTransform* coin = rect(w, "Coin", &box->gameObject(), {-110, 0}, {44, 44});
  image(coin->gameObject(), kWhite, "hud_coin");
  engine::ui::Text* number = text(w, "Gold", &box->gameObject(), {25, 0}, {200, 56}, 40, kGold, "0", TextAnchor::MiddleLeft);
  auto* counter = box->gameObject().addComponent<ShopPage_goldHUD_UI>();
  counter->_goldNumText = engine::Handle<engine::ui::Text>(number);
  counter->_audioSrc_a = engine::Handle<engine::audio::AudioSource>(audioSource(box->gameObject()));
  counter->_audioSrc_b = engine::Handle<engine::audio::AudioSource>(audioSource(coin->gameObject()));
  counter->_LargeGoldAdd_rndAudio.name = "shop_coin_enter_sounds";
}

// One gem bag: a card with the bag, its name, its gem count and its price; the card takes the press.
void buildBag(engine::World& w, GameObject* row, float x, GemsProduct_Tier tier, int32_t price, const char* name,
              float bagScale) {
  // The gem count on the label comes from the tier table, while the price is a parameter that
  // feeds both the offer and the label. So n60 with 400 reads "60 gems" and "400", and the price
  // shown is the price the offer holds. A tier missing from the table would read "0 gems".
  const GemsTierInfo info = gemsTierInfo(tier);
  Animated card = animated(w, name, row, {x, 0}, {300, 270});
  // The last argument makes the image a touch target, as for the blocker and the buy button.
  // Without it the card would have no surface to be pressed on.
  image(*card.go, Color(0.12f, 0.1f, 0.09f, 0.95f), "hud_card", true);
  auto* offer = card.go->addComponent<Shop_GemsBagOffer_UI>();
  offer->_anim = engine::Handle<AnimateEvenWhenPaused>(card.anim);
  offer->_pressed_CLIP.name = "shop_offer_press";
  offer->_unPressed_CLIP.name = "shop_offer_release";
  offer->_tier = tier;
  offer->_price = price;
  // The scale grows the picture only, not the card: 0.75, 0.9 and 1.05 give 105, 126 and 147
  // units. At 147 the bag's lower edge is at 40 - 73.5 = -33.5, just above the name's box, which
  // begins at -37; a scale above 1.1 would run into it.
  RectTransform* bag = rect(w, "Bag", card.go, {0, 40}, {140 * bagScale, 140 * bagScale});
  image(bag->gameObject(), kWhite, "shop/gem_bag");
  text(w, "Name", card.go, {0, -55}, {280, 36}, 28, kGold, name);
  text(w, "Gems", card.go, {0, -85}, {280, 30}, 22, kDim, std::to_string(info.totalGems) + " gems");
  RectTransform* coin = rect(w, "Coin", card.go, {-38, -115}, {28, 28});
  image(coin->gameObject(), kWhite, "hud_coin");
  // Left-aligned, so the number begins at 38 - 50 = -12, right of the coin's edge at -24, and
  // longer prices grow away from the coin.
  text(w, "Price", card.go, {38, -115}, {100, 34}, 28, kWhite, std::to_string(price), TextAnchor::MiddleLeft);
}

// The restore card template (the manager copies it once per further scene).
void buildRestoreRow(engine::World& w, GameObject* page) {
  text(w, "Restore Title", page, {0, -92}, {900, 40}, 28, kWhite, "Restore a lowered difficulty");
  RectTransform* row = rect(w, "Restore Cards", page, {0, -225}, {1000, 200});
  // The group only places the cards: with control and expansion off they keep their own 280 by 200
  // and sit centred, 40 apart. Three cards take 3 * 280 + 2 * 40 = 920 of the row's 1000; a fourth
  // would need 1240 and reach past its ends.
  auto* layout = row->gameObject().addComponent<engine::ui::HorizontalLayoutGroup>();
  layout->spacing = 40;
  layout->childAlignment = TextAnchor::MiddleCenter;
  layout->childControlWidth = layout->childControlHeight = false;
  layout->childForceExpandWidth = layout->childForceExpandHeight = false;
  auto* manager = page->addComponent<Shop_SceneDifficultyManager>();
  // The manager gets the row, not the template itself. When the build ends the template is the
  // row's only child, so anything else put into this row would stand beside it.
  manager->_cardsParent = engine::Handle<RectTransform>(row);

  // The card template's images are plain colours: a copy keeps an image's colour, not a picture set
  // in code (the scene's picture is set by the card's Init).
  Animated card = animated(w, "Restore Card", &row->gameObject(), {0, 0}, {280, 200});
  image(*card.go, Color(0.13f, 0.11f, 0.1f, 0.97f), nullptr, true);
  auto* c = card.go->addComponent<Shop_SceneDifficultyCardUI>();
  c->_anim = engine::Handle<AnimateEvenWhenPaused>(card.anim);
  c->_pressed_CLIP.name = "shop_offer_press";
  c->_unPressed_CLIP.name = "shop_offer_release";
  c->_AskConfirmBuy_CLIP.name = "shop_card_ask_confirm";
  c->_buy_sucessful_CLIP.name = "shop_card_bought";
  c->_buy_cancelled_CLIP.name = "shop_card_cancelled";
  // The click region is the card's own rectangle, so it follows the card's size and position and
  // needs no separate object to keep in step.
  c->_cardClickRegion = engine::Handle<RectTransform>(card.go->getComponent<RectTransform>());
  c->_animEventReceiver = engine::Handle<LegacyAnimator_EventReceiver>(card.go->addComponent<LegacyAnimator_EventReceiver>());
  c->_audioSrc = engine::Handle<engine::audio::AudioSource>(audioSource(*card.go));
  c->_confirmed_sound.name = "shop_restore_confirm";
  RectTransform* pic = rect(w, "Picture", card.go, {0, 42}, {256, 100});
  engine::ui::Image* img = image(pic->gameObject(), kWhite);
  c->_img = engine::Handle<engine::ui::Image>(img);
  // The fader and the card's _img point at the same image, so the grey effect applies to the very
  // picture the card sets. Replacing the image means updating both handles.
  auto* grey = pic->gameObject().addComponent<GrayscaleUI_fader>();
  grey->_image = engine::Handle<engine::ui::Image>(img);
  c->_imgGrayFader = engine::Handle<GrayscaleUI_fader>(grey);
  c->_cardName_text = engine::Handle<engine::ui::Text>(text(w, "Scene Name", card.go, {0, -26}, {260, 30}, 24, kGold));
  text(w, "Level Label", card.go, {-40, -58}, {120, 30}, 20, kDim, "Level");
  c->_cardDifficulty_text = engine::Handle<engine::ui::Text>(text(w, "Level", card.go, {20, -58}, {50, 30}, 26, kWhite));
  c->_cardPrice_text = engine::Handle<engine::ui::Text>(text(w, "Price", card.go, {0, -86}, {260, 28}, 24, kGold));
  // Price and availability get the same place and size because they are alternatives for one line
  // of the card. Moving or resizing one calls for the same change to the other.
  c->_cardAvailability_text = engine::Handle<engine::ui::Text>(
      text(w, "Availability", card.go, {0, -86}, {260, 28}, 18, kDim, "Lowered by a lost run only"));
  // The prompt shown while the card asks for its confirming tap (the ask clip shows it).
  Animated prompt = animated(w, "Confirm Prompt", card.go, {0, 70}, {260, 34});
  // Hidden through the group's alpha, not by switching the object off: it stays active, so a clip
  // that raises the alpha is enough to show the backing and the text together.
  prompt.group->alpha = 0;
  image(*prompt.go, Color(0.05f, 0.04f, 0.03f, 0.9f));
  text(w, "Prompt", prompt.go, {0, 0}, {250, 30}, 20, kWhite, "Tap the card again to buy");
}

// The gem panel: a dark veil, the panel card, the header, the bag, the buy and close buttons and
// the reveal's token and name.
void buildGemsPanel(engine::World& w, GameObject* page) {
  // The panel component sits on this holder, which stays active, while everything visible hangs
  // under "Whole Panel", which is switched off at the end. Putting the component on the inner
  // object would switch it off together with the visuals.
  RectTransform* holderRt = stretch(w, "Gems Panel", page);
  GameObject* holder = &holderRt->gameObject();
  auto* panel = holder->addComponent<ShopBuyGems_Panel>();
  Animated whole = animated(w, "Whole Panel", holder, {0, 0}, {1280, 720});
  panel->_wholePanelAnim = engine::Handle<AnimateEvenWhenPaused>(whole.anim);
  panel->_showPanel_CLIP = clip("shop_panel_show");
  panel->_hidePanel_CLIP = clip("shop_panel_hide");
  RectTransform* cardRt = rect(w, "Card", whole.go, {0, 0}, {760, 560});
  GameObject* card = &cardRt->gameObject();
  image(*card, Color(0.05f, 0.05f, 0.07f, 1), nullptr, true);  // opaque under the framed picture
  image(stretch(w, "Frame", card)->gameObject(), Color(0.07f, 0.08f, 0.12f, 1), "hud_panel");
  panel->_headerText = engine::Handle<engine::ui::Text>(text(w, "Header", card, {0, 235}, {700, 50}, 36, kGold));
  // The bag and its animator (event 0 of its show clip: it landed).
  Animated bag = animated(w, "Bag", card, {0, 40}, {220, 220});
  image(*bag.go, kWhite, "shop/gem_bag");
  panel->_bag_anim = engine::Handle<AnimateEvenWhenPaused>(bag.anim);
  // The receiver is added to the same object as the bag's animator, whose show clip raises the
  // landing event.
  panel->_animEventReceiver = engine::Handle<LegacyAnimator_EventReceiver>(bag.go->addComponent<LegacyAnimator_EventReceiver>());
  panel->_showBag_CLIP = clip("shop_bag_show");
  panel->_moveBag_left_CLIP = clip("shop_bag_move_left");
  panel->_recoilBag_CLIP = clip("shop_bag_recoil");
  panel->_anim_audioSource = engine::Handle<engine::audio::AudioSource>(audioSource(*bag.go));
  panel->_bagLanded_sound = engine::audio::AudioClips::load("shop_bag_land");
  panel->_bagGiveGem_rndAudio.name = "shop_gem_out_sounds";
  // Buy button with the price and a coin, and its animator.
  RectTransform* buyRt = rect(w, "Buy Button", card, {0, -200}, {260, 76});
  GameObject* buyGo = &buyRt->gameObject();
  // The group covers the button's children too, so label, coin and price can fade with the button
  // as one.
  panel->_buyButton_grp = engine::Handle<engine::ui::CanvasGroup>(buyGo->addComponent<engine::ui::CanvasGroup>());
  panel->_buyButton_anim = engine::Handle<AnimateEvenWhenPaused>(buyGo->addComponent<AnimateEvenWhenPaused>());
  panel->_hide_buyButton_CLIP = clip("shop_button_hide");
  engine::ui::Image* buyImg = image(*buyGo, Color(0.25f, 0.22f, 0.18f, 1), "hud_badge", true);
  auto* buy = buyGo->addComponent<engine::ui::Button>();
  buy->targetGraphic = engine::Handle<engine::ui::Graphic>(buyImg);
  // Buy and Close are only handed over as handles, with no click handler added here; adding one
  // would come on top of whatever the panel binds itself.
  panel->_buyButton = engine::Handle<engine::ui::Button>(buy);
  text(w, "Buy", buyGo, {-60, 0}, {110, 50}, 30, kWhite, "Buy");
  RectTransform* coin = rect(w, "Coin", buyGo, {12, 0}, {32, 32});
  image(coin->gameObject(), kWhite, "hud_coin");
  // Empty on purpose: one panel serves all three bags, and the price arrives as an argument of
  // Show.
  panel->_buyButtonTxt = engine::Handle<engine::ui::Text>(text(w, "Price", buyGo, {82, 0}, {100, 50}, 30, kGold, "", TextAnchor::MiddleLeft));
  panel->_confirmButton_audioSrc = engine::Handle<engine::audio::AudioSource>(audioSource(*buyGo));
  panel->_confirmButton_audio = engine::audio::AudioClips::load("shop_confirm");
  panel->_closePanelButton = engine::Handle<engine::ui::Button>(
      button(w, "Close Button", card, {330, 235}, {64, 64}, "X", Color(0.8f, 0.35f, 0.3f, 1)));
  // The reveal: the gem token glides from the bag to the right; its name above it.
  RectTransform* gemParent = stretch(w, "Gem Parent", card);
  panel->_gemParent = engine::Handle<RectTransform>(gemParent);
  rect(w, "Gem Backing", &gemParent->gameObject(), {0, 0}, {1, 1});  // child 0: the token goes second
  // These four rectangles carry no picture; they only mark where the glides begin and end. The gem
  // goes from (-80, 40) to (170, 20), 250 to the right and 20 down, and its name from (-80, 110)
  // to (170, 130). Both gem marks are 150 square, the size also passed to the token template, so
  // moving a mark changes the path and nothing else.
  panel->_gem_from = engine::Handle<RectTransform>(rect(w, "Gem From", card, {-80, 40}, {150, 150}));
  panel->_gem_destin = engine::Handle<RectTransform>(rect(w, "Gem Destination", card, {170, 20}, {150, 150}));
  panel->_gemName_from = engine::Handle<RectTransform>(rect(w, "Gem Name From", card, {-80, 110}, {10, 10}));
  panel->_gemName_destin = engine::Handle<RectTransform>(rect(w, "Gem Name Destination", card, {170, 130}, {10, 10}));
  engine::ui::Text* gemName = text(w, "Gem Name", card, {170, 130}, {360, 44}, 32, kGold);
  // The name stands at its destination from the start, so it is made fully transparent to keep it
  // out of sight until the reveal.
  gemName->color.a = 0;
  panel->_gemNameTxt = engine::Handle<engine::ui::Text>(gemName);
  text(w, "Hint", card, {0, -255}, {700, 26}, 18, kDim, "Each gem goes to the crafting table's rows");
  // The token template: a square with the gem's picture and its amount in the corner.
  Reward_CraftLootToken_UI* token = end_panels::buildRewardTokenTemplate(w, "Gem Token", &gemParent->gameObject(), 150,
                                                                         12, {-8, 16}, {110, 40}, 34);
  GameObject* tokenGo = &token->gameObject();
  panel->_gemTokenTemplate = engine::Handle<GameObject>(tokenGo);
  // Off until shown; built active so each rectangle keeps its place.
  whole.go->setActive(false);
}

// Builds a message box that starts switched off and returns its animator, the handle the manager
// keeps for it. The box itself has no touch handler: "Touch to continue" is text, and closing it
// is up to whoever shows it.
AnimateEvenWhenPaused* buildPopup(engine::World& w, GameObject* page, const char* name, const char* line) {
  Animated popup = animated(w, name, page, {0, 40}, {640, 160});
  image(*popup.go, Color(0.07f, 0.08f, 0.12f, 0.97f), "hud_panel", true);
  text(w, "Text", popup.go, {0, 15}, {600, 60}, 30, kWhite, line);
  text(w, "Hint", popup.go, {0, -45}, {600, 30}, 20, kDim, "Touch to continue");
  popup.go->setActive(false);
  return popup.anim;
}

}  // namespace

// Adds one full-size child to `page` and puts everything under it. The returned manager belongs to
// that child object, so the caller must not delete it and it goes when the page goes.
ShopPage_Manager* buildShopPage(engine::World& w, GameObject* page) {
  RectTransform* rootRt = stretch(w, "Shop Page Body", page);
  GameObject* root = &rootRt->gameObject();
  // The manager first, so the counter's first roll is in its first late phase.
  auto* manager = root->addComponent<ShopPage_Manager>();
  manager->_showPanel_CLIP = clip("shop_panel_show");
  manager->_hidePanel_CLIP = clip("shop_panel_hide");
  // The counterpart of the gold counter: anchor {0, 1} and pivot {0, 0.5} keep the title's left
  // edge 40 from the page's left edge.
  RectTransform* title = rect(w, "Title", root, {40, -45}, {400, 64}, {0, 1});
  title->setPivot({0, 0.5f});
  image(title->gameObject(), Color(0.08f, 0.07f, 0.06f, 0.9f), "hud_plate");
  text(w, "Title Text", &title->gameObject(), {0, 0}, {380, 56}, 40, kGold, "Shop");
  buildCounter(w, root);
  text(w, "Bags Title", root, {0, 262}, {900, 40}, 28, kWhite, "Gem bags for the crafting table");
  // Cards 300 wide at -340, 0 and 340 leave gaps of 40 and end at -490 and 490, inside the row's
  // 1000. The row's lower edge is at 100 - 135 = -35, clear of the restore title, which begins at
  // -72.
  RectTransform* bags = rect(w, "Gem Bags", root, {0, 100}, {1000, 270});
  buildBag(w, &bags->gameObject(), -340, GemsProduct_Tier::n60, kPrice_n60, "Small Pack", 0.75f);
  buildBag(w, &bags->gameObject(), 0, GemsProduct_Tier::n150, kPrice_n150, "Medium Pack", 0.9f);
  buildBag(w, &bags->gameObject(), 340, GemsProduct_Tier::n350, kPrice_n350, "Massive Pack", 1.05f);
  buildRestoreRow(w, root);
  // The blocker swallows touches meant for the page behind an open panel.
  RectTransform* blocker = stretch(w, "Touch Blocker", root);
  image(blocker->gameObject(), Color(0, 0, 0, 0.6f), nullptr, true);
  // Starts off, and the manager holds the handle to switch it. Its place in the build order
  // matters: it lies over the bags and restore cards but under the gem panel and the popups, so an
  // open panel still receives its touches.
  blocker->gameObject().setActive(false);
  manager->_antiClick_behindPanels = engine::Handle<GameObject>(&blocker->gameObject());
  // The gem panel is not handed to the manager; other code reaches it through
  // ShopBuyGems_Panel::instance().
  buildGemsPanel(w, root);
  manager->_cantBuyDuringTutor_panel_anim = engine::Handle<AnimateEvenWhenPaused>(
      buildPopup(w, root, "Tutorial Popup", "Nothing can be bought during the tutorial"));
  manager->_NoInternetConnect_panel_anim =
      engine::Handle<AnimateEvenWhenPaused>(buildPopup(w, root, "No Internet Popup", "No internet connection"));
  return manager;
}

// Creates one card per entry, in the order of `cards`, and returns pointers to components that
// their objects own. An empty list still creates the row but returns an empty vector.
std::vector<Buff_ShopCard*> buildBuffCardsRow(engine::World& w, GameObject* parent,
                                              const std::vector<BuffShopCard_initData>& cards) {
  std::vector<Buff_ShopCard*> out;
  RectTransform* row = rect(w, "Buff Cards", parent, {0, 0}, {1100, 360});
  const float n = static_cast<float>(cards.size());
  for (size_t i = 0; i < cards.size(); ++i) {
    // Centres the row around 0 in steps of 260: three cards land at -260, 0 and 260, four at -390,
    // -130, 130 and 390. The index is converted to float first because cards left of the middle
    // need a negative value, which an unsigned subtraction would wrap. Cards are 230 wide, so four
    // span 1010 of the row's 1100, while five would span 1270.
    const float x = (static_cast<float>(i) - (n - 1) * 0.5f) * 260;
    Animated card = animated(w, "Buff Card", &row->gameObject(), {x, 0}, {230, 330});
    auto* c = card.go->addComponent<Buff_ShopCard>();
    c->_entireCardAnim = engine::Handle<AnimateEvenWhenPaused>(card.anim);
    c->_flipCard_CLIP = clip("shop_buff_flip");
    c->_cardBought_fromFront_CLIP = clip("shop_buff_bought");
    c->_cardBought_fromBack_CLIP = clip("shop_buff_bought");
    c->_buyButton_intoConfirm_CLIP = clip("shop_buff_into_confirm");
    // The scale clips play on the same animator as the flip and bought clips; there is no inner
    // object that scales separately.
    c->_scaleAdjustable_anim = c->_entireCardAnim;
    c->_scaleAdjustable_scaleUp_CLIP = clip("shop_buff_scale_up");
    c->_scaleAdjustable_scaleDown_CLIP = clip("shop_buff_scale_down");
    auto* swapper = card.go->addComponent<FlippingCard_FrontBackSwapper>();
    c->_cardFlipToggler = engine::Handle<FlippingCard_FrontBackSwapper>(swapper);
    // Both faces are made by the same code with the same layout, then wired to their own set of
    // fields. A change to the shared part alters front and back alike; only the back adds a
    // description.
    for (int face = 0; face < 2; ++face) {
      const bool front = face == 0;
      RectTransform* f = stretch(w, front ? "Front" : "Back", card.go);
      image(f->gameObject(), Color(0.12f, 0.1f, 0.09f, 0.95f), "hud_card", true);
      RectTransform* icon = rect(w, "Icon", &f->gameObject(), {0, 80}, {120, 120});
      engine::ui::Image* iconImg = image(icon->gameObject(), kWhite);
      engine::ui::Text* name = text(w, "Name", &f->gameObject(), {0, 0}, {210, 34}, 24, kGold);
      engine::ui::Text* cost = text(w, "Cost", &f->gameObject(), {0, -40}, {210, 30}, 24, kWhite);
      engine::ui::Button* buy = button(w, "Buy", &f->gameObject(), {0, -120}, {160, 56}, "Buy");
      auto* buyAnim = buy->gameObject().addComponent<AnimateEvenWhenPaused>();
      engine::ui::Text* active = text(w, "Active", &f->gameObject(), {0, -80}, {210, 26}, 18, kDim, "Active");
      active->gameObject().setActive(false);
      engine::ui::Image* glow = image(rect(w, "Glow", &f->gameObject(), {0, 0}, {250, 350})->gameObject(), Color(1, 0.85f, 0.4f, 0.3f));
      if (front) {
        c->_frontFace_icon = iconImg;
        c->_frontFace_nameText = name;
        c->_frontFace_costText = cost;
        c->_frontFace_BuyButtonAnim = buyAnim;
        c->_frontFace_cardActivated_text = active;
        c->_cardBought_frontGlow = glow;
        // The handler keeps a plain pointer to the card. That holds because the button is a
        // descendant of the object that owns the card component.
        buy->onClick.add({c, &Buff_ShopCard::OnPress_FrontBuy});
        swapper->_frontFace = engine::Handle<GameObject>(&f->gameObject());
      } else {
        c->_backFace_icon = iconImg;
        c->_backFace_nameText = name;
        c->_backFace_costText = cost;
        c->_backFace_BuyButtonAnim = buyAnim;
        c->_backFace_cardActivated_text = active;
        c->_cardBought_backGlow = glow;
        c->_backFace_descriptionText = text(w, "Description", &f->gameObject(), {0, -75}, {210, 40}, 16, kDim);
        buy->onClick.add({c, &Buff_ShopCard::OnPress_BackBuy});
        swapper->_backFace = engine::Handle<GameObject>(&f->gameObject());
        // Switched off last, after its children exist, so the card starts with its front showing.
        f->gameObject().setActive(false);
      }
      auto* press = f->gameObject().addComponent<engine::ui::Button>();
      // The whole face is a button as well, and both faces call the same handler without saying
      // which one was pressed, so the card must know by itself which side is up.
      press->onClick.add({c, &Buff_ShopCard::OnCardPressed});
    }
    out.push_back(c);
  }
  // A second pass, so Init finds its card completely wired and the whole row already in place.
  // out[i] belongs to cards[i] because the first loop adds exactly one card per entry.
  for (size_t i = 0; i < cards.size(); ++i) out[i]->Init(cards[i]);
  return out;
}

// Requests each listed picture and drops the result, so its use lies in what loadSprite keeps. A
// picture newly named in a builder has to be added to kPictures too, or this call will not cover
// it.
void loadPictures() {
  for (const char* name : kPictures) (void)engine::ui::loadSprite(name);
}

// Tries again on each update until the scroller, the knight and the local player's inventory all
// exist, then builds the page under this object and does nothing from then on. If one of them
// never appears, no page is built.
void ShopPage_Builder::Update_callback() {
  if (_built) return;
  if (!Game_PageScroller::instance() || !PlayerKnight::instance() || !Inventory::getInventory_ofLocalPlayer()) return;
  // Set before the build, so a further update cannot start a second page even if the build is cut
  // short.
  _built = true;
  buildShopPage(world(), &gameObject());
}

}  // namespace hw::GameShopPage
