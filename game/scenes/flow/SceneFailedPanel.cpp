/*
 * Drives the failure panel with coroutines that advance on two flags: _hurry, raised by touches,
 * and _completed, raised by the clip callbacks. Show resets the state and starts chain, which
 * waits for showEntirePanel, subscribes to the dealer, deals and ends. A card click then starts
 * cardChosen as a sequence of its own, which delivers the name, fades the panel and reverts it.
 * _step tells which phase is running.
 */
#include "game/scenes/flow/SceneFailedPanel.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/touch/TouchHelper.h"

namespace hw {

using end_panels::clipLength;
using end_panels::clipToFirstFrame;
using end_panels::jumpToEnd;
using end_panels::playClip;

void SceneFailedPanel::Awake_callback() {
  _sceneNames_toShow.reserve(3);  // the cards: a launch in play keeps to this room, made with the scene
}

void SceneFailedPanel::Start_FirstUpdate() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _claimed = true;
}

void SceneFailedPanel::OnDestroy_callback() {
  listenToTouches(false);
  if (_claimed && _instance.get() == this) _instance = {};
}

void SceneFailedPanel::listenToTouches(bool on) {
  // Repeated calls with the same value do nothing, so callers can switch listening off without
  // knowing its state.
  if (on == _listening) return;
  TouchHelper* touches = TouchHelper::instance();
  // Leaves _listening unchanged, so a later call tries again once a helper exists.
  if (!touches) return;
  if (on)
    touches->OnAnyTouchDown(TouchInfoArg_FuncPtr(this, &SceneFailedPanel::OnAnyTouch));
  else
    touches->rmv_OnAnyTouchDown(TouchInfoArg_FuncPtr(this, &SceneFailedPanel::OnAnyTouch));
  _listening = on;
}

AnimateEvenWhenPaused::Callback SceneFailedPanel::markCompleted() {
  // Captures a handle instead of a raw pointer, so a clip that ends after the panel is gone finds
  // null and does nothing.
  return [self = engine::Handle<SceneFailedPanel>(this)] {
    if (SceneFailedPanel* panel = self.get()) panel->_completed = true;
  };
}

// The meaning depends on the phase that reads the flag: during the show clips it skips ahead,
// afterwards it dismisses the gold.
void SceneFailedPanel::OnAnyTouch(const TouchInfoRef& /*touch*/) { _hurry = true; }

void SceneFailedPanel::HideElements() {
  clipToFirstFrame(_wholePanel_anim.get(), _showWholePanel_CLIP);
  if (NextScene_3_Cards_Dealer* dealer = _sceneCardsDealer.get()) {
    dealer->RecordTransforms_and_HideElements();
    dealer->gameObject().setActive(false);
  }
  if (AnimateEvenWhenPaused* gold = _recoveredGold_anim.get()) gold->gameObject().setActive(false);
}

void SceneFailedPanel::Show(const std::vector<std::string>& nextScenes_names, OnSelected onNextScene_selected,
                            int32_t recoveredGoldNum) {
  if (_step != Step::Off) engine::log::warning("SceneFailedPanel: shown again while it shows; it starts over");
  // Must come before the new callback is stored: an older cardChosen still in its delay would
  // otherwise take that callback and answer with the old scene.
  stopAllSequences();
  listenToTouches(false);
  _recoveredGoldNum = recoveredGoldNum;
  NextScene_3_Cards_Dealer::dealableScenes(nextScenes_names, _sceneNames_toShow);
  gameObject().setActive(true);
  m_OnNextScene_selected = std::move(onNextScene_selected);
  HideElements();
  startSequence(chain());
}

engine::Sequence SceneFailedPanel::showEntirePanel() {
  AnimateEvenWhenPaused* whole = _wholePanel_anim.get();
  // 1. The panel; a touch jumps its clip to the end.
  _step = Step::ShowingPanel;
  _hurry = false;
  listenToTouches(true);
  jumpToEnd(whole);
  // Cleared after the jump above, so a completion raised by an earlier clip's end cannot finish
  // the wait below.
  _completed = false;
  if (whole) whole->gameObject().setActive(true);
  playClip(whole, _showWholePanel_CLIP, markCompleted());
  while (!_completed) {
    if (_hurry) jumpToEnd(whole);
    co_await engine::NextFrame{};
  }
  // 2. The kept gold.
  _step = Step::ShowingGold;
  // A touch that hurried the panel clip must not also skip the gold clip.
  _hurry = false;
  AnimateEvenWhenPaused* gold = _recoveredGold_anim.get();
  jumpToEnd(gold);
  _completed = false;
  if (gold) gold->gameObject().setActive(true);
  if (engine::ui::Text* t = _recoveredGold_text.get()) t->setText(std::to_string(_recoveredGoldNum));
  playClip(gold, _showRecoveredGold_CLIP, markCompleted());
  while (!_completed) {
    if (_hurry) jumpToEnd(gold);
    co_await engine::NextFrame{};
  }
  // 3. A touch puts the gold away.
  _step = Step::WaitingToHideGold;
  // Needs a fresh touch: the one that hurried the gold clip does not put the gold away.
  _hurry = false;
  _completed = false;
  while (!_hurry) co_await engine::NextFrame{};
  _step = Step::HidingGold;
  _hurry = false;
  jumpToEnd(gold);
  playClip(gold, _hideRecoveredGold_CLIP);
  listenToTouches(false);
  co_await engine::WaitRealtimeSeconds{kAfterGoldHidden};
}

engine::Sequence SceneFailedPanel::chain() {
  co_await engine::WaitForSequence{startSequence(showEntirePanel())};
  _step = Step::Dealing;
  NextScene_3_Cards_Dealer* dealer = _sceneCardsDealer.get();
  if (!dealer) {
    engine::log::error("SceneFailedPanel: no card dealer; the current scene is chosen");
    // Takes the first dealable name, or an empty string when the list is empty, and goes through
    // cardChosen so the callback still runs.
    startSequence(cardChosen(_sceneNames_toShow.empty() ? std::string() : _sceneNames_toShow.front()));
    co_return;
  }
  dealer->gameObject().setActive(true);
  // Show does not unsubscribe, so a restart after dealing arrives here still subscribed. Removing
  // first keeps one subscription, and one click starts one cardChosen.
  if (_subscribedToDealer) dealer->_on_SceneCard_clicked.remove({this, &SceneFailedPanel::OnSceneCard_Selected});
  dealer->_on_SceneCard_clicked.add({this, &SceneFailedPanel::OnSceneCard_Selected});
  _subscribedToDealer = true;
  dealer->dealSceneCards_promptToSelect(_sceneNames_toShow);
}

void SceneFailedPanel::OnSceneCard_Selected(const std::string& sceneName) { startSequence(cardChosen(sceneName)); }

// Takes the name by value because the coroutine uses it after the delay, when a reference from the
// click could be dangling.
engine::Sequence SceneFailedPanel::cardChosen(std::string sceneName) {
  _step = Step::CallingBack;
  co_await engine::WaitRealtimeSeconds{kCallbackDelay};
  // The callback may start a restart in place: the panel still fades out behind it.
  OnSelected callback = std::move(m_OnNextScene_selected);
  // Emptied before the call, so a second click during the delay finds no callback and the choice
  // is delivered once.
  m_OnNextScene_selected = nullptr;
  if (callback) callback(sceneName);
  playClip(_wholePanel_anim.get(), _fadeOutEntirePanel_CLIP);
  co_await engine::WaitRealtimeSeconds{clipLength(_fadeOutEntirePanel_CLIP)};
  RevertPanel_toOriginalState();
}

void SceneFailedPanel::RevertPanel_toOriginalState() {
  _step = Step::Off;
  listenToTouches(false);
  // Only the panel's animated object is switched off; this component's own object stays active.
  if (AnimateEvenWhenPaused* whole = _wholePanel_anim.get()) whole->gameObject().setActive(false);
  if (NextScene_3_Cards_Dealer* dealer = _sceneCardsDealer.get()) {
    if (_subscribedToDealer) dealer->_on_SceneCard_clicked.remove({this, &SceneFailedPanel::OnSceneCard_Selected});
    _subscribedToDealer = false;
    dealer->RevertDealer_toOriginalState();
  }
}

// The four clip pointers are not visited here, only the handles.
void SceneFailedPanel::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_wholePanel_anim", _wholePanel_anim);
  engine::field(v, "_recoveredGold_text", _recoveredGold_text);
  engine::field(v, "_recoveredGold_anim", _recoveredGold_anim);
  engine::field(v, "_sceneCardsDealer", _sceneCardsDealer);
}

}  // namespace hw
