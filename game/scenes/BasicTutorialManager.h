// BasicTutorialManager: the first-run tutorial of "Suspense Fields".
//
// Class-wide (this header's inline part, used by many readers without the tutorial itself): whether
// the tutorial waits to start at the next scene begin, whether its script is running, and whether it
// was ever completed (the preference "_basicTutorial_v2_completeOnce", 1 = completed; a missing key
// or any other value is not). Both flags start false at every application start and survive scene
// loads.
//
// The scene component (its methods live in game/scenes/tutorial): the single instance in the
// tutorial scene (in any other scene it removes itself on its first frame). `ShowTutorial` runs the
// 21-step script as sequences on the component: the opening takes the locks (main scroller, end
// zone, touch moves, villager mark, the knight's walk, the pause button) and swaps the player's
// records for tutorial copies; the lessons teach moving, fighting, the ability page, inspecting,
// crafting and the shop; the closing releases everything, gives the real records back, stores the
// completion and restarts the scene or loads the latest one. The panels and pointers are built in
// code by the tutorial's panel builder unless the scene gives them. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/animation/animation_clip.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/foundation/Monobehoover.h"

namespace engine {
class Camera;
class GameObject;
namespace ui {
class RectTransform;
}
}  // namespace engine

namespace hw {

class AnimateEvenWhenPaused;
class RevertTransform;
class PauseGame_inspectMonsters;
class PlayerKnightLocomotion;
class BasicTutorialManger_sceneObjs;
class DetainingPoke;
class MonsterCharacter;
class MonsterSpawner;
class Game_PageScroller;
class TouchInfo;
class AltCurrToken_UI;

class BasicTutorialManager : public Monobehoover {
 public:
  using RectT = engine::ui::RectTransform;
  using ClipPtr = engine::animation::AnimationClipPtr;
  template <class T>
  using H = engine::Handle<T>;

  static constexpr const char* kCompletedOncePref = "_basicTutorial_v2_completeOnce";

  // Class-wide flags -------------------------------------------------------------------------
  static bool isWaitingToShowTutorial() { return _isWaitingToShowTutorial; }
  static void isWaitingToShowTutorial(bool waiting) { _isWaitingToShowTutorial = waiting; }
  static void set_waitingToShow_tutorial(bool waiting) { _isWaitingToShowTutorial = waiting; }
  /// Hands the waiting tutorial to this scene's manager once it has set itself up; true when it
  /// started. The scene begin asks each frame. A manager installs how that is done when it wakes,
  /// so code that only asks (the scene flow) needs nothing of the tutorial's library.
  static bool tryShowTutorial(const std::string& goToScene_whenDone) {
    return _showTutorialHook && _showTutorialHook(goToScene_whenDone);
  }
  static bool isShowingTutorial() { return _isShowingTutorial; }
  static void isShowingTutorial(bool showing) { _isShowingTutorial = showing; }

  /// True when the preference holds 1; false without a preference store (logged).
  static bool isCompleted_atLeastOnce();
  /// Stores 1 under the preference (logged and skipped without a preference store).
  static void set_CompletedAtLeastOnce();

  // The scene component -----------------------------------------------------------------------
  /// The scene's manager, or null.
  static BasicTutorialManager* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }
  /// Whether the current scene is the tutorial scene ("Suspense Fields").
  static bool isTutorialScene();

  /// Starts (or restarts from step 1) the script; the end goes to `goToScene_whenDone`.
  /// (Virtual so the scene begin reaches it without linking the tutorial's library.)
  virtual void ShowTutorial(const std::string& goToScene_whenDone);
  bool _initComplete() const { return _initCompleteFlag; }
  /// The step of the script under way (1..21; 0 before the first start and after the end).
  int currentStep() const { return _step; }
  const std::string& goToScene_whenDone() const { return _goToScene_whenDone; }

  /// The reset of every panel and pointer (and the scene objects) to the tutorial's starting look.
  void HideElements();
  /// Deactivates a panel, first moving it back under the panels' parent when `reparent`.
  void revertPanel(AnimateEvenWhenPaused* panel, bool reparent);

  // Prompts and pointers (viewport points: 0..1 across the screen, (0, 0) bottom left) ------
  void showPanel(AnimateEvenWhenPaused* panel);
  void hidePanel(AnimateEvenWhenPaused* panel, const ClipPtr& hideClip);
  engine::Sequence hidePanel_if_touchedScreen(H<AnimateEvenWhenPaused> panel, ClipPtr panelHide_clip,
                                              float secToWait_beforeAnyTouch);
  static void moveClicker_toViewportPos(RectT* clicker_rt, glm::vec2 pos01);
  static void moveClicker_toTmpParent(RectT* clicker_rt, RectT* tmpParent);
  void play_2_finger_swipe_cursor(glm::vec2 viewportPos, bool isRight);
  engine::Sequence prompt_swipePage_fromMainPage(glm::vec2 swipingCursor_viewPos, bool isRight, H<RectT> destinPage);

  // The monsters of the fight lessons -------------------------------------------------------
  /// The monsters of the latest creation step.
  const std::vector<H<MonsterCharacter>>& currMonster_instances() const { return _currMonster_instances; }
  /// The tokens the craft stage's awaited craft put on the crafting table (empty until then).
  const std::vector<uint32_t>& madeTokens() const { return _madeTokens; }
  /// Whether every monster of the list is gone or about to die (a list of none counts as defeated).
  static bool areDefeated(const std::vector<H<MonsterCharacter>>& monsters);
  DetainingPoke* placeholderAbil() const;

  void describeFields(engine::FieldVisitor& v) override;

  // Editor data (the panel builder fills what the scene leaves empty) -------------------------
  ClipPtr _showPopupPanel_CLIP, _hidePopupPanel_CLIP;
  H<RectT> _panels_mainParent;
  H<AnimateEvenWhenPaused> _clicker_a, _clicker_b;
  ClipPtr _clickerPressPulsate_CLIP, _clicker_fadeOut_CLIP, _clicker_press_and_slideRight_CLIP;
  H<AnimateEvenWhenPaused> _welcome_anim, _taskExplainPanel_anim, _moveVillagersPanel_anim;
  ClipPtr _clicktoMoveVillagers_CLIP;
  H<AnimateEvenWhenPaused> _clickToMoveKnight_Anim, _onPlayerExit_safeZone_Anim;
  H<AnimateEvenWhenPaused> _moreGold_panel_Anim;
  H<AnimateEvenWhenPaused> _2_fingersSwipeRight_Panel_Anim;
  H<RevertTransform> _2_fingersSwipeRight_Panel_revertTransf;
  H<AnimateEvenWhenPaused> _2_fingers_clickers_Anim;
  H<RectT> _2_fingers_clicker_number;
  ClipPtr _2_fingersClickers_swipeLeft_CLIP;
  H<AnimateEvenWhenPaused> _pressAltAbil_panel_Anim, _plzRead_abilInfo_panel_Anim, _2fingersReminder_panel_Anim,
      _tell_villagersUIcircle_panel_Anim;
  H<AnimateEvenWhenPaused> _pauseCheckMonsters_panel_Anim;
  H<RectT> _pauseButton_tempParent;
  H<AnimateEvenWhenPaused> _swipeToCraftPage_panel_Anim;
  H<RevertTransform> _swipeToCraftPage_panel_revertTransf;
  H<AnimateEvenWhenPaused> _craftWelcome_panel_Anim, _craftMakeAbilToken_panel_Anim;
  H<AnimateEvenWhenPaused> _craftStackSplitting_panel_Anim;
  H<RevertTransform> _craftStackSplitting_revertTransf;
  H<AnimateEvenWhenPaused> _craftedToken_panel_Anim;
  H<RevertTransform> _craftedToken_panel_revertTransf;
  H<AnimateEvenWhenPaused> _tutorialComplete_panel_Anim;

  /// Seconds of the fight lessons' and reminders' rules (fixed by the script).
  static constexpr float kInspectReminderSeconds = 11;
  static constexpr float kEquipPromptSeconds = 16;
  static constexpr float kSwipeBackFirstSeconds = 15, kSwipeBackStepSeconds = 5, kSwipeBackMostSeconds = 25;
  static constexpr float kInspectAbsorb = 1000000000.0f;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  friend struct TutorialTestAccess;

  // The script and its opening and closing.
  engine::Sequence actionsChain();
  engine::Sequence OnChainStart();
  void OnChainEnd();
  /// Starts `s` on the manager and waits for it (the stage's handle is kept for the tests).
  engine::Sequence run(engine::Sequence s);

  // Lessons.
  engine::Sequence show_WelcomePanels();
  engine::Sequence tryMoveVillagers();
  engine::Sequence wait_Villagers_visitLocations();
  engine::Sequence panel_movePlayer();
  engine::Sequence waitPlayer_walkInto_StartWall();
  engine::Sequence Create_TutorialMonsters(std::vector<std::string> templates, H<MonsterSpawner> spawner);
  engine::Sequence waitForDefeat();
  engine::Sequence wait_defeat_FirstMonster();
  engine::Sequence killMoreMonsters_tellAboutGold();
  engine::Sequence practice_moreMonsters(std::string monsterTemplate, int count, H<MonsterSpawner> spawner,
                                         int lockGroup);
  engine::Sequence show_swipeAnotherPage();
  engine::Sequence show_Abils_panel();
  engine::Sequence tell_about_AbilityInfoWindow();
  engine::Sequence onReturn_abilsPage_toMainGamePage();
  engine::Sequence PauseInspectMonsters();
  engine::Sequence Show_PressPauseButton();
  engine::Sequence waitPlayer_inspectMonsters();
  engine::Sequence wait_swipeToCraftPage();
  engine::Sequence welcomeCrafting();
  engine::Sequence craft_AbilToken();
  engine::Sequence wait_goTo_ShopPage();
  engine::Sequence waitExitShop_toMainPage();
  void GiveInventory_several_ingredients();

  // Helpers.
  DetainingPoke* ensurePlaceholder();
  std::string groupTemplate(int group) const;
  H<MonsterSpawner> groupSpawner(int group) const;
  void closeGroup(int group);
  void openGroup(int group);
  void lockKnight(bool moving, bool rotating);
  void unlockKnight(bool moving, bool rotating);
  void lockScroller();
  void unlockScroller();
  RectT* page(int which) const;  ///< 0 shop, 1 crafting, 2 main gameplay, 3 abilities
  bool onPage(int which) const;
  void moveUnder(AnimateEvenWhenPaused* panel, RectT* parent);
  void onTouchMark(const std::shared_ptr<TouchInfo>& touch);
  void registerTouchMark();
  void onStartedZone() { _walkedIntoStart = true; }
  void onInfoPanelOpened() { _inspecting = true; }
  void onClipDone() { _clipDone = true; }
  void onTokenEquipped(AltCurrToken_UI*, AltCurrToken_UI*) { _equipped = true; }
  void onNewItemsMade(const std::vector<uint32_t>& made) {
    _madeTokens = made;
    _crafted = true;
  }

  static inline bool _isWaitingToShowTutorial = false;
  static inline bool _isShowingTutorial = false;
  static inline engine::Handle<BasicTutorialManager> _instance;
  static inline bool (*_showTutorialHook)(const std::string&) = nullptr;
  static bool showWhenReady(const std::string& goToScene_whenDone);

  bool _claimed = false;
  bool _initCompleteFlag = false;
  int _step = 0;
  std::string _goToScene_whenDone;
  H<engine::GameObject> _abil_placeholderGO;
  H<DetainingPoke> _placeholderAbil;
  H<PlayerKnightLocomotion> _playerLoco;
  H<BasicTutorialManger_sceneObjs> _bso;
  std::vector<H<MonsterCharacter>> _currMonster_instances;
  /// Next-touch callbacks that have fired (each registered callback adds one when it fires).
  uint64_t _touchMarks = 0;
  bool _walkedIntoStart = false;
  bool _inspecting = false;
  bool _clipDone = false;
  bool _equipped = false;
  bool _crafted = false;
  /// The tokens the awaited craft put on the crafting table (empty until a craft is made).
  std::vector<uint32_t> _madeTokens;
};

}  // namespace hw
