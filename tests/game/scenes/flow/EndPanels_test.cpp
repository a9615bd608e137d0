// The end-of-scene panels as the scene rig builds them: the win panel's eyes, peeks, choice and
// rewards, the failure panel's chain, the next-scene cards and the reward tokens.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/render/render_assets.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/LootInfo.h"
#include "game/progression/Reward_CraftLootToken.h"
#include "game/progression/register_progression.h"
#include "game/scenes/flow/EndPanels_Builder.h"
#include "game/scenes/flow/NextScene_Cards.h"
#include "game/scenes/flow/PlayerDeathManager.h"
#include "game/scenes/flow/SceneCompleted_LootContainer.h"
#include "game/scenes/flow/SceneCompletionPanel.h"
#include "game/scenes/flow/SceneFailedPanel.h"
#include "tests/game/scenes/flow/FlowWorld.h"

namespace hw::test {
namespace {

using Step = SceneCompletionPanel::Step;

// Craft items are counted under a storage id rather than the enum value, so the tests turn a gem
// into its id before they read a count from the live inventory or from a reread file.
uint32_t storageId(LIE gem) { return Crafting::LootInfo::_lootItemEnum_toID().at(gem); }

/// The dealt card of `scene`, or none.
NextScene_Card* cardOf(const NextScene_3_Cards_Dealer& dealer, const std::string& scene) {
  // A deal of fewer than three scenes leaves the spare cards inactive, so a card must be active as
  // well as carry the right name. If a scene was dealt twice, the first card in display order is
  // returned.
  for (int i = 0; i < 3; ++i)
    if (NextScene_Card* c = dealer.card(i); c && c->gameObject().activeSelf() && c->_scene_inGameName() == scene) return c;
  return nullptr;
}

// The base classes make the data folder, the scene and the judge first. This layer then puts both
// end panels on one canvas, so a test can finish a scene through the judge and play the panel that
// answers, or drive a panel directly.
struct PanelsWorld : FlowWorld<> {
  engine::GameObject* canvas = nullptr;
  SceneCompletionPanel* win = nullptr;
  SceneFailedPanel* failed = nullptr;
  std::vector<std::string> chosen;  ///< scenes the judge or the death manager were given

  PanelsWorld() {
    // The panels are class-wide instances, so whatever an earlier test registered is cleared
    // before new ones are built.
    SceneCompletionPanel::ResetInstance_forTests();
    SceneFailedPanel::ResetInstance_forTests();
    registerProgressionTypes();
    engine::ui::UiSystem::ensure(world);
    canvas = world.createObject("End Panels Canvas");
    canvas->addComponent<engine::ui::RectTransform>()->setSizeDelta({1280, 720});
    canvas->addComponent<engine::ui::Canvas>();
    engine::ui::UiSystem::ensure(world).refreshCanvases();
    win = end_panels::buildSceneCompletionPanel(world, canvas);
    failed = end_panels::buildSceneFailedPanel(world, canvas);
    // No completion text: the completion goes straight to the panel.
    world.destroyImmediate(&completionText->gameObject());
    // The completion text is gone from here on, so tests built on this world must not touch the
    // inherited `completionText` pointer.
    run(2);
  }
  // This body runs before the base destructors, while the world still exists. Many tests end with
  // the game paused, and the pause is class-wide state that would carry over into the next test.
  ~PanelsWorld() {
    Core::PauseGame(false);
    SceneCompletionPanel::ResetInstance_forTests();
    SceneFailedPanel::ResetInstance_forTests();
  }
  /// Plays until `done` holds; false when it did not within `frames`.
  bool runUntil(const std::function<bool()>& done, int frames = 1200) {
    // The condition is checked before each frame, so one that already holds costs no frame. The
    // last check after the loop covers the final frame. At 60 frames a second the default of 1200
    // is 20 s.
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      run(1);
    }
    return done();
  }
  // The villager count is set before the run starts, because the eyes the win panel offers follow
  // from it. A failed ASSERT in this helper leaves only the helper, and the calling test goes on.
  void completeWith(int villagersSaved) {
    villagers->count = villagersSaved;
    judge->OnStartingZonePassed();
    run(10);
    judge->OnEndingZonePassed();
    ASSERT_TRUE(judge->isCompleted());
  }
  SceneCompleted_LootContainer* container(int i) const { return win->_LootContainers[static_cast<size_t>(i)].get(); }
  // The handler is called directly, with no pointer event or hit test. The check for an active
  // button therefore stands in for what a real touch would need: a hidden button must not count as
  // clickable.
  void click(engine::ui::Button* b) {
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->gameObject().activeInHierarchy());
    b->onClick();
  }
  void clickContainer(int i) { click(container(i)->_selectingButonRegion.get()); }
  /// Taps whenever the panel waits for a touch, until it reaches `step` or a later one.
  bool tapUntil(Step step) {
    return runUntil([&] {
      // The comparison relies on the enumerators of Step standing in the order the panel goes
      // through them. "Or later" matters because a tap plays three frames, so the panel may pass
      // the wanted step between two checks. A pass with a tap costs four frames, so the 1200
      // passes can last longer than 1200 frames.
      if (static_cast<int>(win->step()) >= static_cast<int>(step)) return true;
      if (win->waitsForTouch()) tap();
      return false;
    });
  }
  int32_t craftCount(LIE gem) { return inventory._craftItems_ofPlayer().getQuickCount(static_cast<int32_t>(storageId(gem))); }
};

TEST(EndPanels, TheLoadsWarmUpReadsEveryPictureThePanelsShow) {
  // The rig builds the panels on the scene's first frame, after the load prepared the pictures it
  // had read: the warm-up's list must hold every picture the builders name.
  engine::RenderAssets::clearCache();
  end_panels::loadPictures();
  // Pictures are compared by address, so the cache has to keep the same Texture objects between
  // the two passes. A picture loaded a second time as a new object would be reported as missing.
  std::set<const engine::Texture*> warmed;
  engine::RenderAssets::forEachImage([&warmed](const std::shared_ptr<engine::Texture>& t) { warmed.insert(t.get()); });
  // Were both lists empty, the loop below would check nothing and the test would pass without
  // meaning.
  EXPECT_FALSE(warmed.empty());
  {
    // Constructing the world is enough to make the builders read their pictures; no panel has to
    // be shown.
    PanelsWorld w;
    engine::RenderAssets::forEachImage([&warmed](const std::shared_ptr<engine::Texture>& t) {
      EXPECT_TRUE(warmed.count(t.get())) << "the panels read \"" << t->name << "\", which the warm-up did not";
    });
  }
}

TEST(WinPanel, EyesPeeksAndTheChoiceForZeroToThreeVillagers) {
  // Each count gets a new world, so no eyes, choice or pause carry over from the count before.
  for (int saved = 0; saved <= 3; ++saved) {
    SCOPED_TRACE(saved);
    PanelsWorld w;
    w.completeWith(saved);
    // The game is paused for the whole panel, so everything checked below has to advance without
    // game time.
    ASSERT_TRUE(Core::isPaused());
    ASSERT_TRUE(w.tapUntil(Step::Peeking));
    EXPECT_EQ(w.win->numEyes_toShow(), saved);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.container(i)->isShown()) << i;
    // Each eye peeks into one container; a click on a peeked container spends nothing.
    for (int i = 0; i < saved; ++i) {
      // The eyes go to containers 0, 1 and so on in turn. With two saved, containers 0 and 1 are
      // peeked and container 2 stays shut.
      w.clickContainer(i);
      EXPECT_TRUE(w.container(i)->isPeeked());
      EXPECT_EQ(w.win->numEyes_used(), i + 1);
      // The repeated click is left out after the last eye, because with no eyes left a click is a
      // choice. With two saved, container 0 is clicked twice and container 1 once.
      if (i + 1 < saved) {
        w.clickContainer(i);
        EXPECT_EQ(w.win->numEyes_used(), i + 1) << "a second look into one container is free";
      }
    }
    for (int i = saved; i < 3; ++i) EXPECT_FALSE(w.container(i)->isPeeked());
    // The panel leaves Peeking in its own update, so it needs frames after the last eye is spent.
    w.run(2);
    EXPECT_EQ(w.win->step(), Step::Choosing);
    EXPECT_FALSE(w.win->chosenContainer());
    // With the eyes spent a click chooses; another click chooses again before the confirmation.
    w.clickContainer(0);
    EXPECT_EQ(w.win->chosenContainer(), w.container(0));
    w.clickContainer(2);
    EXPECT_EQ(w.win->chosenContainer(), w.container(2));
    // Choosing a container must not open it as a peek would. With three saved, container 2 was
    // already peeked by the third eye, so the check applies only below three.
    EXPECT_FALSE(w.container(2)->isPeeked() && saved < 3);
    // Half a second, longer than the 0.2 s highlight fade, so the glow has moved from the first
    // choice to the second.
    w.run(30);
    EXPECT_GT(w.container(2)->glowAlpha(), 0.9f);
    EXPECT_LT(w.container(0)->glowAlpha(), 0.1f);
  }
}

TEST(WinPanel, TheConfirmedRewardsReachTheCraftItemsOnceAndAreSaved) {
  PanelsWorld w;
  w.completeWith(1);
  ASSERT_TRUE(w.tapUntil(Step::Peeking));
  w.clickContainer(1);  // the one eye
  w.run(2);
  // The same container is clicked again: the first click spent the eye on it, and this one chooses
  // it.
  w.clickContainer(1);
  ASSERT_TRUE(w.runUntil([&] { return w.win->step() == Step::Confirming; }));
  // The rewards are copied before the confirmation, so the expected values do not depend on what
  // applying them does to the container.
  const LootCounts rewards = w.container(1)->itemsForReward_copy();
  ASSERT_FALSE(rewards.empty());
  // Entry i of `before` belongs to entry i of `rewards`. The sums below hold only while a gem
  // appears once in the list, since each entry has to explain the whole growth of its gem.
  std::vector<int32_t> before;
  for (const auto& [gem, count] : rewards) before.push_back(w.craftCount(gem));
  // The other containers' draws are their own: none of them reaches the player.
  w.click(w.win->_confirmLootButton.get());
  w.run(2);
  for (size_t i = 0; i < rewards.size(); ++i)
    EXPECT_EQ(w.craftCount(rewards[i].first), before[i] + rewards[i].second);
  EXPECT_TRUE(w.container(1)->rewardsApplied());
  EXPECT_FALSE(w.container(0)->rewardsApplied());
  // A second confirmation, or the container asked again, adds nothing.
  w.container(1)->ApplyRewards_toLocalPlayer();
  for (size_t i = 0; i < rewards.size(); ++i)
    EXPECT_EQ(w.craftCount(rewards[i].first), before[i] + rewards[i].second);
  // Already on disk, before the reward show that follows: a quit now keeps them, once.
  CraftItems_ofPlayer reread;
  // A new object reads the file in the data folder that this world still has set, so the counts
  // come from disk and not from the live inventory.
  reread.LoadFromDisk();
  for (size_t i = 0; i < rewards.size(); ++i)
    EXPECT_EQ(reread.getQuickCount(static_cast<int32_t>(storageId(rewards[i].first))), before[i] + rewards[i].second);
}

TEST(WinPanel, QuittingDuringTheRewardShowKeepsTheGemsOnceAfterReopening) {
  // This folder is separate from the world's own, which is deleted when the world goes.
  const std::filesystem::path keep = freshTestFolder("hw_win_quit");
  LootCounts rewards;
  {
    PanelsWorld w;
    w.completeWith(0);
    ASSERT_TRUE(w.tapUntil(Step::Choosing));
    w.clickContainer(0);
    ASSERT_TRUE(w.runUntil([&] { return w.win->step() == Step::Confirming; }));
    rewards = w.container(0)->itemsForReward_copy();
    w.click(w.win->_confirmLootButton.get());
    ASSERT_TRUE(w.runUntil([&] { return w.win->step() == Step::Tokens; }));
    w.run(40);  // mid-show: the first token is out
    ASSERT_FALSE(w.win->_rewardTokens_spawner->spawnedTokens().empty());
    // The file has to be copied inside this block, as the world's destructor removes its folder.
    // It is taken in the middle of the show, so it proves that saving does not wait for the tokens
    // to finish.
    std::filesystem::copy(w.dir / CraftItems_ofPlayer::kFileName, keep / CraftItems_ofPlayer::kFileName);
  }  // the game quits here: its world and records go
  ASSERT_FALSE(rewards.empty());
  // This must come after the block, because the world's destructor unsets the same variable.
  setenv("HW_DATA_DIR", keep.c_str(), 1);
  CraftItems_ofPlayer reopened;
  reopened.LoadFromDisk();
  // The world began with a fresh data folder, so the saved count is the reward itself with nothing
  // added to it. Applying the reward twice would show here as double.
  for (const auto& [gem, count] : rewards)
    EXPECT_EQ(reopened.getQuickCount(static_cast<int32_t>(storageId(gem))), count) << static_cast<int>(gem);
  unsetenv("HW_DATA_DIR");
  std::filesystem::remove_all(keep);
}

TEST(WinPanel, TokensTakeATouchEachThenOneMoreThenTheCardsRestartInPlace) {
  PanelsWorld w;
  w.completeWith(0);
  ASSERT_TRUE(w.tapUntil(Step::Choosing));
  w.clickContainer(2);
  ASSERT_TRUE(w.runUntil([&] { return w.win->step() == Step::Confirming; }));
  // The show brings out one token for each reward entry, so the length of the list is the number
  // of touches it takes.
  const size_t n = w.container(2)->itemsForReward_copy().size();
  w.click(w.win->_confirmLootButton.get());
  ASSERT_TRUE(w.runUntil([&] { return w.win->step() == Step::Tokens && w.win->waitsForTouch(); }));
  Reward_CraftLootToken_Spawner* spawner = w.win->_rewardTokens_spawner.get();
  // Each wait finds one token more. With three entries the waits see 1, 2 and 3 tokens, and the
  // third tap leads to a further wait that still has 3.
  for (size_t k = 1; k <= n; ++k) {
    EXPECT_EQ(spawner->spawnedTokens().size(), k);
    w.tap();
    ASSERT_TRUE(w.runUntil([&] { return w.win->waitsForTouch(); }));
  }
  EXPECT_EQ(spawner->spawnedTokens().size(), n);
  w.tap();  // the one more touch: all together
  ASSERT_TRUE(w.runUntil([&] { return w.win->waitsForTouch(); }));
  w.tap();  // hides and reverts the tokens, then the cards
  ASSERT_TRUE(w.runUntil([&] { return w.win->_sceneCards_dealer->waitsForChoice(); }));
  EXPECT_TRUE(spawner->spawnedTokens().empty());
  NextScene_3_Cards_Dealer* dealer = w.win->_sceneCards_dealer.get();
  // The card is looked up by name, so the test does not depend on the position the scene was dealt
  // to.
  NextScene_Card* same = cardOf(*dealer, "Suspense Fields");
  ASSERT_TRUE(same);
  w.click(same->_cardButton.get());
  ASSERT_TRUE(w.runUntil([&] { return w.win->step() == Step::CallingBack; }));
  // Choosing a card does not unpause by itself; the pause holds until the judge is called back.
  EXPECT_TRUE(Core::isPaused());
  // The judge hears of the choice 2 s later: the scene restarts in place and the panel goes.
  ASSERT_TRUE(w.runUntil([&] { return !Core::isPaused(); }, 200));
  // The unpause and the panel's closing are awaited separately, since the panel may still be on
  // its way out when the game already runs.
  ASSERT_TRUE(w.runUntil([&] { return w.win->step() == Step::Off && !w.win->gameObject().activeSelf(); }, 120));
  EXPECT_FALSE(w.container(2)->isShown());
  w.run(45);
  EXPECT_FALSE(w.judge->isCompleted()) << "the restarted scene can be completed again";
  // The same panel serves the next completion.
  w.completeWith(2);
  ASSERT_TRUE(w.tapUntil(Step::Peeking));
  // Both eye counters must start afresh: the first completion had no eyes, and this one has two
  // with none used.
  EXPECT_EQ(w.win->numEyes_toShow(), 2);
  EXPECT_EQ(w.win->numEyes_used(), 0);
}

TEST(LootContainer, ThePeepholeShowsTheStrongestGroupEarlierGroupsWinningTies) {
  // The order of the groups settles a tie, not the order of the rewards: ruby is listed first at
  // 20 to 20, yet Yellow is expected. One more ruby, 21 to 20, turns it to Red. An empty list
  // gives Yellow.
  const struct {
    LootCounts rewards;
    Crafting::LootItemGroup group;
  } cases[] = {
      {{{LIE::RubyGemstone, 20}, {LIE::AmberGemstone, 20}}, Crafting::LootItemGroup::Yellow},
      {{{LIE::RubyGemstone, 21}, {LIE::AmberGemstone, 20}}, Crafting::LootItemGroup::Red},
      {{{LIE::EmeraldGemstone, 3}}, Crafting::LootItemGroup::Green},
      {{{LIE::OnyxGemstone, 5}, {LIE::DiamondGemstone, 5}, {LIE::TopazGemstone, 5}}, Crafting::LootItemGroup::Purple},
      {{}, Crafting::LootItemGroup::Yellow},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SceneCompleted_LootContainer::strongestGroup(c.rewards), static_cast<int32_t>(c.group));
}

TEST(LootContainer, ASecondHighlightStartsFromTheAlphaTheFirstReached) {
  PanelsWorld w;
  // The panel is switched on by hand, since this test does not go through a completion.
  w.win->gameObject().setActive(true);
  SceneCompleted_LootContainer* c = w.container(0);
  c->Hightlight_asSelected(true);
  w.run(6);  // 0.1 s of 0.2
  const float reached = c->glowAlpha();
  // The wide bounds only make sure the fade is caught in the middle, neither unstarted nor
  // finished.
  EXPECT_GT(reached, 0.2f);
  EXPECT_LT(reached, 0.9f);
  c->Hightlight_asSelected(false);
  w.run(1);
  EXPECT_LE(c->glowAlpha(), reached);
  // The two checks bracket one frame of fading. If 0.5 was reached, the alpha must now be above
  // 0.3 and at most 0.5: a restart from 1 breaks the upper bound, a drop to 0 the lower one.
  EXPECT_GT(c->glowAlpha(), reached - 0.2f) << "no jump to 1 or 0 first";
  w.run(30);
  EXPECT_EQ(c->glowAlpha(), 0.0f);
}

TEST(FailedPanel, ShowGoldWaitsForATouchThenDealsAndCallsBackTwoSecondsAfterTheTap) {
  PanelsWorld w;
  std::string picked;
  // The unknown scene stands in the middle, so dropping it moves the last scene up: "Engine Test
  // Scene" is expected on card 1, not on card 2.
  w.failed->Show({"Suspense Fields", "Sunken Marsh", "Engine Test Scene"},
                 [&](const std::string& s) { picked = s; }, 0);
  EXPECT_EQ(w.failed->sceneNames_toShow(), (std::vector<std::string>{"Suspense Fields", "Engine Test Scene"}))
      << "a scene the content lacks gets no card";
  ASSERT_TRUE(w.runUntil([&] { return w.failed->step() == SceneFailedPanel::Step::WaitingToHideGold; }));
  EXPECT_EQ(w.failed->_recoveredGold_text->text(), "0");
  w.run(120);  // no touch: the gold box stays
  EXPECT_EQ(w.failed->step(), SceneFailedPanel::Step::WaitingToHideGold);
  w.tap();
  NextScene_3_Cards_Dealer* dealer = w.failed->_sceneCardsDealer.get();
  ASSERT_TRUE(w.runUntil([&] { return dealer->waitsForChoice(); }));
  EXPECT_FALSE(dealer->card(2)->gameObject().activeSelf()) << "two scenes, two cards";
  w.click(dealer->card(1)->_cardButton.get());
  ASSERT_TRUE(w.runUntil([&] { return w.failed->step() == SceneFailedPanel::Step::CallingBack; }));
  // 100 frames stay short of the 2 s delay, and the 30 frames allowed next take it to about 2.2 s.
  // Together they pin the callback from both sides.
  w.run(100);  // 1.7 s
  EXPECT_TRUE(picked.empty());
  ASSERT_TRUE(w.runUntil([&] { return !picked.empty(); }, 30));
  EXPECT_EQ(picked, "Engine Test Scene");
  ASSERT_TRUE(w.runUntil([&] { return w.failed->step() == SceneFailedPanel::Step::Off; }, 60));
  EXPECT_FALSE(w.failed->_wholePanel_anim->gameObject().activeSelf());
}

TEST(FailedPanel, TouchesDuringTheShowClipsJumpThemButOneMoreHidesTheGold) {
  PanelsWorld w;
  w.failed->Show({"Suspense Fields"}, [](const std::string&) {}, 7);
  // One frame and the three of the tap make about 0.07 s, far less than the 0.3 s clip. The step
  // can therefore only have changed because of the touch.
  w.run(1);
  ASSERT_EQ(w.failed->step(), SceneFailedPanel::Step::ShowingPanel);
  w.tap();  // 3 frames of a 0.3 s clip
  EXPECT_EQ(w.failed->step(), SceneFailedPanel::Step::ShowingGold);
  w.tap();
  EXPECT_EQ(w.failed->step(), SceneFailedPanel::Step::WaitingToHideGold);
  // Half a second without a touch shows that the tap which jumped the clip is not read again as
  // the one that hides the gold.
  w.run(30);
  EXPECT_EQ(w.failed->step(), SceneFailedPanel::Step::WaitingToHideGold);
  EXPECT_EQ(w.failed->_recoveredGold_text->text(), "7");
  w.tap();
  EXPECT_EQ(w.failed->step(), SceneFailedPanel::Step::HidingGold);
}

TEST(SceneCards, LevelsInTheirColoursListOrderAndTheFirstFlaggedCardWins) {
  PanelsWorld w;
  // Four increments take the 0-based difficulty from 0 to 4. The card shows it 1-based as "5",
  // while the colour table is indexed with 4.
  for (int i = 0; i < 4; ++i) SceneDifficulty::increment_classicDifficulty("Suspense Fields", false);
  // This dealer is separate from the two inside the panels, so the test can deal and listen
  // without playing a whole panel.
  NextScene_3_Cards_Dealer* dealer = end_panels::buildSceneCardsDealer(w.world, w.canvas);
  std::vector<std::string> heard;
  dealer->_on_SceneCard_clicked.add(
      engine::Delegate<void(const std::string&)>::lambda(dealer, [&](const std::string& s) { heard.push_back(s); }));
  dealer->RecordTransforms_and_HideElements();
  // Cards 0 and 2 carry the same scene on purpose: only the middle card has another name, so the
  // name heard tells which tap won.
  dealer->dealSceneCards_promptToSelect({"Suspense Fields", "Engine Test Scene", "Suspense Fields"});
  ASSERT_TRUE(w.runUntil([&] { return dealer->waitsForChoice(); }));
  EXPECT_EQ(dealer->card(0)->_scene_inGameName(), "Suspense Fields");
  EXPECT_EQ(dealer->card(1)->_scene_inGameName(), "Engine Test Scene");
  EXPECT_EQ(dealer->card(0)->_cardDifficulty_text->text(), "5");
  const glm::vec4 fifth = SceneDifficulty::_sceneDifficultyColors[4];
  EXPECT_EQ(dealer->card(0)->_cardDifficulty_text->color.g, fifth.g);
  EXPECT_EQ(dealer->card(0)->_cardDifficulty_text->color.b, fifth.b);
  // Cards 3 and 2 tapped in one frame: card 2 comes first in display order.
  dealer->card(2)->OnCardClicked();
  dealer->card(1)->OnCardClicked();
  EXPECT_FALSE(dealer->card(0)->waitsForTap() && dealer->card(1)->waitsForTap());
  ASSERT_TRUE(w.runUntil([&] { return !heard.empty(); }, 120));
  // Comparing the whole list also proves that the listener was called once, although two cards
  // were tapped.
  EXPECT_EQ(heard, std::vector<std::string>{"Engine Test Scene"});
  EXPECT_FALSE(dealer->card(0)->waitsForTap()) << "one choice a deal";
  dealer->RevertDealer_toOriginalState();
  EXPECT_EQ(dealer->_sceneCard_canvGrp[1]->alpha, 1.0f);
}

TEST(SceneCards, ATapBeforeTheLastFlipIsReadOnceAllThreeFlipped) {
  PanelsWorld w;
  NextScene_3_Cards_Dealer* dealer = end_panels::buildSceneCardsDealer(w.world, w.canvas);
  std::string heard;
  dealer->_on_SceneCard_clicked.add(
      engine::Delegate<void(const std::string&)>::lambda(dealer, [&](const std::string& s) { heard = s; }));
  dealer->RecordTransforms_and_HideElements();
  dealer->dealSceneCards_promptToSelect({"Suspense Fields", "Engine Test Scene", "Suspense Fields"});
  // The cards flip one after another. This stops at the moment when the second takes a tap and the
  // third does not yet.
  ASSERT_TRUE(w.runUntil([&] { return dealer->card(1)->waitsForTap(); }));
  EXPECT_FALSE(dealer->card(2)->waitsForTap());
  dealer->card(1)->OnCardClicked();
  // The early tap is kept by the card while the dealer is not reading choices yet. Nothing is
  // tapped again, so the name heard below must come from this one.
  EXPECT_FALSE(dealer->waitsForChoice());
  ASSERT_TRUE(w.runUntil([&] { return !heard.empty(); }, 120));
  EXPECT_EQ(heard, "Engine Test Scene");
}

TEST(RewardTokens, OneByOneThenTogetherInTheirLayoutAndMoreThanSixShareTheLastPlace) {
  // One token, a middle count, the full layout of six, and two more than there are places.
  for (int n : {1, 3, 6, 8}) {
    SCOPED_TRACE(n);
    PanelsWorld w;
    w.win->gameObject().setActive(true);
    Reward_CraftLootToken_Spawner* s = w.win->_rewardTokens_spawner.get();
    engine::ui::RectTransform* ref = w.container(0)->rectTransf();
    for (int k = 0; k < n; ++k) {
      s->Show_NextToken(*ref, LIE::AmberGemstone, k + 1);
      // About 0.67 s, enough for one token to finish its slide before the next is asked for.
      w.run(40);
      ASSERT_EQ(s->spawnedTokens().size(), static_cast<size_t>(k + 1));
      ASSERT_FALSE(s->spawnedTokens().back()->isSliding()) << "the slide ended at a coefficient of 1";
      EXPECT_GE(s->spawnedTokens().back()->_slideOut_lerpCoeff01, 1.0f);
    }
    ASSERT_EQ(s->spawnedTokens().size(), static_cast<size_t>(n));
    s->ShowAllTokens_atOnce();
    ASSERT_TRUE(w.runUntil([&] { return !s->isShowingAll(); }, 200));
    w.run(20);
    // There is a layout for each count up to six: 3 tokens use index 2, and both 6 and 8 use index
    // 5.
    const auto& layout = s->_finalDestin[static_cast<size_t>(std::min(n, 6) - 1)];
    for (int k = 0; k < n; ++k) {
      Reward_CraftLootToken_UI* t = s->spawnedTokens()[static_cast<size_t>(k)].get();
      // Tokens past the sixth share its place: with eight, tokens 5, 6 and 7 are all expected at
      // index 5.
      const glm::vec3 place = layout[static_cast<size_t>(std::min(k, 5))]->transform().position();
      EXPECT_NEAR(glm::distance(t->transform().position(), place), 0.0f, 0.01f) << k;
      EXPECT_FLOAT_EQ(t->canvGrp()->alpha, 1.0f);
    }
    s->Hide_AllTokens(0.2f);
    // 20 frames outlast the 0.2 s fade, which is 12 frames. Hiding only fades: the tokens stay in
    // the list until the revert empties it.
    w.run(20);
    for (const auto& t : s->spawnedTokens()) EXPECT_FLOAT_EQ(t->canvGrp()->alpha, 0.0f);
    s->Revert();
    EXPECT_TRUE(s->spawnedTokens().empty());
  }
}

TEST(RewardTokens, HidingWhilePlacingSettlesEveryTokenAndFadesFromFull) {
  PanelsWorld w;
  w.win->gameObject().setActive(true);
  Reward_CraftLootToken_Spawner* s = w.win->_rewardTokens_spawner.get();
  engine::ui::RectTransform* ref = w.container(0)->rectTransf();
  for (int k = 0; k < 3; ++k) {
    s->Show_NextToken(*ref, LIE::RubyGemstone, 5);
    w.run(30);
  }
  s->ShowAllTokens_atOnce();
  w.run(22);  // the first token placed, the others not yet
  // Without this the hide could fall after the placing had ended, and the case under test would
  // not occur.
  ASSERT_TRUE(s->isShowingAll());
  s->Hide_AllTokens(0.2f);
  EXPECT_FALSE(s->isShowingAll());
  // No frame has run since the hide, so the call itself must bring every token to full alpha,
  // including those not yet placed.
  for (const auto& t : s->spawnedTokens()) EXPECT_FLOAT_EQ(t->canvGrp()->alpha, 1.0f);
  // Three frames are 0.05 s of 0.2 s, where an even fade would stand at 0.75. A token that began
  // below full would be likely to miss the range.
  w.run(3);
  for (const auto& t : s->spawnedTokens()) {
    EXPECT_LT(t->canvGrp()->alpha, 1.0f);
    EXPECT_GT(t->canvGrp()->alpha, 0.5f);
  }
}

// Adds a death manager to the panels' world and wires it both ways: the knight reports to it, and
// it hands over to the failure panel.
struct DeathPanelWorld : PanelsWorld {
  PlayerDeathManager* death = nullptr;
  DeathPanelWorld() {
    PlayerDeathManager::ResetInstance_forTests();
    death = world.createObject("Death Manager")->addComponent<PlayerDeathManager>();
    death->_failedPanel = engine::InterfaceHandle<I_SceneFailedPanel>(failed);
    knight->set_deathManager(death);
    run(1);
  }
  ~DeathPanelWorld() { PlayerDeathManager::ResetInstance_forTests(); }
  void die() {
    // The manager takes up the death some frames after the kill, so the helper waits until it is
    // failing before the test goes on.
    kill(knight);
    ASSERT_TRUE(runUntil([&] { return death->isFailing(); }, 20));
  }
};

TEST(DeathWithPanel, OneHandOverPerDeathAndLaunchAgainWhileThePanelShowsChangesNothing) {
  DeathPanelWorld w;
  w.inventory._playerGameplay_info().plusSceneGold_dontSaveYet(101);
  // The expected gold is measured from what was on disk before the death. Of the 101 collected, 30
  // are shown and kept; a second hand-over would take the total past `saved + 30`.
  const int32_t saved = w.inventory._playerGameplay_info()._goldFromDisk();
  w.die();
  w.kill(w.knight);  // a second zero-health report during the death
  ASSERT_TRUE(w.runUntil([&] { return w.failed->step() == SceneFailedPanel::Step::WaitingToHideGold; }));
  w.death->Launch();  // again while the panel shows
  w.run(5);
  EXPECT_EQ(w.failed->step(), SceneFailedPanel::Step::WaitingToHideGold) << "the panel did not start over";
  EXPECT_EQ(w.failed->_recoveredGold_text->text(), "30");
  EXPECT_EQ(w.inventory._playerGameplay_info()._goldFromDisk(), saved + 30) << "the gold was kept once";
  EXPECT_EQ(SceneDifficulty::thisSceneDifficulty_0based(), 0);
  w.run(20);
  EXPECT_TRUE(Core::isPaused());
}

TEST(DeathWithPanel, ACardChosenThroughThePanelRestartsInPlaceAndUnpauses) {
  DeathPanelWorld w;
  w.die();
  ASSERT_TRUE(w.runUntil([&] { return w.failed->step() == SceneFailedPanel::Step::WaitingToHideGold; }));
  w.tap();
  NextScene_3_Cards_Dealer* dealer = w.failed->_sceneCardsDealer.get();
  ASSERT_TRUE(w.runUntil([&] { return dealer->waitsForChoice(); }));
  NextScene_Card* same = cardOf(*dealer, "Suspense Fields");
  ASSERT_TRUE(same);
  EXPECT_TRUE(Core::isPaused());
  w.click(same->_cardButton.get());
  // The limit of 240 frames, or 4 s, leaves room for the 2 s between the tap and the callback.
  ASSERT_TRUE(w.runUntil([&] { return !w.death->isFailing(); }, 240));
  EXPECT_FALSE(Core::isPaused());
  std::string latest;
  bool open = true;
  SceneLoading::SwitchingScenes::getRecentScene(latest, open);
  EXPECT_EQ(latest, "Suspense Fields");
  ASSERT_TRUE(w.runUntil([&] { return w.failed->step() == SceneFailedPanel::Step::Off; }, 60));
  EXPECT_FALSE(w.failed->_wholePanel_anim->gameObject().activeSelf()) << "ready for the next death";
}

TEST(DeathWithPanel, ThePendingPauseIsDroppedWhenTheManagerGoes) {
  DeathPanelWorld w;
  w.die();
  w.run(5);
  // The pause comes some time after the death begins. This makes sure it is still pending when the
  // manager is destroyed, or the test would prove nothing.
  ASSERT_FALSE(Core::isPaused());
  w.world.destroy(&w.death->gameObject());
  w.run(90);
  EXPECT_FALSE(Core::isPaused()) << "no pause falls after the manager is gone";
}

TEST(DeathWithPanel, AnotherSceneLoadsThroughTheLoader) {
  DeathPanelWorld w;
  engine::content::SceneManager scenes{w.world};
  // Choosing a scene other than the current one goes through this loader, unlike the restart in
  // place, so it has to exist before the choice.
  auto* loader = w.world.createObject("Loader")->addComponent<LoadScene_del_Objects>();
  w.die();
  w.run(2);
  // The manager is given the scene directly, skipping the panel and its cards. The next line runs
  // no frame first, so the game must already be unpaused when this call returns.
  w.death->OnSceneSelected("Engine Test Scene");
  EXPECT_FALSE(Core::isPaused());
  ASSERT_TRUE(w.runUntil([&] { return !loader->isLoading(); }, 60));
  ASSERT_TRUE(w.world.activeScene());
  EXPECT_EQ(w.world.activeScene()->name(), "Engine Test Scene");
}

}  // namespace
}  // namespace hw::test
