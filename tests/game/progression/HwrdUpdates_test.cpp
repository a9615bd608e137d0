/*
 * Checks how version strings are parsed and compared, and how the previous and current version,
 * the tutorial state and the news panel offer behave across restarts. The fixture opens a
 * preference store in a fresh folder and installs it in Settings, so the static calls under test
 * and the direct reads of store_ see the same keys. Reopening the store on the same folder stands
 * for a restart of the game. A test that needs an older install writes the keys first and then
 * makes the call that reacts to them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/prefs/preference_store.h"
#include "game/foundation/settings/Settings.h"
#include "game/progression/HwrdUpdates.h"
#include "game/progression/NewGameVersion_welcomePanel.h"
#include "game/scenes/BasicTutorialManager.h"
#include "tests/support/file_conditions.h"

namespace {

using engine::prefs::PreferenceStore;
using hw::HwrdUpdates;

// Components compare as numbers, so 40 beats 5 in "1.4.40" against "1.4.5". A missing component
// ranks below a present 0, which puts "1.4" under "1.4.0". Yet "" equals "0", because the empty
// string parses to a single 0. A component that is not a plain number counts as 0, so "1.4b"
// becomes 1, 0 and ties with "1.0".
TEST(HwrdUpdates, CompareVersionsTable) {
  const struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"1.4.40", "1.4.40", 0},
      {"1.4.40", "1.0.5.5", 1},
      {"1.0.5.5", "1.4.40", -1},
      {"", "2", -1},
      {"2", "", 1},
      {"", "", 0},
      {"", "0", 0},
      {"1.4", "1.4.0", -1},
      {"1.4.0", "1.4", 1},
      {"1.4.40", "1.4.5", 1},
      {"1.4b", "1.0", 0},
      {"1.x.3", "1.0.3", 0},
      {"1.0.5.4", "1.0.5.5", -1},
      {"10", "9", 1},
      {"1..2", "1.0.2", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(HwrdUpdates::compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(HwrdUpdates, ParsesComponents) {
  EXPECT_EQ(HwrdUpdates::parseVersion_toInts(""), (std::vector<int64_t>{0}));
  EXPECT_EQ(HwrdUpdates::parseVersion_toInts("1.4b.40"), (std::vector<int64_t>{1, 0, 40}));
  // The sign belongs to the number: "-3" is a valid component and does not fall back to 0.
  EXPECT_EQ(HwrdUpdates::parseVersion_toInts("-3.2"), (std::vector<int64_t>{-3, 2}));
}

class VersionKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = hw::test::freshTestFolder("hw_version_keys");
    open();
  }
  void TearDown() override {
    // Settings holds a raw pointer to the store, so it is reset before the store is destroyed. The
    // folder goes last, once no store has it open.
    hw::Settings::ResetClassWide_forTests();
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  PreferenceStore& open() {
    // The old store is closed before the new one opens, so two stores are not on one folder at
    // once. Settings then needs the new pointer.
    store_.reset();
    store_ = std::make_unique<PreferenceStore>(dir_);
    hw::Settings::InstallServices(store_.get(), nullptr);
    return *store_;
  }
  std::filesystem::path dir_;
  std::unique_ptr<PreferenceStore> store_;
};

TEST_F(VersionKeys, FirstInstallRecordsThisVersionForBoth) {
  EXPECT_EQ(HwrdUpdates::try_getPrev_gameVersion(), "1.4.40");
  EXPECT_EQ(store_->getString(HwrdUpdates::kCurrVersionPref), "1.4.40");
  // Again after a restart: nothing moves.
  open();
  EXPECT_EQ(HwrdUpdates::try_getPrev_gameVersion(), "1.4.40");
  EXPECT_EQ(store_->getString(HwrdUpdates::kCurrVersionPref), "1.4.40");
}

TEST_F(VersionKeys, UpdateKeepsTheVersionThatRanBefore) {
  // With just the current key set, the call moves 1.0.4 to the previous key and writes the running
  // version, 1.4.40, as current.
  store_->setString(HwrdUpdates::kCurrVersionPref, "1.0.4");
  EXPECT_EQ(HwrdUpdates::try_getPrev_gameVersion(), "1.0.4");
  EXPECT_EQ(store_->getString(HwrdUpdates::kCurrVersionPref), "1.4.40");
  open();  // later starts of the same version keep the previous one
  EXPECT_EQ(HwrdUpdates::try_getPrev_gameVersion(), "1.0.4");
}

TEST_F(VersionKeys, UpdateOverAnEarlierUpdate) {
  store_->setString(HwrdUpdates::kPrevVersionPref, "1.0.4");
  store_->setString(HwrdUpdates::kCurrVersionPref, "1.2.0");
  EXPECT_EQ(HwrdUpdates::try_getPrev_gameVersion(), "1.2.0");
  EXPECT_EQ(store_->getString(HwrdUpdates::kCurrVersionPref), "1.4.40");
}

TEST_F(VersionKeys, NoStoreAnswersEmpty) {
  hw::Settings::InstallServices(nullptr, nullptr);
  EXPECT_EQ(HwrdUpdates::try_getPrev_gameVersion(), "");
}

TEST_F(VersionKeys, TutorialCompletionCountsOnlyTheValueOne) {
  using hw::BasicTutorialManager;
  EXPECT_FALSE(BasicTutorialManager::isCompleted_atLeastOnce());
  // 2 is non-zero but still does not count as completed; the setter then overwrites it with 1.
  store_->setInt(BasicTutorialManager::kCompletedOncePref, 2);
  EXPECT_FALSE(BasicTutorialManager::isCompleted_atLeastOnce());
  BasicTutorialManager::set_CompletedAtLeastOnce();
  EXPECT_EQ(store_->getInt(BasicTutorialManager::kCompletedOncePref), 1);
  open();
  EXPECT_TRUE(BasicTutorialManager::isCompleted_atLeastOnce());
}

TEST_F(VersionKeys, TutorialFlagsAreIndependent) {
  using hw::BasicTutorialManager;
  EXPECT_FALSE(BasicTutorialManager::isWaitingToShowTutorial());
  EXPECT_FALSE(BasicTutorialManager::isShowingTutorial());
  BasicTutorialManager::set_waitingToShow_tutorial(true);
  EXPECT_TRUE(BasicTutorialManager::isWaitingToShowTutorial());
  EXPECT_FALSE(BasicTutorialManager::isShowingTutorial());
  // The overload with a bool argument sets the flag; the one without reads it.
  BasicTutorialManager::isWaitingToShowTutorial(false);
  BasicTutorialManager::isShowingTutorial(true);
  EXPECT_TRUE(BasicTutorialManager::isShowingTutorial());
  BasicTutorialManager::isShowingTutorial(false);
}

TEST_F(VersionKeys, NewsPanelOnlyForPlayersWhoFinishedTheTutorialBefore) {
  using hw::NewGameVersion_welcomePanel;
  // A new player: the edition is recorded, no panel, and none later either.
  EXPECT_FALSE(NewGameVersion_welcomePanel::takeNewsOffer_atSceneBegin());
  EXPECT_EQ(store_->getString(NewGameVersion_welcomePanel::kPanelPref), "2");
  hw::BasicTutorialManager::set_CompletedAtLeastOnce();
  EXPECT_FALSE(NewGameVersion_welcomePanel::takeNewsOffer_atSceneBegin());

  // A player who completed the tutorial in a version without the panel key: once.
  store_->deleteKey(NewGameVersion_welcomePanel::kPanelPref);
  // The same call answers and records the edition "2", which is why the second call returns false.
  EXPECT_TRUE(NewGameVersion_welcomePanel::takeNewsOffer_atSceneBegin());
  EXPECT_EQ(store_->getString(NewGameVersion_welcomePanel::kPanelPref), "2");
  EXPECT_FALSE(NewGameVersion_welcomePanel::takeNewsOffer_atSceneBegin());
}

}  // namespace
