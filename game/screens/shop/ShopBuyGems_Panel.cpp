/*
 * Sells a pack of randomly chosen gems and then presents them one by one. Show stores the offer
 * and takes the locks on the page behind, OnBuyButton pays through buyGems and starts
 * showPurchasedGemsUI_crtn, and that sequence runs showGem_UI_crtn for each kind, waits for a
 * touch after it and finally calls Hide. Gold and items change before the presentation begins, so
 * the sequences only display what is already owned. The sequences and the touch callbacks talk
 * through the panel's flags _oneGemDone, _hurried and _touched.
 */
#include "game/screens/shop/ShopBuyGems_Panel.h"

#include <algorithm>
#include <string>

#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/progression/PlayerKnight.h"
#include "game/scenes/flow/ClassicScene_Rewards.h"
#include "game/scenes/flow/EndPanel_clips.h"
#include "game/screens/shop/ShopPage_Manager.h"

namespace hw::GameShopPage {

// A value outside the three tiers gives an empty title and zeros.
GemsTierInfo gemsTierInfo(GemsProduct_Tier tier) {
  switch (tier) {
    case GemsProduct_Tier::n60: return {"Buy Small Pack of Gems", 60, 3, 4};
    case GemsProduct_Tier::n150: return {"Buy Medium Pack of Gems", 150, 3, 5};
    case GemsProduct_Tier::n350: return {"Buy Massive Pack of Gems", 350, 3, 6};
  }
  return {"", 0, 0, 0};
}

const std::vector<LIE>& gemCandidates() {
  static const std::vector<LIE> k{LIE::AmberGemstone, LIE::DiamondGemstone, LIE::EmeraldGemstone,
                                  LIE::OnyxGemstone,  LIE::RubyGemstone,    LIE::TopazGemstone};
  return k;
}

// Draws kinds without repeats by erasing each pick from a local copy of the candidates: for three
// types the index is drawn over 6, then 5, then 4 entries. A request above 6 is cut to 6, and zero
// or less gives two empty lists. The amounts are split for the cut number, so both lists are meant
// to pair by index.
void ChooseGems(int32_t numGemTypes, int32_t totalNumGems, engine::Random& rng, std::vector<LIE>& kinds_,
                std::vector<int32_t>& amounts_) {
  kinds_.clear();
  std::vector<LIE> candidates = gemCandidates();
  const int32_t n = std::min<int32_t>(numGemTypes, static_cast<int32_t>(candidates.size()));
  amounts_ = n > 0 ? ClassicScene_Rewards::giveQuantities_toTokens(n, totalNumGems) : std::vector<int32_t>{};
  for (int32_t i = 0; i < n; ++i) {
    const int ix = rng.range(0, static_cast<int>(candidates.size()));
    kinds_.push_back(candidates[static_cast<size_t>(ix)]);
    candidates.erase(candidates.begin() + ix);
  }
}

// The output lists are emptied first and filled only on success, so a caller never sees gems from
// a refused purchase. Gold equal to the price is enough, and a negative price is refused because
// it would add gold.
bool buyGems(PlayerGameplay_Info* gold, CraftItems_ofPlayer* items, int32_t price, int32_t numGemTypes,
             int32_t totalNumGems, engine::Random& rng, std::vector<LIE>& kinds_, std::vector<int32_t>& amounts_) {
  kinds_.clear();
  amounts_.clear();
  if (!gold || !items) {
    engine::log::error("ShopBuyGems_Panel: no gold or craft-item record; nothing bought");
    return false;
  }
  if (price < 0 || gold->_goldFromDisk() < price) {
    engine::log::warning("ShopBuyGems_Panel: the saved gold no longer covers " + std::to_string(price) + "; nothing bought");
    return false;
  }
  std::vector<LIE> kinds;
  std::vector<int32_t> amounts;
  ChooseGems(numGemTypes, totalNumGems, rng, kinds, amounts);
  const auto& ids = Crafting::LootInfo::_lootItemEnum_toID();
  // Every kind's storage id is checked before the gold is taken; a missing id found later would
  // leave the player charged for a gem that cannot be stored.
  for (LIE k : kinds)
    if (!ids.contains(k)) {
      engine::log::error("ShopBuyGems_Panel: a gem without a storage id; nothing bought");
      return false;
    }
  gold->plusGold_directlyToSavable(-price, true);
  for (size_t i = 0; i < kinds.size() && i < amounts.size(); ++i)
    items->AddItem_orAppend_inNewSlot(static_cast<int32_t>(ids.at(kinds[i])), amounts[i]);
  kinds_ = std::move(kinds);
  amounts_ = std::move(amounts);
  return true;
}


// The panel -------------------------------------------------------------------------------------

void ShopBuyGems_Panel::Awake_callback() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _kinds.reserve(6);
  _amounts.reserve(6);
}

void ShopBuyGems_Panel::Start_FirstUpdate() {
  // At the first update rather than at creation: a panel built in code has its references set by
  // then (the builder sets them after adding the panel).
  if (_instance.get() != this) return;
  if (LegacyAnimator_EventReceiver* r = _animEventReceiver.get()) {
    r->onEvent0.add({this, &ShopBuyGems_Panel::OnBagLanded});
    _boundBagEvent = true;
  }
  // Show may already have run before the first update; _shown keeps this from hiding a panel that
  // is open.
  if (AnimateEvenWhenPaused* whole = _wholePanelAnim.get(); whole && !_shown) whole->gameObject().setActive(false);
}

// Releases what the panel may still hold elsewhere. The locks are given back only while it is
// shown, since Hide has otherwise done so; both touch callbacks are removed whatever the sequences
// were doing, and the token is destroyed here because no sequence will get to it.
void ShopBuyGems_Panel::OnDestroy_callback() {
  if (_instance.get() != this) return;
  if (LegacyAnimator_EventReceiver* r = _animEventReceiver.get(); r && _boundBagEvent)
    r->onEvent0.remove({this, &ShopBuyGems_Panel::OnBagLanded});
  if (_shown) {
    if (ShopPage_Manager* shop = ShopPage_Manager::instance()) shop->lock_antiClick_behindPanels().quit_the_lock(LockOwner(this));
    lockScroller(false);
  }
  if (TouchHelper* th = TouchHelper::instance()) {
    th->rmv_onAnyTouchDownONCE(TouchInfoArg_FuncPtr(this, &ShopBuyGems_Panel::onTouch_hurry));
    th->rmv_onAnyTouchDownONCE(TouchInfoArg_FuncPtr(this, &ShopBuyGems_Panel::onTouch_next));
  }
  if (Reward_CraftLootToken_UI* t = _token.get()) world().destroy(&t->gameObject());
  _instance = {};
}

// The lock is taken and released under this panel as owner, so Show and Hide must use the same
// key.
void ShopBuyGems_Panel::lockScroller(bool lock) {
  if (Game_PageScroller* scroller = Game_PageScroller::instance()) {
    if (lock)
      scroller->_lock.Lock(LockOwner(this));
    else
      scroller->_lock.quit_the_lock(LockOwner(this));
  }
}

// Opens the panel for one offer and can be called again while it is open: the _bound flags keep
// the click handlers from being added twice. With no saved gold to read the offer counts as not
// affordable; gold equal to the price is affordable.
void ShopBuyGems_Panel::Show(const std::string& headerText, int32_t totalNumGems, int32_t numGemTypes, int32_t price) {
  const std::optional<int32_t> gold = ShopPage_Manager::savedGold_ofKnight();
  _canAfford = gold && *gold >= price;
  if (engine::ui::Button* close = _closePanelButton.get(); close && !_boundClose) {
    close->onClick.add({this, &ShopBuyGems_Panel::OnClosePanel_Button});
    _boundClose = true;
  }
  if (engine::ui::Button* buy = _buyButton.get()) {
    buy->gameObject().setActive(true);
    if (engine::ui::CanvasGroup* g = _buyButton_grp.get()) g->alpha = 1;
    if (!_boundBuy) buy->onClick.add({this, &ShopBuyGems_Panel::OnBuyButton});
    _boundBuy = true;
  }
  if (engine::ui::Text* t = _buyButtonTxt.get()) {
    t->color = _canAfford ? _canAfford_color : _cantAfford_color;
    t->setText(std::to_string(price));
  }
  if (AnimateEvenWhenPaused* whole = _wholePanelAnim.get()) {
    // The running clip is finished before the object is activated, because the hide clip ends by
    // deactivating this same object.
    whole->ToLastFrame_thenComplete(false);
    whole->gameObject().setActive(true);
    end_panels::playClip(whole, _showPanel_CLIP);
  }
  if (engine::ui::Text* h = _headerText.get()) h->setText(headerText);
  _totalNumGems = totalNumGems;
  _numGemTypes = numGemTypes;
  _price = price;
  // The gem name starts transparent; showGem_UI_crtn fades it in.
  if (engine::ui::Text* n = _gemNameTxt.get()) n->color.a = 0;
  if (AnimateEvenWhenPaused* bag = _bag_anim.get()) {
    bag->ToLastFrame_thenComplete(false);
    bag->gameObject().setActive(true);
    end_panels::playClip(bag, _showBag_CLIP);
  }
  if (ShopPage_Manager* shop = ShopPage_Manager::instance()) shop->lock_antiClick_behindPanels().Lock(LockOwner(this));
  lockScroller(true);
  _shown = true;
}

// The handlers and locks go at once, while the hide clip is still playing, so the page behind is
// released before the panel is out of sight. Calling it for a closed panel removes no handler.
void ShopBuyGems_Panel::Hide() {
  if (engine::ui::Button* close = _closePanelButton.get(); close && _boundClose)
    close->onClick.remove({this, &ShopBuyGems_Panel::OnClosePanel_Button});
  _boundClose = false;
  if (engine::ui::Button* buy = _buyButton.get(); buy && _boundBuy) buy->onClick.remove({this, &ShopBuyGems_Panel::OnBuyButton});
  _boundBuy = false;
  if (AnimateEvenWhenPaused* whole = _wholePanelAnim.get()) {
    whole->ToLastFrame_thenComplete(false);
    // The callback holds the animated object and not the panel, so the object is still switched
    // off if the panel component goes first.
    const engine::Handle<engine::GameObject> go(&whole->gameObject());
    end_panels::playClip(whole, _hidePanel_CLIP, [go] {
      if (engine::GameObject* g = go.get()) g->setActive(false);
    });
  }
  if (ShopPage_Manager* shop = ShopPage_Manager::instance()) shop->lock_antiClick_behindPanels().quit_the_lock(LockOwner(this));
  lockScroller(false);
  _shown = false;
}

void ShopBuyGems_Panel::OnBagLanded() {
  if (engine::audio::AudioSource* src = _anim_audioSource.get(); src && _bagLanded_sound) src->playOneShot(_bagLanded_sound);
}

// During the presentation the close button does nothing; the sequence closes the panel itself
// after the last gem.
void ShopBuyGems_Panel::OnClosePanel_Button() {
  if (_showGems_crtn) return;
  Hide();
}

void ShopBuyGems_Panel::OnBuyButton() {
  // _boundBuy is cleared by a purchase, so another press before the next Show ends here and cannot
  // charge twice.
  if (!_canAfford || !_boundBuy) return;
  Inventory* inv = PlayerKnight::instance() ? Inventory::getInventory_ofLocalPlayer() : nullptr;
  if (!inv) {
    engine::log::error("ShopBuyGems_Panel: no knight or inventory; nothing bought");
    return;
  }
  // The result goes into local lists first, so a refused purchase leaves the gems of the last
  // presentation untouched.
  std::vector<LIE> kinds;
  std::vector<int32_t> amounts;
  kinds.reserve(6);
  amounts.reserve(6);
  // The saved gold is checked again here: gold spent since the panel opened is not spent twice.
  if (!buyGems(&inv->_playerGameplay_info(), &inv->_craftItems_ofPlayer(), _price, _numGemTypes, _totalNumGems,
               engine::Random::shared(), kinds, amounts)) {
    // After a refusal the button is marked as not affordable and further presses are ignored until
    // Show reads the gold again.
    _canAfford = false;
    if (engine::ui::Text* t = _buyButtonTxt.get()) t->color = _cantAfford_color;
    return;
  }
  if (engine::audio::AudioSource* src = _confirmButton_audioSrc.get(); src && _confirmButton_audio)
    src->playOneShot(_confirmButton_audio);
  HideBuyButton();
  _boundBuy = false;
  _kinds.assign(kinds.begin(), kinds.end());
  _amounts.assign(amounts.begin(), amounts.end());
  // An earlier presentation is stopped, inner sequence and outer, before a new one starts, since
  // both would drive the same token, name and flags.
  if (_show_oneGem_crtn) stopSequence(_show_oneGem_crtn);
  if (_showGems_crtn) stopSequence(_showGems_crtn);
  _show_oneGem_crtn = {};
  _showGems_crtn = {};
  _showGems_crtn = startSequence(showPurchasedGemsUI_crtn(engine::Handle<ShopBuyGems_Panel>(this)));
}

void ShopBuyGems_Panel::onTouch_hurry(const TouchInfoRef& /*touch*/) { _hurried = true; }
void ShopBuyGems_Panel::onTouch_next(const TouchInfoRef& /*touch*/) { _touched = true; }

// Runs the whole presentation. The panel can be destroyed during any wait, so the pointer is taken
// afresh from the handle after each co_await and the sequence ends if it is null.
engine::Sequence ShopBuyGems_Panel::showPurchasedGemsUI_crtn(engine::Handle<ShopBuyGems_Panel> self) {
  ShopBuyGems_Panel* p = self.get();
  if (!p) co_return;
  if (AnimateEvenWhenPaused* bag = p->_bag_anim.get()) {
    bag->ToLastFrame_thenComplete(false);
    bag->gameObject().setActive(true);
    end_panels::playClip(bag, p->_moveBag_left_CLIP);
  }
  co_await engine::WaitRealtimeSeconds{kMoveBagWait};
  p = self.get();
  if (!p) co_return;
  engine::GameObject* original = p->_gemTokenTemplate.get();
  engine::ui::RectTransform* parent = p->_gemParent.get();
  // One token is made here and reused for every gem. Without a template, parent or token component
  // the loop still runs and shows the names alone. The copy starts at alpha 0, so it stays unseen
  // until the first glide.
  if (original && parent) {
    engine::GameObject* go = engine::content::instantiateCopy(p->world(), original, &parent->gameObject());
    Reward_CraftLootToken_UI* token = go ? go->getComponent<Reward_CraftLootToken_UI>() : nullptr;
    if (token) {
      go->setSiblingIndex(1);
      go->setActive(true);
      if (engine::ui::CanvasGroup* g = token->canvGrp()) g->alpha = 0;
      p->_token = engine::Handle<Reward_CraftLootToken_UI>(token);
    } else {
      engine::log::error("ShopBuyGems_Panel: the gem token template has no Reward_CraftLootToken_UI; the gems show no token");
      if (go) p->world().destroy(go);
    }
  }
  for (size_t i = 0; i < p->_kinds.size() && i < p->_amounts.size(); ++i) {
    p->_oneGemDone = false;
    // Only gems after the first make the bag recoil, since the first follows the bag's own move to
    // the left.
    const engine::SequenceHandle one = p->startSequence(showGem_UI_crtn(self, p->_kinds[i], p->_amounts[i], i > 0));
    // The handle is kept only while the inner sequence is unfinished. That sequence clears the
    // field when it ends, so storing the handle afterwards would leave a stale one.
    if (!p->_oneGemDone) p->_show_oneGem_crtn = one;
    co_await engine::WaitUntil{[self] {
      ShopBuyGems_Panel* q = self.get();
      return !q || q->_oneGemDone;
    }};
    p = self.get();
    if (!p) co_return;
    // The flag is cleared before the callback is registered, so a touch from the previous gem
    // cannot skip this wait.
    p->_touched = false;
    p->_waitingForTouch = true;
    if (TouchHelper* th = TouchHelper::instance())
      th->OnAnyTouchDown_ONCE(TouchInfoArg_FuncPtr(p, &ShopBuyGems_Panel::onTouch_next));
    co_await engine::WaitUntil{[self] {
      ShopBuyGems_Panel* q = self.get();
      // Without a touch tracker no touch could ever arrive, so the wait ends and the next gem
      // follows.
      return !q || q->_touched || !TouchHelper::instance();
    }};
    p = self.get();
    if (!p) co_return;
    p->_waitingForTouch = false;
  }
  p->Hide();
  p->_showGems_crtn = {};
  if (Reward_CraftLootToken_UI* t = p->_token.get()) p->world().destroy(&t->gameObject());
  p->_token = {};
}

// Glides the token and the name from their start to their end points. A touch during the recoil
// wait does not hurry the gem, because the callback is registered only after it.
engine::Sequence ShopBuyGems_Panel::showGem_UI_crtn(engine::Handle<ShopBuyGems_Panel> self, LIE gem_lie, int32_t numGem,
                                                    bool bagRecoilAnim) {
  ShopBuyGems_Panel* p = self.get();
  if (!p) co_return;
  if (bagRecoilAnim) {
    if (AnimateEvenWhenPaused* bag = p->_bag_anim.get()) {
      bag->ToLastFrame_thenComplete(false);
      end_panels::playClip(bag, p->_recoilBag_CLIP);
    }
    co_await engine::WaitRealtimeSeconds{kRecoilWait};
    p = self.get();
    if (!p) co_return;
  }
  if (engine::audio::AudioSource* src = p->_anim_audioSource.get(); src && !p->_bagGiveGem_rndAudio.empty())
    if (auto* set = engine::DataAssets::resolveAs<RandomAudioScriptableObj>(p->_bagGiveGem_rndAudio))
      if (engine::audio::AudioClipPtr c = set->GetRandomClip()) src->playOneShot(c);
  const auto& ids = Crafting::LootInfo::_lootItemEnum_toID();
  // A gem without an id gets id 0, and a missing info row gives an empty name, so the glide still
  // runs.
  const uint32_t id = ids.contains(gem_lie) ? ids.at(gem_lie) : 0;
  Reward_CraftLootToken_UI* token = p->_token.get();
  engine::ui::RectTransform* from = p->_gem_from.get();
  if (token && from) token->Init(id, numGem, *from, 1.0f);
  if (engine::ui::Text* name = p->_gemNameTxt.get()) {
    const auto& rows = Crafting::LootInfo::_id_to_lootItemInfo();
    name->setText(rows.contains(id) ? rows.at(id).inGameName() : std::string());
  }
  // Unscaled time keeps the glide moving while the game's time is paused or slowed.
  const double start = p->world().clock().unscaledTime;
  p->_hurried = false;
  if (TouchHelper* th = TouchHelper::instance())
    th->OnAnyTouchDown_ONCE(TouchInfoArg_FuncPtr(p, &ShopBuyGems_Panel::onTouch_hurry));
  for (;;) {
    p = self.get();
    if (!p) co_return;
    // A hurry touch sets t to 1, which puts everything at its end point in one step and leaves the
    // loop through the normal exit.
    const float t = p->_hurried ? 1.0f
                                : std::clamp(static_cast<float>((p->world().clock().unscaledTime - start) / kGemGlide), 0.0f, 1.0f);
    const auto lerpPos = [t](engine::ui::RectTransform* a, engine::ui::RectTransform* b) {
      return a->transform().position() + (b->transform().position() - a->transform().position()) * t;
    };
    if (Reward_CraftLootToken_UI* tok = p->_token.get()) {
      if (p->_gem_from && p->_gem_destin) tok->transform().setPosition(lerpPos(p->_gem_from.get(), p->_gem_destin.get()));
      // The token fades in twice as fast as the name: at t 0.25 their alphas are 0.5 and 0.25, and
      // from t 0.5 the token is fully opaque.
      if (engine::ui::CanvasGroup* g = tok->canvGrp()) g->alpha = std::clamp(2 * t, 0.0f, 1.0f);
    }
    if (engine::ui::Text* name = p->_gemNameTxt.get()) {
      if (p->_gemName_from && p->_gemName_destin)
        name->transform().setPosition(lerpPos(p->_gemName_from.get(), p->_gemName_destin.get()));
      name->color.a = t;
    }
    if (t >= 1) break;
    co_await engine::NextFrame{};
  }
  // A one-time callback that has fired is already used up; one that has not is removed, or the
  // touch meant for the next gem would also reach onTouch_hurry.
  if (!p->_hurried)
    if (TouchHelper* th = TouchHelper::instance())
      th->rmv_onAnyTouchDownONCE(TouchInfoArg_FuncPtr(p, &ShopBuyGems_Panel::onTouch_hurry));
  // The handle is cleared before the done flag is raised, because that flag lets the outer
  // sequence go on to start the next gem and store its handle.
  p->_show_oneGem_crtn = {};
  p->_oneGemDone = true;
}

void ShopBuyGems_Panel::describeFields(engine::FieldVisitor& v) {
  ShopPage_ConfirmBuyPanel::describeFields(v);
  engine::field(v, "_gemName_from", _gemName_from);
  engine::field(v, "_gemName_destin", _gemName_destin);
  engine::field(v, "_gem_from", _gem_from);
  engine::field(v, "_gem_destin", _gem_destin);
  engine::field(v, "_gemParent", _gemParent);
  engine::field(v, "_gemTokenTemplate", _gemTokenTemplate);
  engine::field(v, "_gemNameTxt", _gemNameTxt);
  engine::field(v, "_bag_anim", _bag_anim);
  engine::field(v, "_animEventReceiver", _animEventReceiver);
  engine::field(v, "_anim_audioSource", _anim_audioSource);
  engine::field(v, "_bagGiveGem_rndAudio", _bagGiveGem_rndAudio);
  engine::field(v, "_confirmButton_audioSrc", _confirmButton_audioSrc);
  engine::field(v, "_totalNumGems", _totalNumGems);
  engine::field(v, "_numGemTypes", _numGemTypes);
}

}  // namespace hw::GameShopPage
