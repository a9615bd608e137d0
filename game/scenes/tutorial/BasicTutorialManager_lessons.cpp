// The tutorial's lessons: moving the villagers and the knight, the fights, the ability page, the
// inspection of a monster, crafting and the shop. Each is a sequence on the manager that the script
// starts and waits for.
#include <limits>

#include "engine/content/object_tree.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/combat/AbilityGist.h"
#include "game/combat/Abil_StatChangeEnhancements.h"
#include "game/combat/CharacterStats.h"
#include "game/combat/e_coeffs.h"
#include "game/foundation/Core.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/abilities/SpearOrcAbilities.h"
#include "game/monsters/kinds/MonsterKinds.h"
#include "game/monsters/spawning/MonsterSpawner.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"
#include "game/player/VillagerPlayer_MoveUIController.h"
#include "game/player/villagers/DefZone.h"
#include "game/player/villagers/Villager.h"
#include "game/player/villagers/Villager_UI_ScreenMark.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootInfo.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/SceneBegan_Panel.h"
#include "game/scenes/flow/SceneStarting_Zone.h"
#include "game/scenes/tutorial/BasicTutorialManger_sceneObjs.h"
#include "game/scenes/tutorial/TutorialRefs.h"
#include "game/screens/Char_InfoPanel.h"
#include "game/screens/cards/AbilCardToken_Manager.h"
#include "game/screens/crafting/CraftingPage_UI.h"
#include "game/screens/crafting/CraftingTable_UI.h"

namespace hw {

using tutorial_refs::knight;
using tutorial_refs::scroller;

namespace {
// Page indices passed to page() and onPage(). A lesson tests page() for null before it depends on
// an optional page, so a scene without that page skips the lesson instead of waiting for good.
constexpr int kShop = 0, kCrafting = 1, kMain = 2, kAbilities = 3;

// Real time since start-up, used to space out prompts independently of the game clock.
double realNow(const engine::World& w) { return w.clock().realtimeSinceStartup; }
}  // namespace

// Movement lessons ------------------------------------------------------------------------------

engine::Sequence BasicTutorialManager::show_WelcomePanels() {
  showPanel(_welcome_anim.get());
  // Awaiting the dismissal keeps the second panel from opening over the first. The pause between
  // them is in real time, so it also passes while game time stands still.
  co_await run(hidePanel_if_touchedScreen(_welcome_anim, _hidePopupPanel_CLIP, 0.4f));
  co_await engine::WaitRealtimeSeconds{0.5f};
  showPanel(_taskExplainPanel_anim.get());
  co_await run(hidePanel_if_touchedScreen(_taskExplainPanel_anim, _hidePopupPanel_CLIP, 0.4f));
}

// Frees villager touch control, shows the destinations, then replays the clicker clip over a
// villager until the player touches the screen.
engine::Sequence BasicTutorialManager::tryMoveVillagers() {
  showPanel(_moveVillagersPanel_anim.get());
  if (VillagerPlayer_MoveUIController* input = VillagerPlayer_MoveUIController::instance())
    input->moveVillagers_byTouch_lock().quit_the_lock(this);
  if (BasicTutorialManger_sceneObjs* bso = _bso.get())
    for (const auto& h : bso->_villager_destinations)
      if (SingleVillager_TutorialLocation* spot = h.get()) spot->EnableGO_thenShowParticles();
  // A touch is detected as _touchMarks differing from this value, so it is read before
  // registerTouchMark() is called.
  const uint64_t before = _touchMarks;
  registerTouchMark();
  for (;;) {
    // Viewport point the search measures from. It is also where the clicker goes when there is no
    // zone, camera or villager.
    glm::vec2 best(0.5f, 0.6f);
    float bestD = std::numeric_limits<float>::max();
    PlayerCharacter* k = knight();
    engine::Camera* cam = k ? k->playerCamera() : nullptr;
    if (DefZone* zone = DefZone::instance(); zone && cam)
      for (Villager* v : zone->getCopy_ofRegisteredVillagers()) {
        engine::Transform* chest = v->chestBone_Transf();
        // The chest bone is preferred as the target; a villager without one is aimed at by its own
        // transform.
        const glm::vec3 at = chest ? chest->position() : v->transform().position();
        const glm::vec3 vp = cam->worldToViewportPoint(at);
        const glm::vec2 p(vp.x, vp.y);
        const glm::vec2 d = p - glm::vec2(0.5f, 0.6f);
        // Compares squared distances, which order the same way as real ones. A villager at (0.7,
        // 0.6) scores 0.04 and beats one at (0.5, 0.9) with 0.09.
        if (glm::dot(d, d) < bestD) {
          bestD = glm::dot(d, d);
          best = p;
        }
      }
    AnimateEvenWhenPaused* a = _clicker_a.get();
    // Cleared before Play(), so a completion left over from the previous round cannot end this
    // one. If the clip finishes without a touch, the outer loop picks the nearest villager again,
    // because they may have moved.
    _clipDone = false;
    if (a) {
      moveClicker_toViewportPos(a->gameObject().getComponent<RectT>(), best);
      a->gameObject().setActive(true);
      a->setClip(_clicktoMoveVillagers_CLIP);
      // The callback can run after the manager is gone, so it goes through a handle.
      H<BasicTutorialManager> self(this);
      a->Play([self] {
        if (BasicTutorialManager* m = self.get()) m->onClipDone();
      }, true);
    } else {
      _clipDone = true;  // nothing to show: only the touch counts
    }
    while (_touchMarks == before && (!_clipDone || !a)) co_await engine::NextFrame{};
    if (_touchMarks != before) {
      if (AnimateEvenWhenPaused* c = _clicker_a.get()) {
        c->setClip(_clicker_fadeOut_CLIP);
        H<AnimateEvenWhenPaused> h(c);
        // The clicker is switched off by the fade clip's own completion, not here, because
        // deactivating it now would cut the fade short. The lesson does not wait for that.
        c->Play([h] {
          if (AnimateEvenWhenPaused* p = h.get()) p->gameObject().setActive(false);
        }, true);
      }
      co_return;
    }
  }
}

engine::Sequence BasicTutorialManager::wait_Villagers_visitLocations() {
  for (;;) {
    // Stays true when there is no scene-objects holder or its handles are empty, so missing
    // destinations do not block the tutorial.
    bool all = true;
    if (BasicTutorialManger_sceneObjs* bso = _bso.get())
      for (const auto& h : bso->_villager_destinations)
        if (SingleVillager_TutorialLocation* spot = h.get(); spot && !spot->_entered()) all = false;
    if (all) break;
    co_await engine::NextFrame{};
  }
  // The markers are taken down together once all have been visited, not one by one.
  if (BasicTutorialManger_sceneObjs* bso = _bso.get())
    for (const auto& h : bso->_villager_destinations)
      if (SingleVillager_TutorialLocation* spot = h.get()) spot->DisableParticles_thenDisableGO();
  hidePanel(_moveVillagersPanel_anim.get(), _hidePopupPanel_CLIP);
}

// Hands knight control to the player and returns without waiting; waitPlayer_walkInto_StartWall()
// does the waiting and hides the panel opened here.
engine::Sequence BasicTutorialManager::panel_movePlayer() {
  closeGroup(1);
  showPanel(_clickToMoveKnight_Anim.get());
  if (VillagerPlayer_MoveUIController* input = VillagerPlayer_MoveUIController::instance())
    input->movePlayer_byTouch_lock().quit_the_lock(this);
  unlockKnight(true, true);
  co_return;
}

engine::Sequence BasicTutorialManager::waitPlayer_walkInto_StartWall() {
  // Reset before subscribing, so a start recorded earlier does not end the wait at once.
  _walkedIntoStart = false;
  // The delegate is kept in a local so that the same value can be removed afterwards.
  const engine::Delegate<void()> walkedIn(this, &BasicTutorialManager::onStartedZone);
  SceneStarting_Zone::onStarted().add(walkedIn);
  while (!_walkedIntoStart) co_await engine::NextFrame{};
  // The event is static and outlives this lesson, so the subscription has to be taken off once the
  // knight has crossed.
  SceneStarting_Zone::onStarted().remove(walkedIn);
  hidePanel(_clickToMoveKnight_Anim.get(), _hidePopupPanel_CLIP);
  co_await engine::WaitSeconds{0.2f};
  // Locked with the same arguments as the unlock below, so the knight is held just while the panel
  // is being read.
  lockKnight(true, false);
  showPanel(_onPlayerExit_safeZone_Anim.get());
  co_await run(hidePanel_if_touchedScreen(_onPlayerExit_safeZone_Anim, _hidePopupPanel_CLIP, 0.4f));
  unlockKnight(true, false);
  if (SceneBegan_Panel* begin = SceneBegan_Panel::instance()) begin->ShowControls();
}

// Fight lessons ---------------------------------------------------------------------------------

engine::Sequence BasicTutorialManager::Create_TutorialMonsters(std::vector<std::string> templates,
                                                               H<MonsterSpawner> spawner) {
  // Builds the monsters inactive, then has the spawner choose their places and deploys them in
  // order. The member list is emptied first so that waitForDefeat() judges this batch alone.
  _currMonster_instances = {};
  std::vector<H<MonsterCharacter>> made;
  for (const std::string& name : templates) {
    const engine::content::Template* tmpl = engine::content::Template::find(name);
    engine::GameObject* copy = tmpl ? tmpl->instantiate(world()) : nullptr;
    auto* orc = copy ? copy->getComponent<SpearmanOrcIntruder>() : nullptr;
    // A missing template and a copy of the wrong kind both end here. The copy, if there is one, is
    // destroyed and the batch goes on one monster smaller.
    if (!orc) {
      engine::log::error("BasicTutorialManager: the monster template \"" + name + "\" gave no spear orc; one monster less");
      if (copy) world().destroy(copy);
      continue;
    }
    copy->setName(MonsterDispenser::Name_Remove_ClonePrefix(copy->name()));
    // Kept inactive until Deploy(), since the spawner has not yet chosen a place.
    copy->setActive(false);
    orc->set_Level_1based(1);
    orc->isForBasicTutorial = true;
    // Every health change the monster deals, damage or healing, is multiplied by 0.
    if (DetainingPoke* owner = ensurePlaceholder())
      orc->Plug_statChange_EnhancementCopy(StatChange_EnhancementType::Dealt, *owner, AbilityGist::All,
                                           e_coeffs(StatName::health, 0, 0, -1));
    // Two lists are kept: the member for the defeat check, and the local one for deployment, which
    // a later batch cannot change during the waits below.
    _currMonster_instances.emplace_back(orc);
    made.emplace_back(orc);
    // Spreads creation over frames: seven monsters take fourteen frames.
    co_await engine::WaitFrames{2};
  }
  MonsterSpawner* ms = spawner.get();
  if (!ms) {
    engine::log::error("BasicTutorialManager: no spawner for the tutorial's monsters; they count as defeated");
    for (const H<MonsterCharacter>& h : made)
      if (MonsterCharacter* m = h.get()) world().destroy(&m->gameObject());
    co_return;
  }
  std::vector<CharSpawnInfo> list;
  for (size_t i = 0; i < made.size(); ++i) {
    CharSpawnInfo info;
    // All entries carry the first template's name, even in a mixed list. front() is reached only
    // when a monster was made, so the list is not empty here.
    info._character.name = templates.front();
    info._minNum = 1;
    info._maxNum = 1;
    list.push_back(info);
  }
  std::vector<WhoWhere> instant, arriving;
  ms->select_spawnerLinks(list, instant, arriving);
  // The entries stand for the made monsters in order: first those placed at once, then the others.
  size_t next = 0;
  for (const std::vector<WhoWhere>* entries : {&instant, &arriving})
    for (const WhoWhere& ww : *entries) {
      // The spawner may return more entries than there are monsters; the extra ones are ignored.
      if (next >= made.size()) break;
      if (MonsterCharacter* m = made[next].get()) m->Deploy(false, ms, ww._linkToUse.get(), true);
      // Advances even when the monster has been destroyed meanwhile, so entries and monsters stay
      // paired. If seven were made and six links came back, next ends at 6 and the seventh is
      // handled below.
      ++next;
      co_await engine::WaitFrames{2};
      // The spawner can be destroyed during the wait, so the raw pointer is fetched again before
      // its next use.
      ms = spawner.get();
      if (!ms) co_return;
    }
  // A monster the spawner could not place (no link) would never be met: it counts as defeated.
  for (; next < made.size(); ++next)
    if (MonsterCharacter* m = made[next].get()) {
      engine::log::error("BasicTutorialManager: the spawner placed no monster \"" +
                         std::string(m->gameObject().name()) + "\" (no link); it counts as defeated");
      world().destroy(&m->gameObject());
    }
}

// Polls the member list each frame, so whoever calls this must have filled it with the monsters to
// wait for.
engine::Sequence BasicTutorialManager::waitForDefeat() {
  while (!areDefeated(_currMonster_instances)) co_await engine::NextFrame{};
}

engine::Sequence BasicTutorialManager::wait_defeat_FirstMonster() {
  // The group is closed before the monster exists and opened again once it is defeated; the two
  // calls must use the same number.
  closeGroup(1);
  std::vector<std::string> one(1, groupTemplate(1));
  co_await run(Create_TutorialMonsters(std::move(one), groupSpawner(1)));
  co_await run(waitForDefeat());
  openGroup(1);
}

engine::Sequence BasicTutorialManager::killMoreMonsters_tellAboutGold() {
  co_await engine::WaitRealtimeSeconds{0.5f};
  showPanel(_moreGold_panel_Anim.get());
  closeGroup(2);
  co_await engine::WaitRealtimeSeconds{0.8f};
  // Seven copies of one template. The panel opened above stays up through the whole fight and is
  // hidden after the last defeat.
  std::vector<std::string> seven(7, groupTemplate(2));
  co_await run(Create_TutorialMonsters(std::move(seven), groupSpawner(2)));
  co_await run(waitForDefeat());
  openGroup(2);
  hidePanel(_moreGold_panel_Anim.get(), _hidePopupPanel_CLIP);
}

// The general form of the fight lessons: close the group, spawn, wait, open the group. The count
// must not be negative, because the cast to size_t would turn it into a huge list size.
engine::Sequence BasicTutorialManager::practice_moreMonsters(std::string monsterTemplate, int count,
                                                             H<MonsterSpawner> spawner, int lockGroup) {
  closeGroup(lockGroup);
  std::vector<std::string> list(static_cast<size_t>(count), monsterTemplate);
  co_await run(Create_TutorialMonsters(std::move(list), spawner));
  co_await run(waitForDefeat());
  openGroup(lockGroup);
}

// Ability page lessons --------------------------------------------------------------------------

engine::Sequence BasicTutorialManager::show_swipeAnotherPage() {
  co_await engine::WaitRealtimeSeconds{0.8f};
  if (!page(kAbilities)) {
    engine::log::warning("BasicTutorialManager: the scene has no abilities page; the ability page lessons are skipped");
    // The swipe prompt frees the pause button; without it the inspect lesson could never be paused.
    if (PauseGame_inspectMonsters* pause = tutorial_refs::pauseButton()) pause->_allowToggle_lock.Unlock(this);
    co_return;
  }
  // The knight is locked first, so the swipe gesture asked for next does not also steer him.
  lockKnight(true, true);
  showPanel(_2_fingersSwipeRight_Panel_Anim.get());
  moveUnder(_2_fingersSwipeRight_Panel_Anim.get(), page(kMain));
  // The scroller has to be free before the prompt, which waits for the player to reach the
  // abilities page.
  unlockScroller();
  co_await run(prompt_swipePage_fromMainPage({0.82f, 0.45f}, true, H<RectT>(page(kAbilities))));
  hidePanel(_2_fingersSwipeRight_Panel_Anim.get(), _hidePopupPanel_CLIP);
}

// Repeats the equip prompt until the player equips a token or goes back to the main page.
engine::Sequence BasicTutorialManager::show_Abils_panel() {
  if (!page(kAbilities)) co_return;
  while (!onPage(kAbilities)) co_await engine::NextFrame{};
  co_await engine::WaitRealtimeSeconds{0.7f};
  // The player may have swiped back during the 0.7 s wait, in which case there is nothing left to
  // teach here.
  if (onPage(kMain)) co_return;
  _equipped = false;
  const engine::Delegate<void(AltCurrToken_UI*, AltCurrToken_UI*)> equipped(this, &BasicTutorialManager::onTokenEquipped);
  // The card page builds itself once it is shown: it is looked for until it is there.
  H<AbilCardToken_Manager> cards;
  // Far enough in the past that the first prompt appears without delay.
  double lastPrompt = -999999;
  for (;;) {
    // Subscribes once per manager found. If that manager is destroyed the handle turns empty, and
    // the next one is picked up and subscribed to instead.
    if (!cards)
      if (AbilCardToken_Manager* c = AbilCardToken_Manager::instance()) {
        cards = c;
        c->onTokenEquipped.add(equipped);
      }
    if (_equipped) {
      if (AbilCardToken_Manager* c = cards.get()) c->onTokenEquipped.remove(equipped);
      // Started but not awaited: the explanation runs alongside while this lesson ends and the
      // script moves on.
      startSequence(tell_about_AbilityInfoWindow());
      co_return;
    }
    if (onPage(kMain)) {
      if (AbilCardToken_Manager* c = cards.get()) c->onTokenEquipped.remove(equipped);
      co_return;
    }
    if (realNow(world()) - lastPrompt < kEquipPromptSeconds) {
      // Between prompts the loop still turns each frame, so equipping or leaving the page is
      // noticed promptly.
      co_await engine::NextFrame{};
      continue;
    }
    showPanel(_pressAltAbil_panel_Anim.get());
    co_await run(hidePanel_if_touchedScreen(_pressAltAbil_panel_Anim, _hidePopupPanel_CLIP, 0.7f));
    // Taken after the panel is dismissed, so the interval counts from then and not from when it
    // opened.
    lastPrompt = realNow(world());
  }
}

engine::Sequence BasicTutorialManager::tell_about_AbilityInfoWindow() {
  showPanel(_plzRead_abilInfo_panel_Anim.get());
  co_await run(hidePanel_if_touchedScreen(_plzRead_abilInfo_panel_Anim, _hidePopupPanel_CLIP, 0.5f));
  double start = world().clock().unscaledTime;
  float limit = kSwipeBackFirstSeconds;
  for (;;) {
    // Leaving the abilities page is not enough, as the player may be between pages or on another
    // one; the lesson ends on the main page.
    if (!onPage(kAbilities)) {
      while (!onPage(kMain)) co_await engine::NextFrame{};
      co_return;
    }
    if (world().clock().unscaledTime - start > limit) {
      showPanel(_2fingersReminder_panel_Anim.get());
      co_await run(hidePanel_if_touchedScreen(_2fingersReminder_panel_Anim, _hidePopupPanel_CLIP, 0.6f));
      start = world().clock().unscaledTime;
      // Each reminder lengthens the wait for the next by a fixed step up to a ceiling, so a player
      // who keeps reading is interrupted less and less.
      limit = std::min(limit + kSwipeBackStepSeconds, kSwipeBackMostSeconds);
    }
    co_await engine::NextFrame{};
  }
}

engine::Sequence BasicTutorialManager::onReturn_abilsPage_toMainGamePage() {
  if (Villager_UI_ScreenMark* mark = Villager_UI_ScreenMark::instance()) {
    // This manager's hold on the marks is released before Show() is called.
    mark->keepHidden_lock.quit_the_lock(this);
    mark->Show();
  }
  if (page(kMain))
    while (!onPage(kMain)) co_await engine::NextFrame{};
  // Settles the scroller on the gameplay page before it is locked, so it is not held partway
  // through a swipe.
  if (Game_PageScroller* pages = scroller(); pages && pages->mainGameplayPage())
    pages->Force_GoToPage(pages->mainGameplayPage());
  lockScroller();
  unlockKnight(true, true);
  co_await engine::WaitRealtimeSeconds{0.25f};
  showPanel(_tell_villagersUIcircle_panel_Anim.get());
  // Not awaited, so the script can go on while this panel is still open.
  startSequence(hidePanel_if_touchedScreen(_tell_villagersUIcircle_panel_Anim, _hidePopupPanel_CLIP, 0.25f));
}

// Inspect lesson --------------------------------------------------------------------------------

engine::Sequence BasicTutorialManager::PauseInspectMonsters() {
  std::vector<std::string> one(1, groupTemplate(5));
  startSequence(Create_TutorialMonsters(std::move(one), groupSpawner(5)));
  // The copy depends on the started sequence having run as far as its first wait, which comes
  // after the monster joins _currMonster_instances. Awaiting the whole sequence would delay the
  // absorb and the pause until after deployment.
  const std::vector<H<MonsterCharacter>> monsters = _currMonster_instances;
  // The absorb covers the inspection alone. It is registered under this manager, and the same
  // owner and stat are used to remove it below.
  for (const H<MonsterCharacter>& h : monsters)
    if (MonsterCharacter* m = h.get()) m->character_stats().Add_a_statAbsorb(*this, StatName::health, kInspectAbsorb, -1);
  closeGroup(5);
  co_await run(Show_PressPauseButton());
  co_await run(waitPlayer_inspectMonsters());
  for (const H<MonsterCharacter>& h : monsters)
    if (MonsterCharacter* m = h.get()) m->character_stats().Forget_a_statAbsorb(*this, StatName::health);
  // waitForDefeat() reads the member, so it is pointed back at the monsters that were inspected.
  _currMonster_instances = monsters;
  co_await run(waitForDefeat());
}

engine::Sequence BasicTutorialManager::Show_PressPauseButton() {
  // The game stays paused until the touch, so the waits in between use real time and frames.
  Core::PauseGame(true);
  showPanel(_pauseCheckMonsters_panel_Anim.get());
  co_await engine::WaitRealtimeSeconds{0.3f};
  // Read after the 0.3 s wait, so a touch made just as the panel appears does not dismiss it.
  const uint64_t before = _touchMarks;
  registerTouchMark();
  while (_touchMarks == before) co_await engine::NextFrame{};
  Core::PauseGame(false);
  hidePanel(_pauseCheckMonsters_panel_Anim.get(), _hidePopupPanel_CLIP);
}

// Guides the player with two clickers, one for the pause button and one for the monster, until the
// monster info panel opens.
engine::Sequence BasicTutorialManager::waitPlayer_inspectMonsters() {
  // Works on a copy, so a change to the member during the waits does not affect the search.
  const std::vector<H<MonsterCharacter>> instances = _currMonster_instances;
  PlayerCharacter* k = knight();
  H<engine::Camera> cam(k ? k->playerCamera() : nullptr);
  if (AnimateEvenWhenPaused* a = _clicker_a.get()) {
    moveClicker_toTmpParent(a->gameObject().getComponent<RectT>(), _pauseButton_tempParent.get());
    a->setClip(_clicker_press_and_slideRight_CLIP);
  }
  if (AnimateEvenWhenPaused* b = _clicker_b.get()) b->setClip(_clickerPressPulsate_CLIP);
  _inspecting = false;
  Char_InfoPanel* panel = nullptr;
  // The cast gives null when the panel is of another type, which is then treated like a missing
  // panel.
  if (CoreUI* ui = CoreUI::instance()) panel = dynamic_cast<Char_InfoPanel*>(ui->monster_infoPanel());
  H<Char_InfoPanel> panelH(panel);
  const engine::Delegate<void()> opened(this, &BasicTutorialManager::onInfoPanelOpened);
  if (panel)
    panel->_OnOpened.add(opened);
  else
    engine::log::error("BasicTutorialManager: the scene has no monster info panel; the inspect lesson ends at once");
  // Counts as already inspected, so the loop makes one pass, hides the clickers and ends.
  if (!panel) _inspecting = true;
  double lastReminder = world().clock().time;
  auto setActive = [](AnimateEvenWhenPaused* p, bool on) {
    if (!p) return;
    // The clip starts only on the change from off to on. This is called every frame, and
    // restarting each time would hold the clip at its beginning.
    const bool was = p->gameObject().activeSelf();
    p->gameObject().setActive(on);
    if (on && !was) p->Play({}, true);
  };
  for (;;) {
    glm::vec2 at(0);
    bool found = false;
    if (engine::Camera* c = cam.get())
      for (const H<MonsterCharacter>& h : instances) {
        MonsterCharacter* m = h.get();
        engine::Transform* plate = m ? m->nameplatesTransf() : nullptr;
        if (!plate || !m->gameObject().activeInHierarchy()) continue;
        const glm::vec3 vp = c->worldToViewportPoint(plate->position());
        // Takes the first monster whose nameplate lies in the middle 80% of the view on both axes;
        // a plate at x = 0.05 is ignored as too close to the edge.
        if (vp.x >= 0.1f && vp.x <= 0.9f && vp.y >= 0.1f && vp.y <= 0.9f) {
          at = {vp.x, vp.y};
          found = true;
          break;
        }
      }
    // With no monster to point at, both clickers are hidden. The continue also skips the reminder
    // check, so no reminder interrupts before a monster is in view.
    if (!found && !_inspecting) {
      setActive(_clicker_a.get(), false);
      setActive(_clicker_b.get(), false);
      co_await engine::NextFrame{};
      continue;
    }
    if (found) {
      const bool paused = Core::isPaused();
      // While the game runs the hint points at the pause button; once paused it points at the
      // monster.
      setActive(_clicker_a.get(), !paused);
      setActive(_clicker_b.get(), paused);
      if (paused)
        if (AnimateEvenWhenPaused* b = _clicker_b.get())
          moveClicker_toViewportPos(b->gameObject().getComponent<RectT>(), at - glm::vec2(0, 0.03f));
    }
    // Tested after the clickers are placed, so this branch has the last word and both end up
    // hidden.
    if (_inspecting) {
      if (Char_InfoPanel* p = panelH.get()) p->_OnOpened.remove(opened);
      setActive(_clicker_a.get(), false);
      setActive(_clicker_b.get(), false);
      co_return;
    }
    co_await engine::NextFrame{};
    if (world().clock().time - lastReminder >= kInspectReminderSeconds) {
      // Restarted before the reminder is shown, which itself pauses the game and waits for a
      // touch.
      lastReminder = world().clock().time;
      co_await run(Show_PressPauseButton());
    }
  }
}

// Crafting and shop lessons ---------------------------------------------------------------------

void BasicTutorialManager::GiveInventory_several_ingredients() {
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  if (!inv) return;
  // Adds ten of each gem, thirty in all. A gem without an entry in the ID table is skipped and the
  // others are still given.
  for (LIE item : {LIE::DiamondGemstone, LIE::AmberGemstone, LIE::RubyGemstone})
    if (const uint32_t* id = Crafting::LootInfo::_lootItemEnum_toID().find(item))
      inv->_craftItems_ofPlayer().AddItem_orAppend_inNewSlot(static_cast<int32_t>(*id), 10);
}

engine::Sequence BasicTutorialManager::wait_swipeToCraftPage() {
  co_await engine::WaitRealtimeSeconds{1.2f};
  // Given before the page check, so the player receives the gems even where the crafting lessons
  // are skipped.
  GiveInventory_several_ingredients();
  if (!page(kCrafting)) {
    engine::log::warning("BasicTutorialManager: the scene has no crafting page; the crafting and shop lessons are skipped");
    co_return;
  }
  unlockScroller();
  lockKnight(true, true);
  showPanel(_swipeToCraftPage_panel_Anim.get());
  // The panel is left open on return; welcomeCrafting() hides it after the page has been reached.
  moveUnder(_swipeToCraftPage_panel_Anim.get(), page(kMain));
  co_await run(prompt_swipePage_fromMainPage({0.18f, 0.37f}, false, H<RectT>(page(kCrafting))));
  if (AnimateEvenWhenPaused* swipe = _2_fingers_clickers_Anim.get()) swipe->gameObject().setActive(false);
}

engine::Sequence BasicTutorialManager::welcomeCrafting() {
  if (!page(kCrafting)) co_return;
  // Snaps to the page before locking, so the welcome text is not read from a half-scrolled
  // position.
  if (Game_PageScroller* pages = scroller()) pages->Force_GoToPage(page(kCrafting));
  lockScroller();
  co_await engine::WaitRealtimeSeconds{1};
  hidePanel(_swipeToCraftPage_panel_Anim.get(), _hidePopupPanel_CLIP);
  showPanel(_craftWelcome_panel_Anim.get());
  co_await run(hidePanel_if_touchedScreen(_craftWelcome_panel_Anim, _hidePopupPanel_CLIP, 0.5f));
}

engine::Sequence BasicTutorialManager::craft_AbilToken() {
  if (!page(kCrafting)) co_return;
  // The flag and the token list are cleared before subscribing, so an earlier craft cannot satisfy
  // the wait.
  _crafted = false;
  _madeTokens.clear();
  const engine::Delegate<void(const std::vector<TokenId>&)> made(this, &BasicTutorialManager::onNewItemsMade);
  // A scene restart drops the table's subscribers (and a page built late makes its table then): the
  // subscription is renewed on the table there is now, each time.
  const auto followTable = [&made] {
    CraftingPage_UI* cp = CraftingPage_UI::instance();
    if (CraftingTable_UI* table = cp ? cp->craftTable() : nullptr) {
      // Removing first means repeated calls leave a single subscription on the same table; without
      // it, one craft would be reported many times.
      table->onNewItemsMade_DuringCraft.remove(made);
      table->onNewItemsMade_DuringCraft.add(made);
    }
  };
  followTable();
  showPanel(_craftMakeAbilToken_panel_Anim.get());
  co_await run(hidePanel_if_touchedScreen(_craftMakeAbilToken_panel_Anim, _hidePopupPanel_CLIP, 0.5f));
  // The player may leave the page while experimenting, so the page is forced back and locked again
  // once something has been crafted.
  unlockScroller();
  moveUnder(_craftStackSplitting_panel_Anim.get(), page(kCrafting));
  showPanel(_craftStackSplitting_panel_Anim.get());
  if (!CraftingPage_UI::instance())
    engine::log::warning("BasicTutorialManager: the crafting page has no crafting table yet; the craft stage waits for one");
  // Any craft that puts tokens on the table ends the wait, whatever it made.
  while (!_crafted) {
    followTable();
    co_await engine::NextFrame{};
  }
  if (Game_PageScroller* pages = scroller()) pages->Force_GoToPage(page(kCrafting));
  lockScroller();
  // The table is looked up again because it may not be the one first subscribed to.
  if (CraftingPage_UI* cp = CraftingPage_UI::instance())
    if (CraftingTable_UI* table = cp->craftTable()) table->onNewItemsMade_DuringCraft.remove(made);
  hidePanel(_craftStackSplitting_panel_Anim.get(), _hidePopupPanel_CLIP);
  co_await engine::WaitRealtimeSeconds{2};
  co_await engine::WaitRealtimeSeconds{0.5f};
  // Stays open when this lesson ends; wait_goTo_ShopPage() closes it.
  showPanel(_craftedToken_panel_Anim.get());
  moveUnder(_craftedToken_panel_Anim.get(), page(kCrafting));
  unlockScroller();
}

engine::Sequence BasicTutorialManager::wait_goTo_ShopPage() {
  if (!page(kShop)) co_return;
  unlockScroller();
  play_2_finger_swipe_cursor({0.55f, 0.22f}, false);
  while (!onPage(kShop)) co_await engine::NextFrame{};
  if (AnimateEvenWhenPaused* swipe = _2_fingers_clickers_Anim.get()) {
    // A clip still playing is completed before its object is switched off, so it is not left half
    // played.
    if (swipe->isPlaying()) swipe->ToLastFrame_thenComplete(false);
    swipe->gameObject().setActive(false);
  }
  if (AnimateEvenWhenPaused* crafted = _craftedToken_panel_Anim.get()) {
    // Made active first so that the hide clip has an active object to play on.
    crafted->gameObject().setActive(true);
    hidePanel(crafted, _hidePopupPanel_CLIP);
  }
}

engine::Sequence BasicTutorialManager::waitExitShop_toMainPage() {
  if (page(kMain))
    while (!onPage(kMain)) co_await engine::NextFrame{};
  // The player is kept on the main page until the closing panel is dismissed; the unlock below
  // then gives the pages back for normal play.
  lockScroller();
  showPanel(_tutorialComplete_panel_Anim.get());
  co_await run(hidePanel_if_touchedScreen(_tutorialComplete_panel_Anim, _hidePopupPanel_CLIP, 0.5f));
  unlockScroller();
}

}  // namespace hw
