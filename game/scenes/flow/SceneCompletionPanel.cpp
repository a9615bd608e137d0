/*
 * Plays the win panel as one long coroutine that shows the completion results step by step and
 * awaits its child sequences in turn, except the villager count, which runs beside it. Player
 * input comes in through callbacks that leave their result in shared fields, such as the stage,
 * the touch flag, the spent eyes, the chosen container and the confirm flag; the sequences poll
 * these once a frame. Launch prepares the hidden state and records the poses before the coroutine
 * starts, and the revert puts them back so that the same object can be launched again. Each kind
 * of listener has a flag, so teardown knows what is still subscribed.
 */
#include "game/scenes/flow/SceneCompletionPanel.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/scenes/flow/ClassicScene_Rewards.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/scenes/flow/SceneCompletionManager.h"
#include "game/scenes/flow/SceneCompletion_AnnounceText.h"

namespace hw {

using end_panels::clipLength;
using end_panels::clipToFirstFrame;
using end_panels::playClip;

namespace {
const char* paceName(SceneCompleteSpeed s) {
  switch (s) {
    case SceneCompleteSpeed::Fast:
      return "Fast";
    case SceneCompleteSpeed::Medium:
      return "Medium";
    case SceneCompleteSpeed::Slow:
      return "Slow";
    default:
      return "Unknown";
  }
}
/// The eyes' horizontal anchors for 1, 2 and 3 eyes.
constexpr std::array<std::array<float, 3>, 3> kEyeAnchors = {{{0.5f, 0, 0}, {0.3f, 0.7f, 0}, {0.19f, 0.5f, 0.81f}}};
}  // namespace

void SceneCompletionPanel::Awake_callback() {
  _sceneNames_toShow.reserve(3);  // the cards: a launch in play keeps to this room, made with the scene
}

// A duplicate leaves before `_claimed` is set, so its destruction does not clear the real
// instance. This has to run before Launch, since it switches the object off; instance() stays
// empty until then, so a caller who goes through it cannot launch too early.
void SceneCompletionPanel::Start_FirstUpdate() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _claimed = true;
  end_panels::setAlpha(_mainPanel_canvGroup.get(), 0);
  gameObject().setActive(false);
}

void SceneCompletionPanel::OnDestroy_callback() {
  stopListening();
  unsubscribeContainers();
  if (_claimed && _instance.get() == this) _instance = {};
}

// Ends a pending touch wait and a pending confirmation, on destruction, relaunch or revert.
// `_touchRegistered` does not say which of the two touch callbacks is waiting, so both are
// removed.
void SceneCompletionPanel::stopListening() {
  if (_touchRegistered)
    if (TouchHelper* touches = TouchHelper::instance()) {
      touches->rmv_onAnyTouchDownONCE(TouchInfoArg_FuncPtr(this, &SceneCompletionPanel::OnTouched));
      touches->rmv_onAnyTouchDownONCE(TouchInfoArg_FuncPtr(this, &SceneCompletionPanel::OnAny_PointerDown));
    }
  _touchRegistered = false;
  _waitingForTouch = false;
  if (_listeningToConfirm)
    if (engine::ui::Button* b = _confirmLootButton.get()) b->onClick.remove({this, &SceneCompletionPanel::OnConfirmClicked});
  _listeningToConfirm = false;
}

// The flag is set with the first container dealt, so this may run when just some of them are
// subscribed; it goes over the whole list either way. A second call does nothing.
void SceneCompletionPanel::unsubscribeContainers() {
  if (!_subscribedToContainers) return;
  for (const auto& h : _LootContainers)
    if (SceneCompleted_LootContainer* c = h.get()) c->_wasClicked.remove({this, &SceneCompletionPanel::LootContainer_wasClicked});
  _subscribedToContainers = false;
}

// Starts a run from any state. A panel that is still showing is stopped and reverted first, so
// that the recording below starts from the restored layout and not from a half-played one. That
// revert also zeroes the gold and switches the object off, which is why the gold is stored and the
// object activated after it.
void SceneCompletionPanel::Launch(OnSelected OnNextScene_selected, const std::vector<std::string>& nextScenes_names,
                                  int32_t numRewarded_sceneGold) {
  if (_step != Step::Off) {
    engine::log::warning("SceneCompletionPanel: launched again while it shows; it starts over");
    stopAllSequences();
    stopListening();
    unsubscribeContainers();
    RevertPanel_toOriginalState();
  }
  NextScene_3_Cards_Dealer::dealableScenes(nextScenes_names, _sceneNames_toShow);
  _numRewarded_sceneGold = numRewarded_sceneGold;
  gameObject().setActive(true);
  // Scaled time stands still from here on. Each timed wait of the chain therefore uses real
  // seconds and each tween is unscaled; a scaled one would hang until the game resumes.
  Core::PauseGame(true);
  // The completion text has said its piece: the panel takes the screen.
  if (SceneCompletion_AnnounceText* text = SceneCompletion_AnnounceText::instance()) text->gameObject().setActive(false);
  // The callback of the previous launch is taken out before the new one goes in. Otherwise a
  // second completion after an in-place restart would report one card tap twice. The held copy
  // exists for this removal, and it is made before the parameter is moved away.
  if (_holdsCallback) _OnNextScene_Selected.remove(_callbackHeld);
  _callbackHeld = OnNextScene_selected;
  _holdsCallback = true;
  _OnNextScene_Selected.add(std::move(OnNextScene_selected));
  // Hide and record.
  for (const engine::Handle<engine::ui::Text>* h : {&_numVillagersSavedNumber_text, &_timeTakenValue_text})
    if (engine::ui::Text* t = h->get()) t->color.a = 0;
  for (const auto& h : _savedVillager_eyes)
    if (engine::ui::Image* eye = h.get()) eye->color.a = 0;
  if (engine::ui::Button* b = _confirmLootButton.get()) b->gameObject().setActive(false);
  if (NextScene_3_Cards_Dealer* dealer = _sceneCards_dealer.get()) {
    // The dealer records its layout before it is switched off; step 13 brings it back when the
    // cards are dealt.
    dealer->RecordTransforms_and_HideElements();
    dealer->gameObject().setActive(false);
  }
  // Recording has to come before the chain starts: the revert returns to the pose taken here, so a
  // pose taken in mid-animation would stay with the panel for later launches.
  for (const auto& r : _revertTransforms)
    if (RevertTransform* t = r.get()) t->Record();
  clipToFirstFrame(_headerText_AnimComponent.get(), _HeaderSlide_SceneName_texts_CLIP);
  clipToFirstFrame(_villagerCriterion_AnimComponent.get(), _slideOut_villagerCriterion_CLIP);
  clipToFirstFrame(_timeTakenCriterion_AnimComponent.get(), _slideOut_timeTakenCriterion_CLIP);
  clipToFirstFrame(_confirmLoot_AnimComponent.get(), _confirmLootButton_Show_CLIP);
  clipToFirstFrame(_wholePanel_anim.get(), _Expand_BottomSection_More_CLIP);  // the lower section waits
  startSequence(chain());
}

// Fades from the text's present alpha to `target`; a missing text is skipped, so callers can pass
// a handle's pointer unchecked.
void SceneCompletionPanel::fadeText(engine::ui::Text* text, float target, float duration) {
  if (!text) return;
  engine::tween::TweenRunner::ensure(world())
      .toFloat(text, [text] { return text->color.a; }, [text](float a) { text->color.a = a; }, target, duration)
      .setEase(engine::tween::Ease::Linear)
      .setUnscaled(true);
}

void SceneCompletionPanel::fadeImage(engine::ui::Image* img, float target, float duration) {
  if (!img) return;
  engine::tween::TweenRunner::ensure(world())
      .toFloat(img, [img] { return img->color.a; }, [img](float a) { img->color.a = a; }, target, duration)
      .setEase(engine::tween::Ease::Linear)
      .setUnscaled(true);
}

// Gathers all eyes at the middle (x = 0.5), then slides the first `n` apart, keeping their
// vertical anchors. With n = 2 the table's second row applies: eye 0 goes to 0.3 and eye 1 to 0.7,
// while eye 2 stays in the middle, invisible since Launch set its alpha to 0. An `n` outside 1 to
// 3 has no row in the table, so the eyes are just gathered.
void SceneCompletionPanel::Spread_eyes(int32_t n, float duration) {
  for (size_t i = 0; i < _savedVillager_eyes.size(); ++i) {
    engine::ui::Image* eye = _savedVillager_eyes[i].get();
    auto* rt = eye ? eye->gameObject().getComponent<engine::ui::RectTransform>() : nullptr;
    if (!rt) continue;
    rt->setAnchors({0.5f, rt->anchorMin().y}, {0.5f, rt->anchorMax().y});
    if (n < 1 || n > 3 || i >= static_cast<size_t>(n)) continue;
    const float x = kEyeAnchors[static_cast<size_t>(n - 1)][i];
    engine::tween::TweenRunner::ensure(world())
        .toFloat(rt, [rt] { return rt->anchorMin().x; },
                 [rt](float a) { rt->setAnchors({a, rt->anchorMin().y}, {a, rt->anchorMax().y}); }, x, duration)
        .setUnscaled(true);
  }
}

// Reacts in the first-click stage alone, so a touch that arrives at another time cannot throw the
// stage back.
void SceneCompletionPanel::OnAny_PointerDown(const TouchInfoRef& /*touch*/) {
  if (_stage == CurrStage::waiting_firstClick) _stage = CurrStage::criteriaPoints_to_eyes;
}

void SceneCompletionPanel::OnTouched(const TouchInfoRef& /*touch*/) { _touched = true; }

// Waits for one new touch. The flag is cleared before the callback is registered, so an earlier
// touch does not count. All waits share this one flag, so two of them must not overlap; the
// callers await each one before they start the next. Without a touch tracker the flag is set at
// once, and the chain goes on instead of hanging.
engine::Sequence SceneCompletionPanel::waitForTouch_crtn() {
  _touched = false;
  _waitingForTouch = true;
  if (TouchHelper* touches = TouchHelper::instance()) {
    touches->OnAnyTouchDown_ONCE(TouchInfoArg_FuncPtr(this, &SceneCompletionPanel::OnTouched));
    _touchRegistered = true;
  } else {
    engine::log::error("SceneCompletionPanel: no touch tracker; the wait for a touch is skipped");
    _touched = true;
  }
  while (!_touched) co_await engine::NextFrame{};
  _touchRegistered = false;
  _waitingForTouch = false;
}

// Adds one every 0.1 s: for 3 villagers it shows 1 at once, 2 after 0.1 s and 3 after 0.2 s. The
// "0" is overwritten before the first wait, so it stays visible only when nobody was saved. The
// chain waits 0.45 s beside it, so a count of 6 or more is still running when the pace appears.
// The text is looked up again on each pass because it may be gone after a wait.
engine::Sequence SceneCompletionPanel::villagerCount(int32_t villagers) {
  engine::ui::Text* count = _numVillagersSavedNumber_text.get();
  fadeText(count, 1, 0.1f);
  if (count) count->setText("0");
  for (int32_t k = 1; k <= villagers; ++k) {
    if (engine::ui::Text* t = _numVillagersSavedNumber_text.get()) t->setText(std::to_string(k));
    co_await engine::WaitRealtimeSeconds{0.1f};
  }
}

engine::Sequence SceneCompletionPanel::chain() {
  const SceneCompletionManager* judge = SceneCompletionManager::instance();
  // Copied by value because the chain runs over many frames and the judge clears its completion
  // after a restart. Without a snapshot the panel still runs, on default data, so the player can
  // reach the next-scene cards.
  const SceneCompleted_Data snapshot =
      judge && judge->completionSnapshot() ? *judge->completionSnapshot() : SceneCompleted_Data{};
  if (!judge || !judge->completionSnapshot())
    engine::log::error("SceneCompletionPanel: no completion snapshot; the panel shows an empty run");
  // 1. Fade in.
  _step = Step::Intro;
  _stage = CurrStage::showingIntro;
  end_panels::setAlpha(_mainPanel_canvGroup.get(), 1);
  playClip(_wholePanel_anim.get(), _fadeIn_wholePanel);
  co_await engine::WaitRealtimeSeconds{0.2f};
  // 2. The header.
  if (engine::ui::Text* t = _sceneName_text.get()) t->setText(CurrentScene_Info::thisSceneName());
  // Difficulty counts from 0 and the shown level from 1, so difficulty 2 reads "Scene Level: 3".
  // It is the difficulty that was played, without the raise this completion may have brought.
  if (engine::ui::Text* t = _sceneLvl_text.get())
    t->setText("Scene Level: " + std::to_string(snapshot.difficulty_whenCompleted + 1));
  playClip(_headerText_AnimComponent.get(), _HeaderSlide_SceneName_texts_CLIP);
  playClip(_villagerCriterion_AnimComponent.get(), _slideOut_villagerCriterion_CLIP);
  playClip(_timeTakenCriterion_AnimComponent.get(), _slideOut_timeTakenCriterion_CLIP);
  co_await engine::WaitRealtimeSeconds{0.2f};
  // 3. The villager count runs on while the chain goes on.
  startSequence(villagerCount(snapshot.villagers_whenCompleted));
  co_await engine::WaitRealtimeSeconds{0.45f};
  // 4. The pace, then the first touch.
  if (engine::ui::Text* t = _timeTakenValue_text.get()) t->setText(paceName(snapshot.speed_whenCompleted));
  fadeText(_timeTakenValue_text.get(), 1, 0.5f);
  _step = Step::FirstTouch;
  // Set before the callback is registered, because OnAny_PointerDown ignores touches in any other
  // stage, and the loop below ends only when the stage changes.
  _stage = CurrStage::waiting_firstClick;
  if (TouchHelper* touches = TouchHelper::instance()) {
    touches->OnAnyTouchDown_ONCE(TouchInfoArg_FuncPtr(this, &SceneCompletionPanel::OnAny_PointerDown));
    _touchRegistered = true;
    _waitingForTouch = true;
  } else {
    _stage = CurrStage::criteriaPoints_to_eyes;
  }
  while (_stage == CurrStage::waiting_firstClick) co_await engine::NextFrame{};
  _touchRegistered = false;
  _waitingForTouch = false;
  // 5. Villagers to eyes (from the snapshot).
  fadeText(_numVillagersSavedNumber_text.get(), 0, 0.2f);
  co_await engine::WaitRealtimeSeconds{0.2f};
  const int32_t v = snapshot.villagers_whenCompleted;
  if (v >= 0 && v <= 3)
    _numEyes_toShow = v;
  else
    engine::log::warning("SceneCompletionPanel: " + std::to_string(v) + " villagers saved; the eyes stay at " +
                         std::to_string(_numEyes_toShow));
  // Capped to the eye images that exist: 3 eyes with 2 images become 2. The fade loop below
  // indexes the images up to this number, and the peek step waits until that many eyes are spent.
  _numEyes_toShow = std::min<int32_t>(_numEyes_toShow, static_cast<int32_t>(_savedVillager_eyes.size()));
  Spread_eyes(_numEyes_toShow, 0.2f);
  for (int32_t i = 0; i < _numEyes_toShow; ++i) fadeImage(_savedVillager_eyes[static_cast<size_t>(i)].get(), 1, 0.15f);
  co_await engine::NextFrame{};
  // 6. The lower section opens.
  playClip(_wholePanel_anim.get(), _Expand_BottomSection_More_CLIP);
  co_await engine::WaitRealtimeSeconds{clipLength(_Expand_BottomSection_More_CLIP)};
  // 7. The gold box.
  _step = Step::GoldBox;
  co_await engine::WaitForSequence{startSequence(goldBox())};
  // 8. The containers, each with its own draw.
  ClassicScene_Rewards* rules = ClassicScene_Rewards::instance();
  if (!rules) engine::log::error("SceneCompletionPanel: the scene has no reward rules; the containers stay empty");
  for (const auto& h : _LootContainers) {
    SceneCompleted_LootContainer* c = h.get();
    if (!c) continue;
    const int32_t d = snapshot.difficulty_whenCompleted;
    // Made anew for each container, so without reward rules, or with a size outside the four
    // cases, the container is dealt empty. It can still be clicked and chosen, and the chain can
    // finish.
    LootCounts rewards;
    if (rules) switch (snapshot.rewardSize_whenCompleted) {
        case RewardSize::tiny:
          rewards = rules->Give_TinyRewards_sceneDone(d);
          break;
        case RewardSize::small:
          rewards = rules->Give_SmallRewards_sceneDone(d);
          break;
        case RewardSize::medium:
          rewards = rules->Give_MediumRewards_sceneDone(d);
          break;
        case RewardSize::large:
          rewards = rules->Give_LargeRewards_sceneDone(d);
          break;
      }
    c->AssignRewards(std::move(rewards));
    c->ShowContainer();
    // Each container takes clicks as soon as it is dealt, 0.15 s apart, while later ones are still
    // to come. An early click already spends an eye or, when there are no eyes, already chooses.
    c->_wasClicked.add({this, &SceneCompletionPanel::LootContainer_wasClicked});
    _subscribedToContainers = true;
    co_await engine::WaitRealtimeSeconds{0.15f};
  }
  // 9. The peeks.
  _step = Step::Peeking;
  // With no eyes to show, the wait below ends at once. A container can cost at most one eye, so
  // the wait needs at least as many containers as eyes to come to an end.
  _stage = CurrStage::waiting_use_eyes_peek;
  while (_numEyes_used < _numEyes_toShow) co_await engine::NextFrame{};
  // 10. The final choice and its confirmation.
  _step = Step::Choosing;
  co_await engine::WaitForSequence{startSequence(finalChoice())};
  // 11. The others go.
  co_await engine::WaitForSequence{startSequence(hideOthers())};
  // 12. The tokens.
  _step = Step::Tokens;
  co_await engine::WaitForSequence{startSequence(rewardTokens())};
  // 13. The cards.
  _step = Step::Cards;
  if (AnimateEvenWhenPaused* whole = _wholePanel_anim.get()) whole->gameObject().setActive(true);
  if (NextScene_3_Cards_Dealer* dealer = _sceneCards_dealer.get()) {
    // A subscription left from an earlier run is removed first, so one tap starts one callback
    // sequence.
    if (_subscribedToDealer) dealer->_on_SceneCard_clicked.remove({this, &SceneCompletionPanel::OnSceneCard_Selected});
    dealer->_on_SceneCard_clicked.add({this, &SceneCompletionPanel::OnSceneCard_Selected});
    _subscribedToDealer = true;
    dealer->dealSceneCards_promptToSelect(_sceneNames_toShow);
  } else {
    engine::log::error("SceneCompletionPanel: no card dealer; the current scene is chosen");
    // Answers in the player's place, so the launch callback still gets a scene and the flow does
    // not stop here.
    OnSceneCard_Selected(CurrentScene_Info::thisSceneName());
  }
  co_await engine::NextFrame{};
}

// Shows the gold until a touch dismisses it. A touch during the opening clip just jumps to the
// clip's last frame, and a second touch is then needed to close the box; a touch after the clip
// has ended closes it directly.
engine::Sequence SceneCompletionPanel::goldBox() {
  AnimateEvenWhenPaused* gold = _rewardedGold_anim.get();
  if (gold) gold->gameObject().setActive(true);
  if (engine::ui::Text* t = _rewardedGold_txt.get()) t->setText(std::to_string(_numRewarded_sceneGold));
  end_panels::jumpToEnd(gold);
  playClip(gold, _show_rewardedGold_CLIP);
  co_await engine::WaitForSequence{startSequence(waitForTouch_crtn())};
  if (AnimateEvenWhenPaused* g = _rewardedGold_anim.get(); g && g->isPlaying()) {
    g->ToLastFrame_thenComplete(false);
    co_await engine::WaitForSequence{startSequence(waitForTouch_crtn())};
  }
  // Cleared before the hide clip starts: if it were cleared afterwards, a callback that came at
  // once would be lost and the loop below would keep waiting. The callback holds a handle instead
  // of `this`, since the panel may be gone when the clip ends.
  _goldHidden = false;
  playClip(_rewardedGold_anim.get(), _hide_rewardedGold_CLIP, [self = engine::Handle<SceneCompletionPanel>(this)] {
    if (SceneCompletionPanel* panel = self.get()) panel->_goldHidden = true;
  });
  while (!_goldHidden) co_await engine::NextFrame{};
  if (AnimateEvenWhenPaused* g = _rewardedGold_anim.get()) {
    g->setClip(nullptr);
    g->gameObject().setActive(false);
  }
}

// Serves both peeking and choosing, and tells them apart by the eye counters, not by the stage.
// The click that spends the last eye still peeks; the next one chooses.
void SceneCompletionPanel::LootContainer_wasClicked(engine::Object* object) {
  auto* container = dynamic_cast<SceneCompleted_LootContainer*>(object);
  if (!container) return;
  if (_numEyes_used < _numEyes_toShow) {
    if (container->isPeeked()) return;  // no eye is spent twice on one container
    ++_numEyes_used;
    // Eyes are used up from the last to the first: with 3 to show, the first peek gives 3 - 1 = 2,
    // the next 1, then 0. The used eye stays visible, dimmed to a quarter.
    const int32_t eye = _numEyes_toShow - _numEyes_used;
    if (eye >= 0 && static_cast<size_t>(eye) < _eyes_animComponents.size())
      playClip(_eyes_animComponents[static_cast<size_t>(eye)].get(), _rmv_used_eye_CLIP);
    if (eye >= 0 && static_cast<size_t>(eye) < _savedVillager_eyes.size())
      fadeImage(_savedVillager_eyes[static_cast<size_t>(eye)].get(), 0.25f, 0.2f);
    container->Peek_whatsInside();
    return;
  }
  // Choosing is open until the confirmation: another click replaces the choice and moves the
  // highlight to the new container.
  _chosenContainer = engine::Handle<SceneCompleted_LootContainer>(container);
  for (const auto& h : _LootContainers)
    if (SceneCompleted_LootContainer* c = h.get()) c->Hightlight_asSelected(c == container);
}

void SceneCompletionPanel::OnConfirmClicked() { _confirmClicked = true; }

// Waits for a choice, offers the confirm button, then grants the rewards of whichever container is
// chosen when the confirmation is seen, not of the first one clicked.
engine::Sequence SceneCompletionPanel::finalChoice() {
  while (!_chosenContainer.get()) co_await engine::NextFrame{};
  _step = Step::Confirming;
  playClip(_confirmLoot_AnimComponent.get(), _confirmLootButton_Show_CLIP);
  playClip(_villagerCriterion_AnimComponent.get(), _hideVillagerCriterion_CLIP);
  // Cleared because the panel is reused: a confirmation from an earlier launch would otherwise
  // accept this choice at once.
  _confirmClicked = false;
  if (engine::ui::Button* b = _confirmLootButton.get()) {
    b->gameObject().setActive(true);
    b->onClick.add({this, &SceneCompletionPanel::OnConfirmClicked});
    _listeningToConfirm = true;
  } else {
    engine::log::error("SceneCompletionPanel: no confirm button; the chosen container is taken");
    _confirmClicked = true;
  }
  while (!_confirmClicked || !_chosenContainer.get()) co_await engine::NextFrame{};
  if (engine::ui::Button* b = _confirmLootButton.get()) {
    if (_listeningToConfirm) b->onClick.remove({this, &SceneCompletionPanel::OnConfirmClicked});
    b->gameObject().setActive(false);
  }
  _listeningToConfirm = false;
  // Clicks are cut off before the rewards are given, so the choice cannot change while hideOthers
  // and rewardTokens still work with it.
  unsubscribeContainers();
  if (SceneCompleted_LootContainer* chosen = _chosenContainer.get()) chosen->ApplyRewards_toLocalPlayer();
}

// Clears the stage for the tokens. The chosen container is moved aside but not hidden, because
// rewardTokens passes its rectangle to the spawner with each token and hides it afterwards.
engine::Sequence SceneCompletionPanel::hideOthers() {
  playClip(_wholePanel_anim.get(), _expand_BottomSection_fully_CLIP);
  co_await engine::WaitRealtimeSeconds{clipLength(_expand_BottomSection_fully_CLIP)};
  for (const auto& h : _LootContainers)
    if (SceneCompleted_LootContainer* c = h.get()) c->hide_peephole();
  co_await engine::WaitRealtimeSeconds{0.3f};
  for (const auto& h : _LootContainers)
    if (SceneCompleted_LootContainer* c = h.get(); c && c != _chosenContainer.get()) c->HideContainer();
  co_await engine::WaitRealtimeSeconds{0.6f};
  if (SceneCompleted_LootContainer* chosen = _chosenContainer.get()) {
    chosen->Hightlight_asSelected(false);
    chosen->Move_to_leftSide();
  }
}

// Shows one token per gem kind, then all of them together, and moves on by touch. Two kinds take
// four touches: one after each token, one more before the joint view and one to leave it. With no
// rewards, or no container left, a single touch is enough.
engine::Sequence SceneCompletionPanel::rewardTokens() {
  co_await engine::WaitRealtimeSeconds{0.2f};
  SceneCompleted_LootContainer* chosen = _chosenContainer.get();
  // A copy, because the loop suspends between tokens and the container may change or go away in
  // the meantime.
  const LootCounts pairs = chosen ? chosen->itemsForReward_copy() : LootCounts{};
  for (const auto& [gem, count] : pairs) {
    if (SceneCompleted_LootContainer* c = _chosenContainer.get()) {
      c->playRecoil_GivingRewards();
      if (Reward_CraftLootToken_Spawner* spawner = _rewardTokens_spawner.get())
        if (engine::ui::RectTransform* rt = c->rectTransf()) spawner->Show_NextToken(*rt, gem, count);
    }
    co_await engine::WaitForSequence{startSequence(waitForTouch_crtn())};
  }
  if (!pairs.empty()) co_await engine::WaitForSequence{startSequence(waitForTouch_crtn())};
  if (SceneCompleted_LootContainer* c = _chosenContainer.get()) c->HideContainer();
  Reward_CraftLootToken_Spawner* spawner = _rewardTokens_spawner.get();
  if (spawner) spawner->ShowAllTokens_atOnce();
  co_await engine::WaitForSequence{startSequence(waitForTouch_crtn())};
  if (Reward_CraftLootToken_Spawner* s = _rewardTokens_spawner.get()) s->Hide_AllTokens(0.2f);
  // Matches the 0.2 s given to the hiding, so the spawner is reverted after that time and not
  // during it.
  co_await engine::WaitRealtimeSeconds{0.2f};
  if (Reward_CraftLootToken_Spawner* s = _rewardTokens_spawner.get()) s->Revert();
}

void SceneCompletionPanel::OnSceneCard_Selected(const std::string& sceneName) { startSequence(cardChosen(sceneName)); }

// Takes the name by value: the sequence outlives the caller's string during the delay, and a
// reference could dangle by the time the callback runs.
engine::Sequence SceneCompletionPanel::cardChosen(std::string sceneName) {
  _step = Step::CallingBack;
  co_await engine::WaitRealtimeSeconds{kCallbackDelay};
  _OnNextScene_Selected(sceneName);
}

// A second call during the fade stops the first and starts over, so the panel is not reverted in
// the middle of the new fade.
void SceneCompletionPanel::FadeOutPanel_revertToOriginalState() {
  if (_fadeOut_andRevert_crtn) stopSequence(_fadeOut_andRevert_crtn);
  _fadeOut_andRevert_crtn = startSequence(fadeOutAndRevert());
}

engine::Sequence SceneCompletionPanel::fadeOutAndRevert() {
  playClip(_wholePanel_anim.get(), _fadeOut_entirePanel_CLIP);
  co_await engine::WaitRealtimeSeconds{clipLength(_fadeOut_entirePanel_CLIP)};
  _fadeOut_andRevert_crtn = {};
  RevertPanel_toOriginalState();
}

// Puts back what the chain changed and sets the step to Off, by which Launch recognises an idle
// panel. It stops no sequence itself; Launch does that before calling it. The launch callback
// stays registered until the next Launch replaces it.
void SceneCompletionPanel::RevertPanel_toOriginalState() {
  stopListening();
  unsubscribeContainers();
  _chosenContainer = {};
  _numRewarded_sceneGold = 0;
  _numEyes_used = 0;
  _stage = CurrStage::showingIntro;
  _step = Step::Off;
  for (const auto& r : _revertTransforms)
    if (RevertTransform* t = r.get()) t->Revert();
  for (const auto& h : _LootContainers)
    if (SceneCompleted_LootContainer* c = h.get()) c->Revert_toOriginalState();
  if (NextScene_3_Cards_Dealer* dealer = _sceneCards_dealer.get()) {
    if (_subscribedToDealer) dealer->_on_SceneCard_clicked.remove({this, &SceneCompletionPanel::OnSceneCard_Selected});
    _subscribedToDealer = false;
    dealer->RevertDealer_toOriginalState();
  }
  clipToFirstFrame(_headerText_AnimComponent.get(), _HeaderSlide_SceneName_texts_CLIP);
  clipToFirstFrame(_villagerCriterion_AnimComponent.get(), _slideOut_villagerCriterion_CLIP);
  clipToFirstFrame(_timeTakenCriterion_AnimComponent.get(), _slideOut_timeTakenCriterion_CLIP);
  clipToFirstFrame(_confirmLoot_AnimComponent.get(), _confirmLootButton_Show_CLIP);
  end_panels::setAlpha(_mainPanel_canvGroup.get(), 0);
  gameObject().setActive(false);
}

void SceneCompletionPanel::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_mainPanel_canvGroup", _mainPanel_canvGroup);
  engine::field(v, "_confirmLootButton", _confirmLootButton);
  engine::field(v, "_wholePanel_anim", _wholePanel_anim);
  engine::field(v, "_rewardedGold_txt", _rewardedGold_txt);
  engine::field(v, "_sceneName_text", _sceneName_text);
  engine::field(v, "_sceneLvl_text", _sceneLvl_text);
  engine::field(v, "_numVillagersSavedNumber_text", _numVillagersSavedNumber_text);
  engine::field(v, "_timeTakenValue_text", _timeTakenValue_text);
  engine::field(v, "_savedVillager_eyes", _savedVillager_eyes);
  engine::field(v, "_LootContainers", _LootContainers);
  engine::field(v, "_rewardTokens_spawner", _rewardTokens_spawner);
  engine::field(v, "_sceneCards_dealer", _sceneCards_dealer);
}

}  // namespace hw
