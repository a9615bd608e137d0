// SceneCompletionManager: the completion judge of a play scene, on its end zone. It opens the run
// when the knight passes the start zone and completes it when the knight stands in the end zone
// while no engaged living monster remains: it takes the completion snapshot (pace, villagers
// saved, difficulty played, reward size), raises the scene's difficulty for a medium or large
// reward, saves the scene gold, tells the progress record, plays the completion text and then
// pauses the game for the win panel. The next-scene choice loads that scene or restarts in place.
//
// Rules:
// - An end-zone contact counts once per frame (same game time), not while `ignoreOnEnter_lock` is
//   held, not after completion, and not while the knight is dying. A contact while monsters are
//   engaged shows the warning line, again only after 4 s without contact.
// - An in-place restart makes a fresh timer and lock at once and clears the completion 40 frames
//   later; until then the end zone ignores the knight.
// - A completed scene stays won: the knight's death after it fails nothing (isCompleted()).
// The scene's single instance; a second destroys itself and registers nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/interface_handle.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/physics/trigger_listener.h"
#include "game/foundation/FunctionPointers.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/PermissionsLock.h"
#include "game/player/I_VillagerGroup.h"
#include "game/scenes/flow/SceneCompleted_Data.h"

namespace hw {

class SceneStartEnd_GlowingWall;

class SceneCompletionManager : public Monobehoover, public engine::physics::TriggerListener {
 public:
  /// The run's clock in scaled game time.
  class QuickTimer {
   public:
    float _sceneStartTime = 0;
    float _completedTime = -1;
    void BeginTimer(float now) { _sceneStartTime = now; }
    void FinishTimer(float now) { _completedTime = now; }
    float elapsedTime_upToNow(float now) const { return now - _sceneStartTime; }
    float time_upToCompletion() const { return _completedTime - _sceneStartTime; }
    bool isFinished() const { return _completedTime != -1; }
  };

  static constexpr float _delayBetweenReEnter = 4;
  static constexpr int32_t kFramesIgnoredAfterRestart = 40;
  static constexpr const char* kEngagedWarning = "Defeat all the engaged monsters to enter this end-zone!";

  /// Editor data: the end wall, and the villager group whose registered villagers count as saved
  /// (unset: the scene's group, VillagerGroup_Access).
  engine::Handle<SceneStartEnd_GlowingWall> _myWall;
  engine::InterfaceHandle<I_VillagerGroup> _villagerGroup;

  /// Raised once the completion presentation ended and the win panel's moment came (the game is
  /// paused then); the win panel, or a bot, listens.
  ZeroArgFunctionPointer onShowCompletionPanel;

  static SceneCompletionManager* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  PermissionsMultiLock& ignoreOnEnter_lock() { return _ignoreOnEnter_lock; }
  const QuickTimer& timer() const { return _timer; }
  bool isCompleted() const { return _isCompleted; }
  const std::optional<SceneCompleted_Data>& completionSnapshot() const { return _completionSnapshot; }
  int32_t collectedGold() const { return _collectedGold; }

  /// No engaged living monster is left in the scene's fight zone.
  bool canPlayerCompleteYet() const;
  void OnStartingZonePassed();
  void OnEndingZonePassed();
  void Continue_SceneCompletion();
  void ShowCompletionPanel();
  void OnNextScene_Selected(const std::string& newScene);

  /// Judging proper: the snapshot, the reward size, and whether the difficulty was raised.
  void incrementDifficulty_ifCan(SceneCompleted_Data& snapshot, bool& haveIncremented, RewardSize& rewardSize);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void OnDestroy_callback() override;
  void onTriggerStay(engine::physics::Collider& other) override;
  bool wantsTriggerStay() const override { return true; }

 private:
  void Initiate_SceneCompletion();
  void OnCurrSceneRestart();
  engine::Sequence clearCompletionLater();
  float now() const;

  static inline engine::Handle<SceneCompletionManager> _instance;
  bool _claimed = false;
  PermissionsMultiLock _ignoreOnEnter_lock;
  QuickTimer _timer;
  bool _isCompleted = false;
  bool _pausedForPanel = false;
  float _playerEnterTime = -999999;
  std::optional<SceneCompleted_Data> _completionSnapshot;
  int32_t _collectedGold = 0;
  int _playerLayer = -1;
};

}  // namespace hw
