/*
 * Sells the restoring of a scene's difficulty for saved gold. A card is available while its scene
 * is marked as recently decreased, and a Core update keeps its affordability current. A completed
 * press starts AskToConfirmBuy_crtn, which waits for the next touch and either cancels or starts
 * OnBought_crtn. That second sequence raises the difficulty, charges the gold and clears the mark;
 * for the scene being played it also restarts the scenes. The two sequences share the card's
 * flags, and the asking one waits until `_bought_crtn` is cleared.
 */
#include "game/screens/shop/Shop_SceneDifficultyCardUI.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/progression/PlayerKnight.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SceneNeighbours.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/SceneLoading_Resources.h"
#include "game/screens/shop/ShopPage_Manager.h"

namespace hw::GameShopPage {

using SceneLoading::SwitchingScenes;

// Takes the zero-based difficulty, so a card showing 3 passes 2 and costs 450. Values outside 0 to
// 4, negative ones included, cost 700.
int32_t Shop_SceneDifficultyCardUI::priceFor(int32_t d) {
  switch (d) {
    case 0: return 200;
    case 1: return 300;
    case 2: return 450;
    case 3: return 600;
    case 4: return 700;
    default: return 700;
  }
}

void Shop_SceneDifficultyCardUI::Awake_callback() {
  Core::registerForUpdate(Callback0(this, &Shop_SceneDifficultyCardUI::UpdateByCore));
  _registered = true;
}

void Shop_SceneDifficultyCardUI::OnDestroy_callback() {
  Pressable_ShopOffer_UI::OnDestroy_callback();
  if (_registered) Core::unregisterForUpdate(Callback0(this, &Shop_SceneDifficultyCardUI::UpdateByCore));
  _registered = false;
  // Both the clip event and a touch subscription still pending hold a pointer to this card, so
  // they are removed before it goes away.
  bindDifficultyEvent(false);
  if (TouchHelper* th = TouchHelper::instance())
    th->rmv_onAnyTouchDownONCE(TouchInfoArg_FuncPtr(this, &Shop_SceneDifficultyCardUI::onConfirmTouch));
}

void Shop_SceneDifficultyCardUI::Init(const std::string& scene_inGameName) {
  _sceneName = scene_inGameName;
  if (engine::ui::Text* t = _cardName_text.get()) t->setText(scene_inGameName);
  // Needs `_sceneName`, which is why the name is stored first; the price set further down reads it
  // as well.
  UpdateDifficultyText();
  if (engine::ui::Image* img = _img.get())
    if (SceneLoading::SceneLoading_Resources* pictures = SceneLoading::SceneLoading_Resources::instance())
      if (auto sprite = pictures->get_sceneCardSprite(scene_inGameName)) img->setSprite(sprite);
  // The starting state comes from the stored mark rather than from an event, so a card built after
  // the decrease still offers the restore. The fade time of 0 asks for no visible transition.
  if (SwitchingScenes::IsScene_recentlyDecreased(scene_inGameName))
    MakeAvailable(0);
  else
    MakeUnavailable(0, true);
}

void Shop_SceneDifficultyCardUI::UpdateDifficultyText() {
  const int32_t d = SceneDifficulty::scene_classicDifficul_0based(_sceneName);
  engine::ui::Text* t = _cardDifficulty_text.get();
  if (!t) return;
  t->setText(std::to_string(d + 1));
  // Just the colour index is clamped, not the number shown: with five colours, a difficulty of 7
  // reads 8 and takes the last colour. Negative values take the first.
  const size_t ix = static_cast<size_t>(std::clamp<int32_t>(d, 0, static_cast<int32_t>(SceneDifficulty::_sceneDifficultyColors.size()) - 1));
  const glm::vec4 c = SceneDifficulty::_sceneDifficultyColors[ix];
  t->color = engine::Color(c.r, c.g, c.b, c.a);
}

void Shop_SceneDifficultyCardUI::ReInitPrice() {
  _price = priceFor(SceneDifficulty::scene_classicDifficul_0based(_sceneName));
  if (engine::ui::Text* t = _cardPrice_text.get()) {
    char line[48];  // written in place: a price shown again (at a win, a loss) makes no text of its own
    const int n = std::snprintf(line, sizeof line, "Restore for %d gold", static_cast<int>(_price));
    // snprintf returns the length the full line would have had, so it is capped at the 47
    // characters that fit; an error, reported as a negative value, gives an empty text.
    t->setText(std::string_view(line, n > 0 ? std::min<size_t>(static_cast<size_t>(n), sizeof line - 1) : 0));
  }
}

void Shop_SceneDifficultyCardUI::MakeAvailable(float fadeDur) {
  _isAvailable = true;
  ReInitPrice();
  if (engine::ui::Text* t = _cardPrice_text.get()) t->gameObject().setActive(true);
  if (engine::ui::Text* t = _cardAvailability_text.get()) t->gameObject().setActive(false);
  if (GrayscaleUI_fader* f = _imgGrayFader.get()) f->FadeGrayScale(0, fadeDur);
}

// The price is recomputed even though its text is hidden, so `_price` stays in step with the
// difficulty. OnBought_crtn passes false for `do_fadeToGray` to keep the picture coloured while
// the purchase clip plays.
void Shop_SceneDifficultyCardUI::MakeUnavailable(float fadeDur, bool do_fadeToGray) {
  _isAvailable = false;
  ReInitPrice();
  if (engine::ui::Text* t = _cardPrice_text.get()) t->gameObject().setActive(false);
  if (engine::ui::Text* t = _cardAvailability_text.get()) t->gameObject().setActive(true);
  if (do_fadeToGray)
    if (GrayscaleUI_fader* f = _imgGrayFader.get()) f->FadeGrayScale(kGreyLevel, fadeDur);
}

void Shop_SceneDifficultyCardUI::OnSceneDifficul_decreased(const std::string& scene_inGameName) {
  if (scene_inGameName != _sceneName) return;
  MakeAvailable(0);
  UpdateDifficultyText();
}

void Shop_SceneDifficultyCardUI::OnSceneWon(const std::string& scene_inGameName) {
  if (scene_inGameName != _sceneName) return;
  // A win withdraws the offer, the counterpart of the decrease above that opens it.
  MakeUnavailable(0, true);
  UpdateDifficultyText();
}

void Shop_SceneDifficultyCardUI::refreshAffordability() {
  const std::optional<int32_t> gold = ShopPage_Manager::savedGold_ofKnight();
  // No knight or no inventory gives no gold value, which counts as not affordable rather than as 0
  // gold.
  _canAfford = gold && *gold >= _price;
  if (engine::ui::Text* t = _cardPrice_text.get()) t->color = _canAfford ? _canAffordColor : _cantAffordColor;
}

void Shop_SceneDifficultyCardUI::UpdateByCore() {
  const Game_PageScroller* scroller = Game_PageScroller::instance();
  if (!scroller) return;
  const auto* page = scroller->currPage();
  // The saved gold is read and the text recoloured just while the crafting or shop page is
  // current; UnpressSelf refreshes again for itself.
  if (!page || (page != scroller->craftingPage() && page != scroller->shopPage())) return;
  refreshAffordability();
}

// Besides stopping both sequences this resets the flags they would have cleared at their own end;
// otherwise a sequence cut short would leave `_ignoreTouches` set.
void Shop_SceneDifficultyCardUI::StopRoutines_ifAny() {
  if (_ask_crtn) stopSequence(_ask_crtn);
  if (_bought_crtn) stopSequence(_bought_crtn);
  _ask_crtn = {};
  _bought_crtn = {};
  _asking = false;
  _ignoreTouches = false;
}

void Shop_SceneDifficultyCardUI::UnpressSelf(bool performAction) {
  // Tested ahead of price and availability, so during the tutorial even a card that could not be
  // bought answers with the popup. A cancelled release falls through to the plain release clip.
  if (BasicTutorialManager::isShowingTutorial() && performAction) {
    playOwnClip(_unPressed_CLIP);
    if (ShopPage_Manager* shop = ShopPage_Manager::instance()) shop->ShowPopupPanel(shop->_cantBuyDuringTutor_panel_anim.get());
    return;
  }
  if (performAction) refreshAffordability();  // the gold may have changed since the last refresh
  if (performAction && _isAvailable && _canAfford && isActiveAndEnabled()) {
    StopRoutines_ifAny();
    _ask_crtn = startSequence(AskToConfirmBuy_crtn(engine::Handle<Shop_SceneDifficultyCardUI>(this)));
    // Returns without the release clip, since the sequence plays the asking clip on the same card.
    return;
  }
  playOwnClip(_unPressed_CLIP);
}

void Shop_SceneDifficultyCardUI::onConfirmTouch(const TouchInfoRef& touch) {
  engine::ui::RectTransform* region = _cardClickRegion.get();
  // One touch settles the question: inside the click region it confirms, anywhere else it cancels.
  // An empty touch or a missing region also cancels, so nothing is bought by default.
  if (touch && region && engine::ui::rectangleContainsScreenPoint(*region, touch->mostRecent_pixelPos, _ui_cam.get()))
    _confirmed = true;
  else
    _cancelled = true;
}

// `_eventBound` pairs each add with one remove, so repeated calls in either direction are
// harmless. If the receiver is already gone, unbinding just clears the flag.
void Shop_SceneDifficultyCardUI::bindDifficultyEvent(bool bind) {
  LegacyAnimator_EventReceiver* r = _animEventReceiver.get();
  if (bind && !_eventBound && r) {
    r->onEvent0.add({this, &Shop_SceneDifficultyCardUI::OnAnimEvent_updateDifficultyText_UI});
    _eventBound = true;
  } else if (!bind && _eventBound) {
    if (r) r->onEvent0.remove({this, &Shop_SceneDifficultyCardUI::OnAnimEvent_updateDifficultyText_UI});
    _eventBound = false;
  }
}

// Driven by an event of the animator, so the number changes at the clip's chosen moment rather
// than when the purchase is made. It unbinds itself, so a further event in the same showing does
// nothing.
void Shop_SceneDifficultyCardUI::OnAnimEvent_updateDifficultyText_UI() {
  if (engine::ui::Text* t = _cardDifficulty_text.get())
    t->setText(std::to_string(SceneDifficulty::scene_classicDifficul_0based(_sceneName) + 1));
  bindDifficultyEvent(false);
}

engine::Sequence Shop_SceneDifficultyCardUI::AskToConfirmBuy_crtn(engine::Handle<Shop_SceneDifficultyCardUI> self) {
  Shop_SceneDifficultyCardUI* c = self.get();
  if (!c) co_return;
  c->_ignoreTouches = true;
  c->_asking = true;
  c->playOwnClip(c->_AskConfirmBuy_CLIP);
  // Cleared before subscribing, so an answer left from an earlier question cannot settle this one.
  c->_confirmed = c->_cancelled = false;
  if (TouchHelper* th = TouchHelper::instance())
    th->OnAnyTouchDown_ONCE(TouchInfoArg_FuncPtr(c, &Shop_SceneDifficultyCardUI::onConfirmTouch));
  co_await engine::WaitUntil{[self] {
    const Shop_SceneDifficultyCardUI* q = self.get();
    // Losing the touch helper ends the wait too, since no answer could arrive any more; with
    // `_confirmed` still false it is handled as a cancel.
    return !q || q->_confirmed || q->_cancelled || !TouchHelper::instance();
  }};
  c = self.get();
  if (!c) co_return;
  c->_asking = false;
  // The gold is checked again at the confirming tap: gold spent meanwhile (a bag, another card)
  // turns the purchase into a cancel instead of taking the saved gold below zero.
  if (c->_confirmed) c->refreshAffordability();
  if (!c->_confirmed || !c->_canAfford || !c->_isAvailable) {
    c->playOwnClip(c->_buy_cancelled_CLIP);
    c->_ignoreTouches = false;
    c->_ask_crtn = {};
    co_return;
  }
  // Reset before the clip starts, because its end callback sets the flag that OnBought_crtn waits
  // for.
  c->_buyAnim_complete = false;
  c->playOwnClip(c->_buy_sucessful_CLIP, [self] {
    if (Shop_SceneDifficultyCardUI* q = self.get()) q->_buyAnim_complete = true;
  });
  if (engine::audio::AudioSource* src = c->_audioSrc.get(); src && !c->_confirmed_sound.empty())
    if (engine::audio::AudioClipPtr clip = engine::audio::AudioClips::load(c->_confirmed_sound.name)) src->playOneShot(clip);
  c->bindDifficultyEvent(true);
  c->_bought_crtn = c->startSequence(OnBought_crtn(self));
  co_await engine::WaitUntil{[self] {
    const Shop_SceneDifficultyCardUI* q = self.get();
    // OnBought_crtn clears its own handle when it is done, and that is the signal awaited here.
    return !q || !q->_bought_crtn;
  }};
  c = self.get();
  if (!c) co_return;
  // Covers a clip that ended without firing its event, which would otherwise leave the card bound
  // until the next purchase.
  c->bindDifficultyEvent(false);
  c->_ignoreTouches = false;
  c->_ask_crtn = {};
}

engine::Sequence Shop_SceneDifficultyCardUI::OnBought_crtn(engine::Handle<Shop_SceneDifficultyCardUI> self) {
  Shop_SceneDifficultyCardUI* c = self.get();
  if (!c) co_return;
  const std::string name = c->_sceneName;
  c->_isAvailable = false;
  c->MakeUnavailable(kBoughtFade, false);
  // Must be read before the difficulty is raised, as ReInitPrice later overwrites `_price`. If the
  // raise goes from 1 to 2, the player pays 300 while the card's new price becomes 450.
  const int32_t paid = c->_price;  // the price shown: that of the difficulty before the raise
  SceneDifficulty::increment_classicDifficulty(name, true);
  Inventory* inv = PlayerKnight::instance() ? Inventory::getInventory_ofLocalPlayer() : nullptr;
  PlayerGameplay_Info* gold = inv ? &inv->_playerGameplay_info() : nullptr;
  if (!gold) engine::log::error("Shop_SceneDifficultyCardUI: no knight or gold record; the restore is not charged");
  // Restoring another scene needs no restart, so that branch charges, waits for the clip and
  // finishes. The scene being played takes the longer path below.
  const bool currentScene = name == SceneNeighbours::currentScene();
  if (!currentScene) {
    if (gold) gold->plusGold_directlyToSavable(-paid, true);
    c->ReInitPrice();
    // With the mark gone, a card initialised for this scene later starts as unavailable.
    SwitchingScenes::scene_as_NOT_recentlyDecreased(name, true);
    co_await engine::WaitUntil{[self] {
      const Shop_SceneDifficultyCardUI* q = self.get();
      return !q || q->_buyAnim_complete;
    }};
    if ((c = self.get())) {
      c->_ignoreTouches = false;
      c->_bought_crtn = {};
    }
    co_return;
  }
  if (gold) {
    gold->plusGold_directlyToSavable(-paid, false);
    c->ReInitPrice();
    // The charge is written out here, well before the restart at the end of this sequence.
    gold->save_SceneGold_toDisk();
  } else {
    c->ReInitPrice();
  }
  SwitchingScenes::Store_LatestScene_asStable(false);
  SwitchingScenes::scene_as_NOT_recentlyDecreased(name, true);
  // Realtime waits go on while the game is paused, as it can be with the shop open; waits on game
  // time could hold up the restart.
  co_await engine::WaitRealtimeSeconds{kRestartGreyWait};
  if (!(c = self.get())) co_return;
  // The grey fade left out above starts now, part of the way into the purchase clip.
  if (GrayscaleUI_fader* f = c->_imgGrayFader.get()) f->FadeGrayScale(kGreyLevel, kBoughtFade);
  co_await engine::WaitUntil{[self] {
    const Shop_SceneDifficultyCardUI* q = self.get();
    return !q || q->_buyAnim_complete;
  }};
  co_await engine::WaitRealtimeSeconds{kRestartAfterClip};
  // Checked again after the waits: if the card was destroyed meanwhile, the sequence ends here and
  // asks for no restart.
  if (!(c = self.get())) co_return;
  // The card's state is cleared before the restart, which may destroy the card; the calls after
  // this use no member of it.
  c->_ignoreTouches = false;
  c->_bought_crtn = {};
  Core::Restart_CurrentScenes();
  // Unpausing and moving to the gameplay page come after the restart request, so the player lands
  // in the restarted scene instead of the shop.
  Core::PauseGame(false);
  if (Game_PageScroller* scroller = Game_PageScroller::instance()) scroller->Force_GoToPage(scroller->mainGameplayPage());
}

void Shop_SceneDifficultyCardUI::describeFields(engine::FieldVisitor& v) {
  Pressable_ShopOffer_UI::describeFields(v);
  engine::field(v, "_ui_cam", _ui_cam);
  engine::field(v, "_cardClickRegion", _cardClickRegion);
  engine::field(v, "_cardName_text", _cardName_text);
  engine::field(v, "_cardDifficulty_text", _cardDifficulty_text);
  engine::field(v, "_cardPrice_text", _cardPrice_text);
  engine::field(v, "_cardAvailability_text", _cardAvailability_text);
  engine::field(v, "_canAffordColor", _canAffordColor);
  engine::field(v, "_cantAffordColor", _cantAffordColor);
  engine::field(v, "_img", _img);
  engine::field(v, "_imgGrayFader", _imgGrayFader);
  engine::field(v, "_AskConfirmBuy_CLIP", _AskConfirmBuy_CLIP);
  engine::field(v, "_buy_sucessful_CLIP", _buy_sucessful_CLIP);
  engine::field(v, "_buy_cancelled_CLIP", _buy_cancelled_CLIP);
  engine::field(v, "_animEventReceiver", _animEventReceiver);
  engine::field(v, "_audioSrc", _audioSrc);
  engine::field(v, "_confirmed_sound", _confirmed_sound);
}

}  // namespace hw::GameShopPage
