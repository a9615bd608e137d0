// The start-up road: the pre-welcome check and the welcome load screen's chain (logo, artwork,
// version check, privacy acceptance, hints and load bar, the first play scene), played in fixed
// 1/60 s frames, so the frames' clock is the road's real time. The version check is a stand-in.
// The scenes are stand-ins in this test process's scratch content folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/system_shell.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/foundation/Core.h"
#include "game/foundation/CoreClassWide.h"
#include "game/foundation/settings/Settings.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/AndroidInstall_VerifyHasObb.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/scenes/flow/LoadScene_del_Objects.h"
#include "game/scenes/flow/LoadScreenHints_Manager.h"
#include "game/scenes/flow/LoadScreen_fromWelcomeScene.h"
#include "game/scenes/flow/register_scene_flow.h"
#include "tests/support/file_conditions.h"
#include "tests/support/scratch_content.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
using SceneLoading::I_VersionCheck;
using SceneLoading::LoadScreen_fromWelcomeScene;
using SceneLoading::SwitchingScenes;
using Stage = LoadScreen_fromWelcomeScene::Stage;
using CheckState = I_VersionCheck::State;

/// A version check that answers `answer` once `after` seconds have passed (never: Waiting forever).
struct ScriptedCheck final : I_VersionCheck {
  // Skipped is the default, so a test that sets nothing passes the version check without waiting.
  CheckState answer = CheckState::Skipped;
  // Counted from begin(), not from the start of the test. The default 0 answers at the first poll.
  double after = 0;
  std::string version;
  double began = 0;
  // The screen gets a copy of this struct that a test cannot reach, so the host it was given is
  // written out through this pointer. Null means nobody wants it.
  std::string* hostSeen = nullptr;
  void begin(std::string_view host, double now) override {
    began = now;
    if (hostSeen) *hostSeen = host;
  }
  // Skipped is returned before the time is looked at, so `after` has no effect on it. Other
  // answers wait: with began 3.0 and after 0.5, polls give Waiting until 3.5.
  CheckState poll(double now) override {
    if (answer == CheckState::Skipped) return answer;
    return now - began >= after ? answer : CheckState::Waiting;
  }
  const std::string& newerVersion() const override { return version; }
};

// The contents have to be in place before a scene is loaded. The two play scenes differ just in
// their name, while Welcome carries the addresses that the tests compare later.
void putStandInScenes() {
  const fs::path content = test::scratchContentDir("hw-scene-switch");
  const std::string play = R"({"format": "hearthward.scene", "version": 1, "objects": [
    {"name": "Core", "components": [{"type": "Core"}, {"type": "CoreLate"}]},
    {"name": "Touch", "components": [{"type": "TouchHelper"}]},
    {"name": "Scene Flow", "components": [{"type": "CurrentScene_Info", "_thisSceneName": "NAME"}]}]})";
  for (const char* name : {"Suspense Fields", "Immured Vault"}) {
    std::string s = play;
    // 4 is the length of the placeholder. It must occur in the text, since replace() throws when
    // find() comes back empty-handed. Each scene starts from a new copy, because the replacement
    // uses the placeholder up.
    s.replace(s.find("NAME"), 4, name);
    test::putContentFile(content, std::string("scenes/") + name + ".json", s);
  }
  test::putContentFile(content, "scenes/Welcome.json", R"({"format": "hearthward.scene", "version": 1, "objects": [
    {"name": "Core", "components": [{"type": "Core"}, {"type": "CoreLate"}]},
    {"name": "Welcome Screen", "components": [{"type": "LoadScreen_fromWelcomeScene",
      "_webHost": "versions.example", "_androidStore_url": "market://details?id=hearthward",
      "_appleStore_url": "https://apps.example/hearthward", "_privacyPolicy_url": "https://hearthward.example/privacy"}]}]})");
  test::putContentFile(content, "scenes/Pre Welcome.json", R"({"format": "hearthward.scene", "version": 1, "objects": [
    {"name": "Check", "components": [{"type": "AndroidInstall_VerifyHasObb"}]}]})");
  // The pre-welcome check looks for a template of this name; its presence alone counts, so the
  // root has nothing but a name.
  test::putContentFile(content, "templates/Packaged Content Marker.json",
                       R"({"format": "hearthward.template", "version": 1, "root": {"name": "Packaged Content Marker"}})");
  test::putContentFile(content, "data/SceneLoadingResources_SO.json",
                       R"({"format": "hearthward.data", "version": 1, "type": "SceneLoading_Resources",
                           "fields": {"_L_sceneNames": [], "_L_sceneInfos": []}})");
}

class WelcomeRoadTest : public ::testing::Test {
 protected:
  // Static state is cleared before any scene exists, and the preferences are opened after the data
  // folder is made because they live in it.
  WelcomeRoadTest() {
    putStandInScenes();
    dataDir = test::freshTestFolder("hw_welcome_road");
    setenv("HW_DATA_DIR", dataDir.c_str(), 1);
    registerSceneFlowTypes();
    if (!engine::TypeRegistry::instance().findByName("TouchHelper"))
      engine::TypeRegistry::instance().add<TouchHelper, engine::Component>("TouchHelper");
    SwitchingScenes::ResetClassWide_forTests();
    CurrentScene_Info::ResetInstance_forTests();
    LoadScene_del_Objects::ResetInstance_forTests();
    LoadScreen_fromWelcomeScene::ResetInstance_forTests();
    BasicTutorialManager::set_waitingToShow_tutorial(false);
    prefs = std::make_unique<engine::prefs::PreferenceStore>(dataDir);
    // Settings receives a plain pointer while the fixture keeps ownership, so the destructor has
    // to take it out again before prefs is freed.
    Settings::InstallServices(prefs.get(), nullptr);
    Core::setStartupInit(Core::StartupStep::SceneProgress, &SwitchingScenes::InitByCore_duringAwake);
    savedMaker = LoadScreen_fromWelcomeScene::versionCheckMaker();
    // The lambda reads `check` when the screen asks for a version check, not now. A test can
    // therefore set the answer up to the moment Welcome starts; changes after the copy is made do
    // not reach the running check.
    LoadScreen_fromWelcomeScene::versionCheckMaker() = [this] {
      auto c = std::make_unique<ScriptedCheck>(check);
      c->hostSeen = &hostSeen;
      return std::unique_ptr<I_VersionCheck>(std::move(c));
    };
    classWide.setTimeWorld(&world);
    world.createObject("Scene Loader")->addComponent<LoadScene_del_Objects>();
    world.attachService<engine::SystemShell>(&shell);
  }
  // The services and the maker are taken out while the objects they point to still exist, as this
  // body runs before the members are destroyed. The maker captured this fixture and would dangle
  // in the next test if it stayed.
  ~WelcomeRoadTest() override {
    world.detachService<engine::SystemShell>(&shell);
    LoadScreen_fromWelcomeScene::versionCheckMaker() = savedMaker;
    Core::setStartupInit(Core::StartupStep::SceneProgress, nullptr);
    Settings::InstallServices(nullptr, nullptr);
    LoadScreen_fromWelcomeScene::ResetInstance_forTests();
    LoadScene_del_Objects::ResetInstance_forTests();
    CurrentScene_Info::ResetInstance_forTests();
    SwitchingScenes::ResetClassWide_forTests();
    BasicTutorialManager::set_waitingToShow_tutorial(false);
    Game_PageScroller::STATIC_isLoading_dontScroll = false;
    unsetenv("HW_DATA_DIR");
    fs::remove_all(dataDir);
  }

  // Asked anew on each use, because the screen is destroyed at the end of the road and this then
  // gives null.
  LoadScreen_fromWelcomeScene* screen() { return LoadScreen_fromWelcomeScene::instance(); }
  /// Runs frames until the screen reaches `stage` (or is gone); false after 40 s of frames.
  bool runUntil(Stage stage) {
    for (int i = 0; i < 40 * 60; ++i) {
      LoadScreen_fromWelcomeScene* s = screen();
      // A screen that is gone has finished, so this is a success for Done and a failure for any
      // other stage.
      if (!s) return stage == Stage::Done;
      // Checked before the frame runs, so a stage already reached costs no frame. A stage that
      // begins and ends within one frame is not seen here; stages() reads the log and does show
      // it.
      if (s->stage() == stage) return true;
      driver.runFrame();
    }
    return false;
  }
  // The screen must exist right after loading, before any frame. A failed assertion leaves just
  // this function, and the calling test goes on.
  void startWelcome() {
    ASSERT_TRUE(scenes.loadScene("Welcome"));
    ASSERT_TRUE(screen());
  }
  // Gives the stages in the order they were entered. It reads the screen's own log, so it can be
  // called just while the screen exists.
  std::vector<Stage> stages() {
    std::vector<Stage> out;
    for (const auto& [s, t] : screen()->stageLog()) out.push_back(s);
    return out;
  }
  // Gives the first time the stage was entered, or -1 if it was not, so check that a stage was
  // reached before subtracting two of these.
  double startOf(Stage stage) {
    for (const auto& [s, t] : screen()->stageLog())
      if (s == stage) return t;
    return -1;
  }
  // Calls the button's handler directly instead of simulating a touch, so it works without a touch
  // tracker in the Welcome scene.
  void accept() {
    engine::ui::Button* b = screen()->_privacyPolicy_yes_button.get();
    ASSERT_TRUE(b);
    b->onClick();
  }

  fs::path dataDir;
  std::unique_ptr<engine::prefs::PreferenceStore> prefs;
  CoreClassWide classWide;
  // Declared before the driver and the scene manager, which are built from a reference to it. The
  // shell below is destroyed before the world, which is why it is detached first in the
  // destructor.
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::content::SceneManager scenes{world};
  engine::LoggingSystemShell shell{engine::DeviceKind::Desktop};
  // The pattern from which the maker copies a check; the screen does not use this object itself.
  ScriptedCheck check;
  std::string hostSeen;
  std::function<std::unique_ptr<I_VersionCheck>()> savedMaker;
};

TEST_F(WelcomeRoadTest, AFirstRunGoesLogoArtworkCheckPrivacyAndThenTheTutorialInSuspenseFields) {
  startWelcome();
  ASSERT_TRUE(runUntil(Stage::Privacy));
  EXPECT_EQ(stages(), (std::vector<Stage>{Stage::Prepare, Stage::Logo, Stage::Artwork, Stage::VersionCheck,
                                          Stage::Privacy}));
  EXPECT_EQ(hostSeen, "versions.example");
  // 0.05 s is three frames, room for the stage changes falling on frame borders.
  EXPECT_NEAR(startOf(Stage::Artwork) - startOf(Stage::Logo), LoadScreen_fromWelcomeScene::kLogoSeconds, 0.05);
  // The artwork stage lasts as long as the name takes to fade in and out again, so the two
  // constants are added.
  EXPECT_NEAR(startOf(Stage::VersionCheck) - startOf(Stage::Artwork),
              LoadScreen_fromWelcomeScene::kNameFadeInSeconds + LoadScreen_fromWelcomeScene::kNameFadeOutSeconds, 0.05);
  EXPECT_TRUE(Game_PageScroller::STATIC_isLoading_dontScroll);
  // The panel waits for the tap.
  driver.runFrames(120);
  EXPECT_EQ(screen()->stage(), Stage::Privacy);
  accept();
  ASSERT_TRUE(runUntil(Stage::Loading));
  // Accepting is remembered as this exact text; PrivacyPrefTest shows that other values bring the
  // panel back.
  EXPECT_EQ(prefs->getString(LoadScreen_fromWelcomeScene::kPrivacyPref), "1.0");
  EXPECT_EQ(screen()->destination(), "Suspense Fields");
  // Nothing is stored about a completed tutorial on a first run, so choosing the scene also marks
  // the tutorial as waiting.
  EXPECT_TRUE(BasicTutorialManager::isWaitingToShowTutorial());
  ASSERT_TRUE(screen()->_hints_manager.get());
  EXPECT_EQ(screen()->_hints_manager->shownHint(), LoadScreenHints_Manager::kFourFingerSwipeHint);
  // Taken while loading, when the Core of the Welcome scene still lives, to show afterwards that
  // it was replaced.
  const engine::Handle<Core> oldCore(Core::instance());
  ASSERT_TRUE(runUntil(Stage::Done));
  // Done can be reported while the root still exists, so a few frames are left for its
  // destruction.
  for (int i = 0; i < 3; ++i) driver.runFrame();
  EXPECT_FALSE(screen()) << "the screen's root is destroyed at the end";
  ASSERT_TRUE(world.activeScene());
  EXPECT_EQ(world.activeScene()->name(), "Suspense Fields");
  EXPECT_EQ(CurrentScene_Info::thisSceneName(), "Suspense Fields");
  EXPECT_FALSE(oldCore.get());
  ASSERT_TRUE(Core::instance());
  // The new Core does not stay in Suspense Fields but sits in the world's kept scene.
  EXPECT_EQ(Core::instance()->gameObject().scene(), world.keptScene());
  EXPECT_FALSE(Game_PageScroller::STATIC_isLoading_dontScroll);
}

class PrivacyPrefTest : public WelcomeRoadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PrivacyPrefTest, ThePanelShowsForAnyStoredValueButOnePointZero) {
  const std::string stored = GetParam();
  if (stored != "<none>") prefs->setString(LoadScreen_fromWelcomeScene::kPrivacyPref, stored);
  startWelcome();
  // Stops at either stage, because with "1.0" stored the privacy stage does not come and waiting
  // for it would run past the load. Stopping at Loading also keeps the screen alive for stages().
  for (int i = 0; i < 20 * 60 && screen()->stage() != Stage::Privacy && screen()->stage() != Stage::Loading; ++i)
    driver.runFrame();
  const std::vector<Stage> seen = stages();
  const bool asked = std::find(seen.begin(), seen.end(), Stage::Privacy) != seen.end();
  EXPECT_EQ(asked, stored != "1.0") << "stored \"" << stored << "\"";
}

// The comparison is by text, not by number: "1" and "1.0 " with a trailing space equal 1.0 as
// numbers and still bring up the panel.
INSTANTIATE_TEST_SUITE_P(Stored, PrivacyPrefTest, ::testing::Values("<none>", "0.0", "1.0", "1.1", "", "1", "1.0 "));

TEST_F(WelcomeRoadTest, ANewerVersionIsOfferedWithTheVersionInParenthesesAndLaterGoesOn) {
  check.answer = CheckState::NewerVersion;
  // Half a second is well within the roughly four seconds the screen waits, so the answer is used.
  check.after = 0.5;
  check.version = "1.5.0";
  startWelcome();
  ASSERT_TRUE(runUntil(Stage::UpdateOffer));
  ASSERT_TRUE(screen()->_updatePanel_text.get());
  const std::string offer(screen()->_updatePanel_text->text());
  // The version is appended to the text set in the editor, so the beginning and the end are
  // checked apart and the wording itself can change.
  EXPECT_TRUE(offer.ends_with(" (1.5.0)")) << offer;
  EXPECT_TRUE(offer.starts_with(screen()->_updatePanel_editorText)) << offer;
  driver.runFrames(60);
  EXPECT_EQ(screen()->stage(), Stage::UpdateOffer);  // waits for the answer
  screen()->_updatePanel_later_button->onClick();
  ASSERT_TRUE(runUntil(Stage::Privacy));
}

TEST_F(WelcomeRoadTest, NoNewerVersionAndASkippedCheckGoStraightOn) {
  for (CheckState answer : {CheckState::NoNewerVersion, CheckState::Skipped}) {
    check.answer = answer;
    check.after = 0.2;
    // The road is played twice in one fixture. Without this reset the screen of the first round
    // could still be the registered instance.
    LoadScreen_fromWelcomeScene::ResetInstance_forTests();
    startWelcome();
    ASSERT_TRUE(runUntil(Stage::Privacy));
    const std::vector<Stage> seen = stages();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Stage::UpdateOffer), 0);
    const double waited = startOf(Stage::Privacy) - startOf(Stage::VersionCheck);
    // The check without a newer version answers after 0.2 s, so 0.3 s leaves room for frames. The
    // skipped one ignores that delay and must pass within three frames.
    EXPECT_LT(waited, answer == CheckState::Skipped ? 0.05 : 0.3);
  }
}

TEST_F(WelcomeRoadTest, AServerThatNeverAnswersDelaysTheStartByJustOverFourSeconds) {
  // The answer is a newer version on purpose: if it were used in spite of the timeout, the update
  // offer would appear in the log and the last check would fail.
  check.answer = CheckState::NewerVersion;
  check.after = 1e9;  // never
  check.version = "9.9";
  startWelcome();
  ASSERT_TRUE(runUntil(Stage::Privacy));
  const double waited = startOf(Stage::Privacy) - startOf(Stage::VersionCheck);
  // The wait must exceed 4 s and end within 0.1 s, or six frames, after that.
  EXPECT_GT(waited, 4.0);
  EXPECT_LT(waited, 4.1);
  const std::vector<Stage> seen = stages();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), Stage::UpdateOffer), 0);
}

TEST_F(WelcomeRoadTest, TheUpdateButtonOpensThePhonesStorePageAndQuits) {
  check.answer = CheckState::NewerVersion;
  check.version = "2.0";
  engine::LoggingSystemShell android(engine::DeviceKind::AndroidPhone);
  // The fixture's shell is a desktop, so it is swapped for a phone before the start. The phone's
  // kind decides which of the two store addresses is opened.
  world.detachService<engine::SystemShell>(&shell);
  world.attachService<engine::SystemShell>(&android);
  startWelcome();
  ASSERT_TRUE(runUntil(Stage::UpdateOffer));
  screen()->_updatePanel_yes_button->onClick();
  EXPECT_EQ(android.lastUrl(), "market://details?id=hearthward");
  // Quitting just sets a flag on the world here, so the test can go on and look at it.
  EXPECT_TRUE(world.quitRequested);
  // The phone shell is local to this test and the world outlives it, so it has to be detached
  // before it goes out of scope. The fixture's shell is put back for the destructor to detach.
  world.detachService<engine::SystemShell>(&android);
  world.attachService<engine::SystemShell>(&shell);
}

TEST_F(WelcomeRoadTest, OnADesktopWithoutAStorePageTheUpdateButtonWritesTheErrorLineAndLaterStillWorks) {
  check.answer = CheckState::NewerVersion;
  check.version = "2.0";
  startWelcome();
  ASSERT_TRUE(runUntil(Stage::UpdateOffer));
  // Capturing begins after the offer has appeared, so the count covers the button press and not
  // the lines of the start-up.
  engine::LogCapture log;
  screen()->_updatePanel_yes_button->onClick();
  EXPECT_EQ(log.count("unknown platform! There is a game update, but don't know which page to send the player to!"), 1);
  EXPECT_FALSE(world.quitRequested);
  EXPECT_EQ(shell.opened(), 0);
  driver.runFrames(10);
  // The failed attempt must not close the offer, otherwise the player would have no way on with
  // the later button.
  EXPECT_EQ(screen()->stage(), Stage::UpdateOffer);
  screen()->_updatePanel_later_button->onClick();
  ASSERT_TRUE(runUntil(Stage::Privacy));
}

TEST_F(WelcomeRoadTest, ThePrivacyPageButtonOpensThePolicyPage) {
  startWelcome();
  ASSERT_TRUE(runUntil(Stage::Privacy));
  // 20 frames are 0.33 s, enough for the wiring; a click before it would find no handler.
  driver.runFrames(20);  // the buttons are wired 0.2 s after the panel shows
  ASSERT_TRUE(screen()->_privacyPolicy_url_buttonText.get());
  EXPECT_EQ(screen()->_privacyPolicy_url_buttonText->text(), "Privacy Policy");
  screen()->_privacyPolicy_url_button->onClick();
  EXPECT_EQ(shell.lastUrl(), "https://hearthward.example/privacy");
  // Reading the policy does not count as accepting it, so the road still waits at the panel.
  EXPECT_EQ(screen()->stage(), Stage::Privacy);
}

// One case for the choice of the first scene: what is stored beforehand, and the scene and
// tutorial flag that must come out.
struct SceneChoice {
  int completedPref;     // -1: none stored
  const char* latest;    // nullptr: the fresh record's
  const char* expected;
  bool tutorialWaits;
};

class SceneChoiceTest : public WelcomeRoadTest, public ::testing::WithParamInterface<SceneChoice> {};

TEST_P(SceneChoiceTest, GetSceneToLoadPicksTheTutorialTheLatestSceneOrSuspenseFields) {
  const SceneChoice c = GetParam();
  if (c.completedPref >= 0) prefs->setInt(BasicTutorialManager::kCompletedOncePref, c.completedPref);
  // The record is read first, because reading it after the next line would replace the latest
  // scene stored there.
  SwitchingScenes::InitByCore_duringAwake();
  if (c.latest) SwitchingScenes::Store_scene_asLatest(c.latest, false);
  // The choice is a static function, so no Welcome scene has to be loaded for these cases.
  EXPECT_EQ(LoadScreen_fromWelcomeScene::getSceneToLoad(), c.expected);
  EXPECT_EQ(BasicTutorialManager::isWaitingToShowTutorial(), c.tutorialWaits);
}

// Just the stored value 1 counts as a completed tutorial: with 2 the tutorial comes even though
// Immured Vault was the latest scene. With 1, the latest scene is used if its name is known
// exactly; an empty name, an unknown one or one in lower case falls back to Suspense Fields.
INSTANTIATE_TEST_SUITE_P(
    Branches, SceneChoiceTest,
    ::testing::Values(SceneChoice{-1, nullptr, "Suspense Fields", true},
                      SceneChoice{2, "Immured Vault", "Suspense Fields", true},
                      SceneChoice{1, "Immured Vault", "Immured Vault", false},
                      SceneChoice{1, "Mushroom Grove", "Mushroom Grove", false},
                      SceneChoice{1, "", "Suspense Fields", false},
                      SceneChoice{1, "Nowhere", "Suspense Fields", false},
                      SceneChoice{1, "immured vault", "Suspense Fields", false},
                      SceneChoice{1, nullptr, "Suspense Fields", false}));

TEST_F(WelcomeRoadTest, ThePreWelcomeCheckLoadsTheWelcomeSceneWhenTheMarkerIsThere) {
  ASSERT_TRUE(scenes.loadScene("Pre Welcome"));
  // The check needs some frames to find the marker and load the next scene; ten are the limit, and
  // the loop stops once the welcome screen exists.
  for (int i = 0; i < 10 && !screen(); ++i) driver.runFrame();
  ASSERT_TRUE(world.activeScene());
  EXPECT_EQ(world.activeScene()->name(), "Welcome");
  EXPECT_TRUE(screen());
  // Welcome replaces the pre-welcome scene instead of being loaded beside it.
  EXPECT_FALSE(world.findScene("Pre Welcome"));
}

TEST_F(WelcomeRoadTest, WithoutTheMarkerThePreWelcomeCheckShowsTheMessageAndItsButtonQuits) {
  // Built by hand instead of loaded, so the marker name can be changed before the first frame runs
  // the check.
  engine::GameObject* go = world.createObject("Check");
  auto* verify = go->addComponent<AndroidInstall_VerifyHasObb>();
  verify->_markerName = "No Such Marker";
  engine::LogCapture log;
  for (int i = 0; i < 10; ++i) driver.runFrame();
  // Ten frames pass but the line is written once, so the check does not repeat itself while the
  // message is showing.
  EXPECT_EQ(log.count("the packaged content is incomplete"), 1);
  EXPECT_FALSE(screen());
  ASSERT_TRUE(verify->_message_pannel.get());
  EXPECT_TRUE(verify->_message_pannel->activeInHierarchy());
  // The message alone does not quit; that waits for the button.
  EXPECT_FALSE(world.quitRequested);
  verify->_confirmButton->onClick();
  EXPECT_TRUE(world.quitRequested);
}

}  // namespace
}  // namespace hw
