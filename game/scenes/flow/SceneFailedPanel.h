// SceneFailedPanel: the failure panel the knight's death shows. It shows itself, then the gold the
// death kept, waits for a touch that puts the gold away, and deals the next-scene cards of the loss
// list; the chosen scene goes back to the death manager two seconds after the tap, then the panel
// fades out and returns to its starting state. A touch during either show clip jumps it to its end.
//
// Rules:
// - Show while the panel already runs starts it over with the new list (one chain at a time).
// - The callback is held once: an equal callback given again replaces it.
// - The cards deal only the scenes the content has (NextScene_3_Cards_Dealer::dealableScenes).
// Waits are in real time (the game is paused 0.7 s after the panel shows). The scene's single
// instance, claimed on its first update; a second destroys itself.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/touch/TouchInfo.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/scenes/flow/EndPanel_clips.h"
#include "game/scenes/flow/NextScene_Cards.h"
#include "game/scenes/flow/PlayerDeathManager.h"

namespace hw {

class SceneFailedPanel : public Monobehoover, public I_SceneFailedPanel {
 public:
  /// Real seconds from the card tap to the callback, and after the gold box hides.
  static constexpr float kCallbackDelay = 2.0f;
  static constexpr float kAfterGoldHidden = 0.9f;

  engine::Handle<AnimateEvenWhenPaused> _wholePanel_anim;
  end_panels::ClipPtr _showWholePanel_CLIP, _fadeOutEntirePanel_CLIP;
  engine::Handle<engine::ui::Text> _recoveredGold_text;
  engine::Handle<AnimateEvenWhenPaused> _recoveredGold_anim;
  end_panels::ClipPtr _showRecoveredGold_CLIP, _hideRecoveredGold_CLIP;
  engine::Handle<NextScene_3_Cards_Dealer> _sceneCardsDealer;

  static SceneFailedPanel* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  void Show(const std::vector<std::string>& nextScenes_names, OnSelected onNextScene_selected,
            int32_t recoveredGoldNum) override;
  void OnSceneCard_Selected(const std::string& sceneName);
  void RevertPanel_toOriginalState();

  enum class Step { Off, ShowingPanel, ShowingGold, WaitingToHideGold, HidingGold, Dealing, CallingBack };
  Step step() const { return _step; }
  int32_t recoveredGoldNum() const { return _recoveredGoldNum; }
  const std::vector<std::string>& sceneNames_toShow() const { return _sceneNames_toShow; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  void HideElements();
  engine::Sequence chain();
  engine::Sequence showEntirePanel();
  engine::Sequence cardChosen(std::string sceneName);
  void OnAnyTouch(const TouchInfoRef& touch);
  AnimateEvenWhenPaused::Callback markCompleted();
  void listenToTouches(bool on);

  static inline engine::Handle<SceneFailedPanel> _instance;
  bool _claimed = false;
  bool _hurry = false;
  bool _completed = false;
  bool _listening = false;
  bool _subscribedToDealer = false;
  Step _step = Step::Off;
  std::vector<std::string> _sceneNames_toShow;
  OnSelected m_OnNextScene_selected;
  int32_t _recoveredGoldNum = 0;
};

}  // namespace hw
