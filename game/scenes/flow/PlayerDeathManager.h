// PlayerDeathManager: fails the scene when the knight's death has played. It reports the loss to the
// scene-progress record (which lowers the scene's difficulty), keeps 30 % of the scene gold (rounded
// down) as saved gold, holds the main page scroller on the gameplay page, shows the failure panel
// with the loss list and pauses the game 0.7 s of real time later. The panel's card choice unpauses,
// records the choice and restarts the scene in place or loads the chosen one.
//
// Rules:
// - A scene already completed stays won: a death after completion fails nothing (logged).
// - A card chosen before the pending pause came drops that pause, so it never falls on the scene
//   that starts next.
// - With no failure panel (`_failedPanel` unset), the fallback band `_fallbackRoot` shows the kept
//   gold in `_fallbackGold_txt` and the next touch picks the current scene (a restart in place).
// - The scene's gold counter shows the kept gold too (its coins in flight land first), so the
//   counter and the panel or band agree.
// The scene's single instance; a second destroys itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/interface_handle.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/small_function.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/touch/TouchInfo.h"
#include "game/player/PlayerCharacter.h"

namespace hw {

/// The scene's failure panel as the death manager sees it: it shows the kept gold and the cards of
/// `nextScenes`, and calls `onSelected` with the chosen scene name.
class I_SceneFailedPanel {
 public:
  virtual ~I_SceneFailedPanel() = default;
  using OnSelected = engine::SmallFunction<void(const std::string&)>;
  virtual void Show(const std::vector<std::string>& nextScenes, OnSelected onSelected, int32_t recoveredGold) = 0;
};

class PlayerDeathManager : public Monobehoover, public I_PlayerDeathManager {
 public:
  /// Real seconds between showing the panel and pausing the game.
  static constexpr float kPauseDelay = 0.7f;
  /// The share of the scene gold a death keeps.
  static constexpr float kKeptShare = 0.3f;

  engine::InterfaceHandle<I_SceneFailedPanel> _failedPanel;
  engine::Handle<engine::GameObject> _fallbackRoot;
  engine::Handle<engine::ui::Text> _fallbackGold_txt;

  static PlayerDeathManager* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }
  /// floor(gold x 0.3) in 32-bit floating point.
  static int32_t keptGold(int32_t sceneGold);

  void Launch() override;
  void OnSceneSelected(const std::string& newScene);

  /// The scene is failing: from Launch until a scene card was chosen.
  bool isFailing() const { return _failing; }
  /// The fallback band waits for the touch that restarts the scene.
  bool isWaitingForFallbackTouch() const { return _fallbackWaiting; }
  int32_t lastKeptGold() const { return _keptGold; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void OnDestroy_callback() override;

 private:
  engine::Sequence ShowPanel_then_PauseGame(int32_t recoveredGold);
  engine::Sequence fallbackPanel(int32_t recoveredGold);
  void OnFallbackTouched(const TouchInfoRef& touch);
  void releaseScroller();
  void stopFallback();

  static inline engine::Handle<PlayerDeathManager> _instance;
  bool _claimed = false;
  bool _failing = false;
  bool _holdsScroller = false;
  bool _fallbackWaiting = false;
  bool _fallbackTouched = false;
  int32_t _keptGold = 0;
  engine::SequenceHandle _panelSequence;
  engine::SequenceHandle _fallbackSequence;
};

}  // namespace hw
