/*
 * Takes a run from its start zone to the choice of the next scene. OnStartingZonePassed starts the
 * timer; contact with the end zone, once no monster is engaged, judges the run, saves its gold and
 * plays the completion text, whose callback pauses the game and opens the panel. The chosen card
 * then loads another scene or restarts this one, and Core's restart callback clears the run.
 * _isCompleted lets one completion through per run, and _pausedForPanel marks a scroller lock that
 * must be given back.
 */
#include "game/scenes/flow/SceneCompletionManager.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/monsters/FightZone.h"
#include "game/player/PlayerCharacter.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/progression/Inventory.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/LoadScreen_InterScenes.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/ClassicScene_Rewards.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/scenes/flow/GameplayWarningsText.h"
#include "game/scenes/flow/LoadScene_del_Objects.h"
#include "game/scenes/flow/SceneCompletionPanel.h"
#include "game/scenes/flow/SceneCompletion_AnnounceText.h"
#include "game/scenes/flow/SceneProgress_AnnounceText.h"
#include "game/scenes/flow/SceneRemainingTime_tracker.h"
#include "game/scenes/flow/SceneStartEnd_GlowingWall.h"

namespace hw {

void SceneCompletionManager::Awake_callback() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _claimed = true;
  _playerLayer = engine::Layers::project().nameToLayer("Player");
  Core::register_OnSceneRestart(Callback0(this, &SceneCompletionManager::OnCurrSceneRestart));
}

void SceneCompletionManager::OnDestroy_callback() {
  if (!_claimed) return;
  Core::unregister_OnSceneRestart(Callback0(this, &SceneCompletionManager::OnCurrSceneRestart));
  // Destroyed while the panel is up, the manager still has to give back the lock held in its name.
  if (_pausedForPanel) {
    if (Game_PageScroller* pages = Game_PageScroller::instance()) pages->_lock.quit_the_lock(this);
  }
  if (_instance.get() == this) _instance = {};
}

float SceneCompletionManager::now() const { return static_cast<float>(world().clock().time); }

bool SceneCompletionManager::canPlayerCompleteYet() const {
  FightZone* zone = FightZone::instance();
  return !zone || zone->numAggroedMonsters_nonDead() == 0;
}

void SceneCompletionManager::OnStartingZonePassed() {
  if (!BasicTutorialManager::isShowingTutorial())
    SceneLoading::SwitchingScenes::StoreScene_asLatest_andUnstable(CurrentScene_Info::thisSceneName(), true);
  if (SceneRemainingTime_tracker* tracker = SceneRemainingTime_tracker::instance()) tracker->BeginProgress();
  _timer.BeginTimer(now());
}

// Using stay rather than enter lets a knight who waits in the zone complete as soon as no monster
// is engaged, without stepping out and in again.
void SceneCompletionManager::onTriggerStay(engine::physics::Collider& other) {
  if (other.gameObject().layer() != _playerLayer) return;
  OnEndingZonePassed();
}

void SceneCompletionManager::OnEndingZonePassed() {
  const float t = now();
  // The time test ignores a repeated contact at the same clock value, as when several colliders of
  // the knight report in one step.
  if (_ignoreOnEnter_lock.isLocked() || _isCompleted || t == _playerEnterTime) return;
  // A dying knight completes nothing: its death is already on its way to the failure panel.
  if (PlayerCharacter* knight = PlayerCharacter::instance())
    if (knight->is_will_die() || knight->isDeathSequenceRunning()) return;
  const float previousEnter = _playerEnterTime;
  if (canPlayerCompleteYet()) {
    _playerEnterTime = t;
    // Set before the completion starts, because contact reports can go on while the text plays and
    // would complete the run again.
    _isCompleted = true;
    if (SceneRemainingTime_tracker* tracker = SceneRemainingTime_tracker::instance()) tracker->SilentStop_Tracking();
    if (SceneProgress_AnnounceText* text = SceneProgress_AnnounceText::instance()) text->Hide_Silently();
    Initiate_SceneCompletion();
    if (SceneStartEnd_GlowingWall* wall = _myWall.get()) wall->playSound();
    return;
  }
  // Refused contacts also move _playerEnterTime, so standing in the zone keeps the gap small and
  // the warning does not repeat. Taking a delay of 2 s as an example, contact at 10.00 and again
  // at 10.02 shows nothing new, while coming back at 13.00 does.
  if (t - previousEnter >= _delayBetweenReEnter)
    if (GameplayWarningsText* warnings = GameplayWarningsText::instance())
      warnings->ShowHide_2sec_text(kEngagedWarning);
  _playerEnterTime = t;
}

void SceneCompletionManager::Initiate_SceneCompletion() {
  // The timer stops first because the pace is judged from it in incrementDifficulty_ifCan.
  _timer.FinishTimer(now());
  SceneCompleted_Data snapshot;
  bool raised = false;
  RewardSize size = RewardSize::tiny;
  incrementDifficulty_ifCan(snapshot, raised, size);
  _completionSnapshot = snapshot;
  _collectedGold = 0;
  if (Inventory* inventory = Inventory::getInventory_ofLocalPlayer()) {
    PlayerGameplay_Info& gold = inventory->_playerGameplay_info();
    // Read before the save, so the panel's figure does not depend on what saving does to the
    // counter.
    _collectedGold = gold._sceneGold();
    gold.save_SceneGold_toDisk();
  }
  SceneLoading::SwitchingScenes::OnCurrSceneWon(raised);
  if (SceneCompletion_AnnounceText* text = SceneCompletion_AnnounceText::instance()) {
    // A handle, since the text may call back after this manager is destroyed.
    auto self = engine::Handle<SceneCompletionManager>(this);
    text->Play_SceneCompleteText(raised, [self] {
      if (SceneCompletionManager* judge = self.get()) judge->Continue_SceneCompletion();
    });
  } else {
    Continue_SceneCompletion();  // no completion text in the scene: straight to the panel
  }
}

void SceneCompletionManager::incrementDifficulty_ifCan(SceneCompleted_Data& snapshot, bool& haveIncremented,
                                                       RewardSize& rewardSize) {
  const int32_t d = SceneDifficulty::thisSceneDifficulty_0based();
  SceneCompleteSpeed pace = SceneCompleteSpeed::Unknown;
  if (ClassicScene_Rewards* rules = ClassicScene_Rewards::instance()) {
    glm::vec2 limits{0};
    pace = rules->getScenePerformance(_timer.time_upToCompletion(), d, limits);
  } else {
    engine::log::warning("SceneCompletionManager: the scene has no reward rules; the pace counts as unknown");
  }
  // A group set on this manager goes first, then the scene's own; with neither, the reward is
  // sized for 0 villagers.
  I_VillagerGroup* villagers = _villagerGroup ? _villagerGroup.get() : VillagerGroup_Access::sceneGroup();
  const int32_t v = villagers ? villagers->numRegisteredVillagers() : 0;
  rewardSize = ClassicScene_Rewards::getRewardSize_classicScene(pace, v);
  snapshot.difficulty_whenCompleted = SceneDifficulty::thisSceneDifficulty_0based();
  snapshot.speed_whenCompleted = pace;
  snapshot.villagers_whenCompleted = v;
  snapshot.rewardSize_whenCompleted = rewardSize;
  haveIncremented = false;
  // Example: at difficulty 2, if that is below the maximum, a medium reward raises the scene while
  // the snapshot still says 2; at the maximum even a large one raises nothing and haveIncremented
  // stays false.
  if ((rewardSize == RewardSize::medium || rewardSize == RewardSize::large) &&
      d != SceneDifficulty::maxSceneDifficulty_0based) {
    SceneDifficulty::increment_classicDifficulty(CurrentScene_Info::thisSceneName(), true);
    haveIncremented = true;
  }
}

void SceneCompletionManager::Continue_SceneCompletion() { ShowCompletionPanel(); }

void SceneCompletionManager::ShowCompletionPanel() {
  Core::PauseGame(true);
  if (Game_PageScroller* pages = Game_PageScroller::instance()) {
    if (pages->mainGameplayPage()) pages->Force_GoToPage(pages->mainGameplayPage());
    pages->_lock.Lock(this);
    _pausedForPanel = true;
  }
  if (SceneCompletionPanel* panel = SceneCompletionPanel::instance())
    panel->Launch(SceneCompletionPanel::OnSelected(this, &SceneCompletionManager::OnNextScene_Selected),
                  SceneLoading::SwitchingScenes::record().scenes_forWhenWin, _collectedGold);
  onShowCompletionPanel();
}

void SceneCompletionManager::OnNextScene_Selected(const std::string& newScene) {
  if (Game_PageScroller* pages = Game_PageScroller::instance()) {
    if (pages->mainGameplayPage()) pages->Force_GoToPage(pages->mainGameplayPage());
    pages->_lock.quit_the_lock(this);
  }
  _pausedForPanel = false;
  Core::PauseGame(false);
  SceneLoading::SwitchingScenes::Store_scene_asLatest(newScene, false);
  // Names no scene, so it has to follow the call that makes the chosen one the latest.
  SceneLoading::SwitchingScenes::Store_LatestScene_asStable(false);
  SceneLoading::SwitchingScenes::Store_NextScenes_forWhenWin(newScene, false);
  SceneLoading::SwitchingScenes::Store_NextScenes_forWhenLoss(newScene, true);
  LoadScene_del_Objects* loader = LoadScene_del_Objects::instance();
  if (newScene != CurrentScene_Info::thisSceneName()) {
    // Behind this scene's load screen; a scene with only the plain screen switches at once.
    LoadScreen_InterScenes* screen = LoadScreen_InterScenes::get_screen_ofCurrentScene();
    // Launch answers whether the load screen took the switch over; without a screen, or on false,
    // the loader does it.
    if (!(screen && screen->Launch(newScene)) && loader) loader->loadAdditive_then_del_objects({newScene});
    return;
  }
  if (loader)
    loader->restartCurrentScenes();
  else
    Core::Restart_CurrentScenes();
  // A restart in place can leave the panel standing, so it is put back for the next win; a change
  // of scene has returned earlier.
  if (SceneCompletionPanel* panel = SceneCompletionPanel::instance()) panel->FadeOutPanel_revertToOriginalState();
}

void SceneCompletionManager::OnCurrSceneRestart() {
  _collectedGold = 0;
  _timer = QuickTimer();
  _ignoreOnEnter_lock = PermissionsMultiLock();
  // _isCompleted stays set for a few frames more, so a knight still reported in the end zone just
  // after the restart does not win the new run at once.
  startSequence(clearCompletionLater());
}

engine::Sequence SceneCompletionManager::clearCompletionLater() {
  co_await engine::WaitFrames{kFramesIgnoredAfterRestart};
  _isCompleted = false;
  _completionSnapshot.reset();
}

void SceneCompletionManager::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_myWall", _myWall);
  engine::field(v, "_villagerGroup", _villagerGroup);
}

}  // namespace hw
