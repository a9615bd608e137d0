// The tutorial's script: set-up, the opening and closing, the 21 steps, and the prompts and
// pointers every lesson shares. The lessons themselves are in BasicTutorialManager_lessons.cpp.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/abilities/SpearOrcAbilities.h"
#include "game/monsters/spawning/MonsterSpawner.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"
#include "game/player/VillagerPlayer_MoveUIController.h"
#include "game/player/villagers/Villager_UI_ScreenMark.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/presentation/ui/RevertTransform.h"
#include "game/progression/Inventory.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/LoadScreen_InterScenes.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/SceneBegan_Panel.h"
#include "game/scenes/flow/SceneCompletionManager.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include "game/scenes/flow/SceneStarting_Zone.h"
#include "game/scenes/tutorial/BasicTutorialManger_sceneObjs.h"
#include "game/scenes/tutorial/TutorialPanels_Builder.h"
#include "game/scenes/tutorial/TutorialRefs.h"

namespace hw {

using tutorial_refs::knight;
using tutorial_refs::pauseButton;
using tutorial_refs::scroller;

bool BasicTutorialManager::isTutorialScene() {
  return CurrentScene_Info::thisSceneName() == SceneLoading::SwitchingScenes::basicTutorial_scene;
}

// Returns false without starting anything when there is no instance or its set-up is unfinished,
// so a false result means the script is not running and the call can be made again. True means the
// chain has been started, not that it has ended.
bool BasicTutorialManager::showWhenReady(const std::string& goToScene_whenDone) {
  BasicTutorialManager* tutorial = instance();
  if (!tutorial || !tutorial->_initComplete()) return false;
  tutorial->ShowTutorial(goToScene_whenDone);
  return true;
}

// The hook is a static function that looks up the instance on each call, so it does no harm that a
// duplicate component installs it too. A duplicate fails the singleton claim and leaves _claimed
// unset, which turns its Start and OnDestroy into no-ops.
void BasicTutorialManager::Awake_callback() {
  _showTutorialHook = &showWhenReady;
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _claimed = true;
}

// The order matters: the panels are built before the four transforms are recorded, because the
// handles to record may only be filled by the build. HideElements later returns those transforms
// to the poses recorded here. The completion flag is set last, so it stands only once everything
// above it has been done.
void BasicTutorialManager::Start_FirstUpdate() {
  if (!_claimed) return;
  if (!isTutorialScene()) {
    // Only the tutorial scene has the tutorial: anywhere else the component takes itself away.
    world().destroy(this);
    // Leaving here keeps the completion flag unset on a component that is about to be destroyed,
    // and no placeholder or panels are made in other scenes.
    return;
  }
  ensurePlaceholder();
  _bso = BasicTutorialManger_sceneObjs::instance();
  if (BasicTutorialManger_sceneObjs* bso = _bso.get())
    bso->validate();
  else
    engine::log::error("BasicTutorialManager: the scene has no tutorial scene objects; the lessons that need them end at once");
  // The knight may not exist yet. The handle then stays empty, and lockKnight and unlockKnight
  // look it up again when they need it.
  if (PlayerCharacter* k = knight()) _playerLoco = k->playerLocomotion();
  // A parent that is already set means the panels are there, so they are not built a second time.
  if (!_panels_mainParent) tutorial_panels::build(world(), *this);
  for (const H<RevertTransform>& r : {_2_fingersSwipeRight_Panel_revertTransf, _swipeToCraftPage_panel_revertTransf,
                                      _craftStackSplitting_revertTransf, _craftedToken_panel_revertTransf})
    if (RevertTransform* rt = r.get()) rt->Record();
  _initCompleteFlag = true;
}

// A duplicate owns neither the placeholder nor the singleton slot and must not clear them. The
// holder may already be gone with the scene, in which case its handle gives null and there is
// nothing to destroy.
void BasicTutorialManager::OnDestroy_callback() {
  if (!_claimed) return;
  if (engine::GameObject* go = _abil_placeholderGO.get()) world().destroy(go);
  if (_instance.get() == this) _instance = {};
}

// Can be called while a run is in progress: the old sequences are stopped first, so two chains
// don't drive the same panels and locks, and the new one begins again at step 1. The object is
// made active before the sequence is started on it.
void BasicTutorialManager::ShowTutorial(const std::string& goToScene_whenDone) {
  _isWaitingToShowTutorial = false;
  _isShowingTutorial = true;
  engine::log::info("Basic tutorial manager Launched");
  _goToScene_whenDone = goToScene_whenDone;
  gameObject().setActive(true);
  stopAllSequences();
  startSequence(actionsChain());
}

// Starts the step as a sequence of this component and waits on its handle, so the caller resumes
// only when the step has ended. The step is therefore a separate sequence beside the chain, which
// is why a restart stops the whole set and not just the chain.
engine::Sequence BasicTutorialManager::run(engine::Sequence s) {
  engine::SequenceHandle h = startSequence(std::move(s));
  co_await engine::WaitForSequence{h};
}

// Runs the steps strictly one after another, and each must end before the next begins. _step holds
// 1 to 21 while the script runs and goes back to 0 after the closing, so it tells where a stalled
// tutorial is waiting.
engine::Sequence BasicTutorialManager::actionsChain() {
  _step = 1;
  Core::PauseGame(false);
  co_await run(OnChainStart());
  _step = 2;
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  // Counted in real time, so the pause before the welcome lasts one second whatever the game's
  // time scale.
  co_await engine::WaitRealtimeSeconds{1};
  _step = 3;
  co_await run(show_WelcomePanels());
  _step = 4;
  co_await run(tryMoveVillagers());
  _step = 5;
  co_await run(wait_Villagers_visitLocations());
  _step = 6;
  co_await run(panel_movePlayer());
  _step = 7;
  co_await run(waitPlayer_walkInto_StartWall());
  _step = 8;
  co_await run(wait_defeat_FirstMonster());
  _step = 9;
  co_await run(killMoreMonsters_tellAboutGold());
  _step = 10;
  co_await run(practice_moreMonsters(groupTemplate(3), 2, groupSpawner(3), 3));
  _step = 11;
  co_await run(show_swipeAnotherPage());
  _step = 12;
  co_await run(show_Abils_panel());
  _step = 13;
  co_await run(onReturn_abilsPage_toMainGamePage());
  _step = 14;
  co_await run(practice_moreMonsters(groupTemplate(4), 3, groupSpawner(4), 4));
  _step = 15;
  co_await run(PauseInspectMonsters());
  _step = 16;
  co_await run(wait_swipeToCraftPage());
  _step = 17;
  co_await run(welcomeCrafting());
  _step = 18;
  co_await run(craft_AbilToken());
  _step = 19;
  co_await run(wait_goTo_ShopPage());
  _step = 20;
  co_await run(waitExitShop_toMainPage());
  _step = 21;
  OnChainEnd();
  // Completion is recorded before leaving the scene, so it holds even when the load screen can't
  // be launched and the tutorial scene restarts.
  set_CompletedAtLeastOnce();
  _isWaitingToShowTutorial = false;
  _isShowingTutorial = false;
  _step = 0;
  const std::string destination = _goToScene_whenDone;
  // When the destination is the scene already running, it is restarted directly and no load screen
  // is asked for.
  if (destination == CurrentScene_Info::thisSceneName()) {
    Core::Restart_CurrentScenes();
    co_return;
  }
  LoadScreen_InterScenes* screen = LoadScreen_InterScenes::get_screen_ofCurrentScene();
  if (!screen || !screen->Launch(destination)) {
    engine::log::error("BasicTutorialManager: no load screen took the player to \"" + destination +
                       "\"; the tutorial scene restarts instead");
    Core::Restart_CurrentScenes();
  }
}

// Puts the scene under the script's control. The locks are taken with this component as owner, and
// OnChainEnd gives them back under the same owner, so a lock added here needs its release there.
// Missing scene parts are skipped, and the lessons still go on.
engine::Sequence BasicTutorialManager::OnChainStart() {
  HideElements();
  if (SceneCompletionManager* judge = SceneCompletionManager::instance()) judge->ignoreOnEnter_lock().Lock(this);
  SceneStarting_Zone::OnlyColor_mode(true);
  if (Game_PageScroller* pages = scroller()) {
    // The page is turned before the scroller is locked, so the lessons begin on the main page and
    // the lock then holds it there.
    if (pages->mainGameplayPage()) pages->Force_GoToPage(pages->mainGameplayPage());
    pages->_lock.Lock(this);
  }
  if (VillagerPlayer_MoveUIController* input = VillagerPlayer_MoveUIController::instance()) {
    input->movePlayer_byTouch_lock().Lock(this);
    input->moveVillagers_byTouch_lock().Lock(this);
  }
  if (Villager_UI_ScreenMark* mark = Villager_UI_ScreenMark::instance()) {
    mark->Hide();
    mark->keepHidden_lock.Lock(this);
  }
  lockKnight(true, true);
  if (PauseGame_inspectMonsters* pause = pauseButton()) {
    pause->_allowToggle_lock.Lock(this);
    pause->_allowShowSwipeHintText_lock.Lock(this);
  }
  if (Inventory* inv = Inventory::getInventory_ofLocalPlayer()) {
    // Waited for, because the craft tokens rebuilt below must be made from the inventory after it
    // has entered tutorial mode.
    co_await run(inv->Enter_BasicTutorMode_crtn());
  } else {
    engine::log::error("BasicTutorialManager: no inventory; the tutorial plays on the player's own records");
  }
  tutorial_refs::rebuildCraftTokens();
}

// Undoes OnChainStart in one go, with no waiting between the steps, so the scene isn't left half
// released for a frame. It runs before the chain restarts or leaves the scene.
void BasicTutorialManager::OnChainEnd() {
  if (BasicTutorialManger_sceneObjs* bso = _bso.get()) bso->Revert();
  if (SceneCompletionManager* judge = SceneCompletionManager::instance()) judge->ignoreOnEnter_lock().quit_the_lock(this);
  if (VillagerPlayer_MoveUIController* input = VillagerPlayer_MoveUIController::instance()) {
    input->movePlayer_byTouch_lock().quit_the_lock(this);
    input->moveVillagers_byTouch_lock().quit_the_lock(this);
  }
  if (Villager_UI_ScreenMark* mark = Villager_UI_ScreenMark::instance()) {
    mark->Show();
    mark->keepHidden_lock.quit_the_lock(this);
  }
  SceneStarting_Zone::OnlyColor_mode(false);
  // The same order as at the opening: the inventory leaves tutorial mode first, and the tokens are
  // then rebuilt from what it holds afterwards.
  if (Inventory* inv = Inventory::getInventory_ofLocalPlayer()) inv->Exit_BasicTutorialMode();
  tutorial_refs::rebuildCraftTokens();
  unlockKnight(true, true);
  if (PauseGame_inspectMonsters* pause = pauseButton()) {
    pause->_allowShowSwipeHintText_lock.quit_the_lock(this);
    // A restarted script never released the single-owner toggle lock taken at its opening.
    pause->_allowToggle_lock.Unlock(this);
    // With a pause button, the game is resumed through it once its toggle lock is released. Only
    // without one is Core told directly.
    pause->PauseManual(false);
  } else {
    Core::PauseGame(false);
  }
  if (Game_PageScroller* pages = scroller()) pages->_lock.quit_the_lock(this);
}

// Clears away whatever an earlier, interrupted run may have left on screen, which is why it covers
// panels of late lessons too, although it is called at the opening.
void BasicTutorialManager::HideElements() {
  if (SceneBegan_Panel* begin = SceneBegan_Panel::instance()) begin->Instant_HideAway();
  if (BasicTutorialManger_sceneObjs* bso = _bso.get()) bso->Revert();
  for (const H<AnimateEvenWhenPaused>& p :
       {_clicker_a, _clicker_b, _welcome_anim, _taskExplainPanel_anim, _moveVillagersPanel_anim, _clickToMoveKnight_Anim,
        _onPlayerExit_safeZone_Anim, _moreGold_panel_Anim, _2_fingers_clickers_Anim, _plzRead_abilInfo_panel_Anim,
        _2fingersReminder_panel_Anim, _tell_villagersUIcircle_panel_Anim, _pauseCheckMonsters_panel_Anim,
        _craftWelcome_panel_Anim, _craftMakeAbilToken_panel_Anim, _craftStackSplitting_panel_Anim,
        _craftedToken_panel_Anim, _tutorialComplete_panel_Anim, _pressAltAbil_panel_Anim})
    revertPanel(p.get(), true);
  // These two are only switched off and keep their present parent, unlike the panels above, which
  // go back under the main one.
  for (const H<AnimateEvenWhenPaused>& p : {_2_fingersSwipeRight_Panel_Anim, _swipeToCraftPage_panel_Anim})
    revertPanel(p.get(), false);
  // Done after the reparenting, so the recorded pose has the last word on where these transforms
  // stand.
  for (const H<RevertTransform>& r : {_2_fingersSwipeRight_Panel_revertTransf, _swipeToCraftPage_panel_revertTransf,
                                      _craftStackSplitting_revertTransf, _craftedToken_panel_revertTransf})
    if (RevertTransform* rt = r.get()) rt->Revert();
}

// The panel is switched off even when there is no main parent to move it to. It is cut off at
// once, with no hide clip, unlike hidePanel.
void BasicTutorialManager::revertPanel(AnimateEvenWhenPaused* panel, bool reparent) {
  if (!panel) return;
  if (reparent)
    if (RectT* home = _panels_mainParent.get()) panel->gameObject().setParent(&home->gameObject(), true);
  panel->gameObject().setActive(false);
}

// Prompts and pointers ---------------------------------------------------------------------------

void BasicTutorialManager::showPanel(AnimateEvenWhenPaused* panel) {
  // The panel is activated before its clip is set and played. No completion callback is given, so
  // it stays up after the clip until something hides it.
  if (!panel) return;
  panel->gameObject().setActive(true);
  panel->setClip(_showPopupPanel_CLIP);
  panel->Play({}, true);
}

// Returns as soon as the hide clip starts. The panel stays active while the clip plays and is
// switched off by the callback at its end.
void BasicTutorialManager::hidePanel(AnimateEvenWhenPaused* panel, const ClipPtr& hideClip) {
  if (!panel) return;
  panel->setClip(hideClip);
  // The callback runs later, when the panel may have been destroyed, so it holds a handle and not
  // the raw pointer.
  H<AnimateEvenWhenPaused> h(panel);
  panel->Play([h] {
    if (AnimateEvenWhenPaused* p = h.get()) p->gameObject().setActive(false);
  }, true);
}

// A counter rather than a flag, so several prompts can wait at once, each comparing with the value
// it noted itself. With 4 noted, one touch makes it 5 and two registered callbacks make it 6;
// either differs from 4 and ends the wait.
void BasicTutorialManager::onTouchMark(const TouchInfoRef&) { ++_touchMarks; }

// The registration serves one touch only, so each wait has to make its own.
void BasicTutorialManager::registerTouchMark() {
  if (TouchHelper* touches = TouchHelper::instance())
    touches->OnAnyTouchDown_ONCE(TouchInfoArg_FuncPtr(this, &BasicTutorialManager::onTouchMark));
  else
    engine::log::error("BasicTutorialManager: no touch tracker; a prompt that waits for a touch waits for ever");
}

// Touches during the delay don't count, since the counter is read and the callback registered only
// after it. A delay of zero or less is skipped. The sequence ends when the hide clip begins, not
// when it finishes, and a panel destroyed meanwhile is simply not hidden.
engine::Sequence BasicTutorialManager::hidePanel_if_touchedScreen(H<AnimateEvenWhenPaused> panel, ClipPtr panelHide_clip,
                                                                  float secToWait_beforeAnyTouch) {
  if (secToWait_beforeAnyTouch > 0) co_await engine::WaitRealtimeSeconds{secToWait_beforeAnyTouch};
  const uint64_t before = _touchMarks;
  registerTouchMark();
  while (_touchMarks == before) co_await engine::NextFrame{};
  hidePanel(panel.get(), panelHide_clip);
}

// Both anchors go to one point, given as a fraction of the parent: an x of 0.25 lies a quarter of
// the way across. This matches the viewport only while the parent spans the screen. The anchored
// position is an offset from that point, not another fraction.
void BasicTutorialManager::moveClicker_toViewportPos(RectT* clicker_rt, glm::vec2 pos01) {
  if (!clicker_rt) return;
  clicker_rt->setAnchors(pos01, pos01);
  clicker_rt->setAnchoredPosition({0.5f, 0.5f});
}

// Borrows the target as parent just long enough to centre the clicker on it, then gives it back to
// its old parent. This relies on the second setParent keeping the place reached on screen. If
// either transform is missing, the clicker stays where it was.
void BasicTutorialManager::moveClicker_toTmpParent(RectT* clicker_rt, RectT* tmpParent) {
  if (!clicker_rt || !tmpParent) return;
  engine::GameObject* parent = clicker_rt->gameObject().parent();
  clicker_rt->gameObject().setParent(&tmpParent->gameObject(), true);
  clicker_rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  clicker_rt->setAnchoredPosition({0.5f, 0.5f});
  clicker_rt->gameObject().setParent(parent, true);
}

void BasicTutorialManager::play_2_finger_swipe_cursor(glm::vec2 viewportPos, bool isRight) {
  AnimateEvenWhenPaused* swipe = _2_fingers_clickers_Anim.get();
  if (!swipe) return;
  moveClicker_toViewportPos(swipe->gameObject().getComponent<RectT>(), viewportPos);
  swipe->gameObject().setActive(true);
  swipe->setClip(_2_fingersClickers_swipeLeft_CLIP);
  // There is only a left-swipe clip, so a right swipe is shown by a negative x scale. Taking the
  // absolute value first makes repeated calls agree: 1 becomes -1, and -1 stays -1 instead of
  // flipping back. The number gets the same sign, because two negative scales multiply to a
  // positive one and keep it readable inside a mirrored parent.
  auto mirror = [isRight](engine::GameObject& go) {
    glm::vec3 s = go.transform().localScale();
    s.x = isRight ? -std::abs(s.x) : std::abs(s.x);
    go.transform().setLocalScale(s);
  };
  mirror(swipe->gameObject());
  if (RectT* number = _2_fingers_clicker_number.get()) mirror(number->gameObject());
  swipe->Play({}, true);
}

// Leads the player through two moves, pausing and then swiping, and follows the pause state both
// ways: if the player resumes before swiping, the pointer at the pause button comes back. It ends
// when the destination page is the current one.
engine::Sequence BasicTutorialManager::prompt_swipePage_fromMainPage(glm::vec2 swipingCursor_viewPos, bool isRight,
                                                                     H<RectT> destinPage) {
  // The player has to pause before swiping, so the toggle lock from the opening is released here.
  // This method doesn't take it again.
  if (PauseGame_inspectMonsters* pause = pauseButton()) pause->_allowToggle_lock.Unlock(this);
  AnimateEvenWhenPaused* clicker = _clicker_a.get();
  if (clicker) {
    moveClicker_toTmpParent(clicker->gameObject().getComponent<RectT>(), _pauseButton_tempParent.get());
    clicker->gameObject().setActive(true);
  }
  // Starts as the opposite of the real state, so the first pass sees a change and shows a pointer
  // at once. In a running game it starts true, isPaused gives false, and the press-and-slide clip
  // plays.
  bool paused = !Core::isPaused();
  for (;;) {
    if (Core::isPaused() != paused) {
      paused = Core::isPaused();
      AnimateEvenWhenPaused* a = _clicker_a.get();
      AnimateEvenWhenPaused* swipe = _2_fingers_clickers_Anim.get();
      if (paused) {
        if (a && a->isPlaying()) a->ToLastFrame_thenComplete(false);
        play_2_finger_swipe_cursor(swipingCursor_viewPos, isRight);
      } else {
        if (swipe && swipe->isPlaying()) swipe->ToLastFrame_thenComplete(false);
        if (a) {
          a->gameObject().setActive(true);
          a->setClip(_clicker_press_and_slideRight_CLIP);
          a->Play({}, true);
        }
      }
    }
    Game_PageScroller* pages = scroller();
    // A missing scroller or page also ends the prompt, so the script doesn't wait for a page that
    // can't be reached. Both pointers are finished and switched off in each case.
    if (!pages || !destinPage || pages->currPage() == destinPage.get()) {
      for (const H<AnimateEvenWhenPaused>& p : {_clicker_a, _2_fingers_clickers_Anim})
        if (AnimateEvenWhenPaused* anim = p.get()) {
          anim->ToLastFrame_thenComplete(true);
          anim->gameObject().setActive(false);
        }
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

// Helpers ---------------------------------------------------------------------------------------

std::string BasicTutorialManager::groupTemplate(int group) const {
  const BasicTutorialManger_sceneObjs* bso = _bso.get();
  return bso ? std::string(bso->monsterTemplate(group)) : std::string();
}

// Gives an empty handle when there are no scene objects or no spawner for the group, so the caller
// has to check it.
engine::Handle<MonsterSpawner> BasicTutorialManager::groupSpawner(int group) const {
  const BasicTutorialManger_sceneObjs* bso = _bso.get();
  return H<MonsterSpawner>(bso ? bso->monsterSpawner(group) : nullptr);
}

// A monster whose handle has gone empty counts as defeated, and so does one already bound to die.
// With one gone, one dying and one alive the result is false; once the third is dying it is true.
// An empty list gives true, so the list must be filled before it is asked about.
bool BasicTutorialManager::areDefeated(const std::vector<H<MonsterCharacter>>& monsters) {
  return std::none_of(monsters.begin(), monsters.end(), [](const H<MonsterCharacter>& h) {
    const MonsterCharacter* m = h.get();
    return m && !m->is_will_die();
  });
}

// Acts on the spawners listed for the group and passes over those that are gone or have no region.
// openGroup walks the same list, so the two undo each other.
void BasicTutorialManager::closeGroup(int group) {
  if (BasicTutorialManger_sceneObjs* bso = _bso.get())
    for (const auto& h : bso->spawnersToLock(group))
      if (MonsterSpawner* s = h.get())
        if (MonsterSpawner_Region* r = s->mspawnRegion()) r->Close(true);
}

void BasicTutorialManager::openGroup(int group) {
  if (BasicTutorialManger_sceneObjs* bso = _bso.get())
    for (const auto& h : bso->spawnersToLock(group))
      if (MonsterSpawner* s = h.get())
        if (MonsterSpawner_Region* r = s->mspawnRegion()) r->Open(true);
}

// A false argument leaves that lock as it is and doesn't release it: lockKnight(true, false) stops
// the walking and doesn't touch the turning.
void BasicTutorialManager::lockKnight(bool moving, bool rotating) {
  if (!_playerLoco)
    if (PlayerCharacter* k = knight()) _playerLoco = k->playerLocomotion();
  if (PlayerKnightLocomotion* loco = _playerLoco.get()) {
    if (moving) loco->stopMoving_lock().Lock(this);
    if (rotating) loco->stopRotating_lock().Lock(this);
  }
}

// Gives back only what this component locked, so another owner's hold on the knight is not
// affected.
void BasicTutorialManager::unlockKnight(bool moving, bool rotating) {
  if (!_playerLoco)
    if (PlayerCharacter* k = knight()) _playerLoco = k->playerLocomotion();
  if (PlayerKnightLocomotion* loco = _playerLoco.get()) {
    if (moving) loco->stopMoving_lock().quit_the_lock(this);
    if (rotating) loco->stopRotating_lock().quit_the_lock(this);
  }
}

// Uses the same lock and owner as the opening, so a lesson that needs a page change must call
// unlockScroller first.
void BasicTutorialManager::lockScroller() {
  if (Game_PageScroller* pages = scroller()) pages->_lock.Lock(this);
}

void BasicTutorialManager::unlockScroller() {
  if (Game_PageScroller* pages = scroller()) pages->_lock.quit_the_lock(this);
}

// 0 is the shop, 1 crafting and 2 the main page. Any other number gives the abilities page, so a
// wrong index such as 7 is not reported. The result is null without a scroller.
BasicTutorialManager::RectT* BasicTutorialManager::page(int which) const {
  Game_PageScroller* pages = scroller();
  if (!pages) return nullptr;
  switch (which) {
    case 0: return pages->shopPage();
    case 1: return pages->craftingPage();
    case 2: return pages->mainGameplayPage();
    default: return pages->abilitiesPage();
  }
}

// The page itself is checked as well, because otherwise a missing page would compare equal to a
// missing current page and give true.
bool BasicTutorialManager::onPage(int which) const {
  Game_PageScroller* pages = scroller();
  RectT* p = page(which);
  return pages && p && pages->currPage() == p;
}

// Does nothing unless both are present, so a panel is not left without a parent.
void BasicTutorialManager::moveUnder(AnimateEvenWhenPaused* panel, RectT* parent) {
  if (panel && parent) panel->gameObject().setParent(&parent->gameObject(), true);
}

void BasicTutorialManager::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_panels_mainParent", _panels_mainParent);
  engine::field(v, "_pauseButton_tempParent", _pauseButton_tempParent);
  engine::field(v, "_goToScene_whenDone", _goToScene_whenDone);
}

}  // namespace hw

namespace hw {
// Gives null before the placeholder is first made and after a restart has ended it. Callers that
// need one should use ensurePlaceholder.
DetainingPoke* BasicTutorialManager::placeholderAbil() const { return _placeholderAbil.get(); }

DetainingPoke* BasicTutorialManager::ensurePlaceholder() {
  // A scene restart ends the scene's abilities, this one with them: it is made again when gone.
  if (DetainingPoke* kept = _placeholderAbil.get()) return kept;
  // The ability can be gone while its holder is still there. Removing the old holder first leaves
  // no more than one placeholder object.
  if (engine::GameObject* old = _abil_placeholderGO.get()) world().destroy(old);
  engine::GameObject* holder = world().createObject("placeholder");
  _abil_placeholderGO = holder;
  _placeholderAbil = holder->addComponent<DetainingPoke>();
  return _placeholderAbil.get();
}
}  // namespace hw
