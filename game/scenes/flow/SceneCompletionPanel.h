// SceneCompletionPanel: the win panel that follows a completed scene while the game is paused. In
// one chain it shows the scene's name and level, counts up the villagers saved and names the pace,
// waits for a touch, turns the saved villagers into up to three eyes, shows the saved scene gold,
// deals the loot containers, lets the player spend one eye per peek into a container, choose one
// container and confirm it, gives that container's gems to the craft items and shows them as
// reward tokens one touch at a time, and deals the next-scene cards; the card's scene goes back to
// the completion judge two seconds after the tap.
//
// Rules:
// - The eyes are the villagers of the completion snapshot (0 to 3; another count keeps the last
//   launch's number, 3 on a new panel). A container already peeked spends no eye; once the eyes
//   are spent a click chooses (and highlights) a container, and the confirm button takes it.
// - The chosen container's rewards are given once, at the confirmation, before the tokens show.
// - One panel serves every completion of a scene restarted in place: the fade-out returns it to
//   its starting state; the eye count of the last launch stays.
// Waits are in real time; fades and anchor moves are unscaled tweens; clips play on paused-time
// animators (a missing clip counts as 0 s). The scene's single instance, claimed on its first
// update (which also switches it off); a second destroys itself.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/foundation/FunctionPointers.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/touch/TouchInfo.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/RevertTransform.h"
#include "game/progression/Reward_CraftLootToken.h"
#include "game/scenes/flow/EndPanel_clips.h"
#include "game/scenes/flow/NextScene_Cards.h"
#include "game/scenes/flow/SceneCompleted_LootContainer.h"

namespace hw {

class SceneCompletionPanel : public Monobehoover {
 public:
  enum class CurrStage {
    showingIntro = 0,
    waiting_firstClick = 1,
    criteriaPoints_to_eyes = 2,
    waiting_use_eyes_peek = 3,
    waiting_lootFinalChoose = 4,
    showing_notSelected_loot = 5,
    showing_selectedLoot = 6
  };
  /// Where the chain stands, for whoever watches the panel (a bot, a test).
  enum class Step { Off, Intro, FirstTouch, GoldBox, Peeking, Choosing, Confirming, Tokens, Cards, CallingBack };
  static constexpr float kCallbackDelay = 2.0f;

  engine::Handle<engine::ui::CanvasGroup> _mainPanel_canvGroup;
  engine::Handle<engine::ui::Button> _confirmLootButton;
  engine::Handle<AnimateEvenWhenPaused> _wholePanel_anim, _headerText_AnimComponent, _villagerCriterion_AnimComponent,
      _timeTakenCriterion_AnimComponent, _confirmLoot_AnimComponent, _rewardedGold_anim;
  std::vector<engine::Handle<AnimateEvenWhenPaused>> _eyes_animComponents;
  std::vector<engine::Handle<RevertTransform>> _revertTransforms;
  end_panels::ClipPtr _fadeIn_wholePanel, _Expand_BottomSection_More_CLIP, _expand_BottomSection_fully_CLIP,
      _fadeOut_entirePanel_CLIP, _HeaderSlide_SceneName_texts_CLIP, _slideOut_villagerCriterion_CLIP,
      _slideOut_timeTakenCriterion_CLIP, _hideVillagerCriterion_CLIP, _confirmLootButton_Show_CLIP,
      _show_rewardedGold_CLIP, _hide_rewardedGold_CLIP, _rmv_used_eye_CLIP;
  engine::Handle<engine::ui::Text> _rewardedGold_txt, _sceneName_text, _sceneLvl_text, _numVillagersSavedNumber_text,
      _timeTakenValue_text;
  std::vector<engine::Handle<engine::ui::Image>> _savedVillager_eyes;
  std::vector<engine::Handle<SceneCompleted_LootContainer>> _LootContainers;
  engine::Handle<Reward_CraftLootToken_Spawner> _rewardTokens_spawner;
  engine::Handle<NextScene_3_Cards_Dealer> _sceneCards_dealer;

  static SceneCompletionPanel* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  using OnSelected = engine::Delegate<void(const std::string&)>;
  void Launch(OnSelected OnNextScene_selected, const std::vector<std::string>& nextScenes_names,
              int32_t numRewarded_sceneGold);
  void OnSceneCard_Selected(const std::string& sceneName);
  void FadeOutPanel_revertToOriginalState();
  void RevertPanel_toOriginalState();
  void LootContainer_wasClicked(engine::Object* container);

  CurrStage stage() const { return _stage; }
  Step step() const { return _step; }
  int32_t numEyes_toShow() const { return _numEyes_toShow; }
  int32_t numEyes_used() const { return _numEyes_used; }
  SceneCompleted_LootContainer* chosenContainer() const { return _chosenContainer.get(); }
  int32_t numRewarded_sceneGold() const { return _numRewarded_sceneGold; }
  const std::vector<std::string>& sceneNames_toShow() const { return _sceneNames_toShow; }
  /// The chain waits for a touch anywhere.
  bool waitsForTouch() const { return _waitingForTouch; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  engine::Sequence chain();
  engine::Sequence villagerCount(int32_t villagers);
  engine::Sequence waitForTouch_crtn();
  engine::Sequence goldBox();
  engine::Sequence finalChoice();
  engine::Sequence hideOthers();
  engine::Sequence rewardTokens();
  engine::Sequence cardChosen(std::string sceneName);
  engine::Sequence fadeOutAndRevert();
  void OnAny_PointerDown(const TouchInfoRef& touch);
  void OnTouched(const TouchInfoRef& touch);
  void OnConfirmClicked();
  void Spread_eyes(int32_t n, float duration);
  void fadeText(engine::ui::Text* text, float target, float duration);
  void fadeImage(engine::ui::Image* img, float target, float duration);
  void unsubscribeContainers();
  void stopListening();

  static inline engine::Handle<SceneCompletionPanel> _instance;
  bool _claimed = false;
  CurrStage _stage = CurrStage::showingIntro;
  Step _step = Step::Off;
  int32_t _numEyes_toShow = 3;
  int32_t _numEyes_used = 0;
  int32_t _numRewarded_sceneGold = 0;
  engine::Handle<SceneCompleted_LootContainer> _chosenContainer;
  StringArgFunctionPointer _OnNextScene_Selected;
  OnSelected _callbackHeld;
  bool _holdsCallback = false;
  std::vector<std::string> _sceneNames_toShow;
  engine::SequenceHandle _fadeOut_andRevert_crtn;
  bool _touched = false;
  bool _waitingForTouch = false;
  bool _touchRegistered = false;
  bool _confirmClicked = false;
  bool _goldHidden = false;
  bool _listeningToConfirm = false;
  bool _subscribedToContainers = false;
  bool _subscribedToDealer = false;
};

}  // namespace hw
