// The shop's difficulty restore cards, played through touches: the confirming tap by region, the
// charge only on confirm, and the restart in place of the scene being played.
#include <gtest/gtest.h>

#include "engine/core/delegate.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/scenes/ScenesDat_savable.h"
#include "game/scenes/flow/SceneLoading_Resources.h"
#include "shop_page_world.h"

namespace hw::GameShopPage {
namespace {

using SceneLoading::SwitchingScenes;

const std::string SF = "Suspense Fields", MG = "Mushroom Grove", IV = "Immured Vault";

// Fixture for the restore cards. A test usually sets difficulty and gold, builds the page, then
// loses a scene so that its card becomes available. The helpers reach a card by its scene name,
// and card() goes through the manager, so the tests call it after buildPage().
class ShopRestore : public test::ShopPageWorld {
 protected:
  Shop_SceneDifficultyCardUI& card(const std::string& scene) {
    Shop_SceneDifficultyCardUI* c = Shop_SceneDifficultyManager::instance()->cardOf(scene);
    EXPECT_TRUE(c) << scene;
    return *c;
  }
  // Raises the zero-based difficulty one step at a time until it reaches d. It cannot lower it:
  // when the scene is already at d or above, the loop does nothing. Tests that need a drop call
  // lose().
  void setDifficulty(const std::string& scene, int d) {
    while (SceneDifficulty::scene_classicDifficul_0based(scene) < d) SceneDifficulty::increment_classicDifficulty(scene, true);
  }
  /// A lost run in `scene` (the difficulty drops when above 0 and the shop is told).
  void lose(const std::string& scene) { SwitchingScenes::OnSceneLost(scene, scene); }
  // Aims at the click region of the card rather than its whole rectangle, so that both the press
  // and the confirming tap land where the card listens.
  glm::vec2 centre(const std::string& scene) { return centreOf(*card(scene)._cardClickRegion); }
  /// Press and release on the card: it asks for the confirming tap.
  void pressCard(const std::string& scene) {
    tapAt(centre(scene));
    run(1);
  }
  float grey(const std::string& scene) { return card(scene)._imgGrayFader->currGrayscale; }
};

TEST_F(ShopRestore, OneCardPerSceneInListOrderEachBoundToItsOwnTexts) {
  // A difficulty other than 0 on one scene shows below that each card reads its own scene's value.
  setDifficulty(MG, 3);
  buildPage();
  const auto& cards = Shop_SceneDifficultyManager::instance()->cards();
  ASSERT_EQ(cards.size(), SwitchingScenes::scene_inGameNames.size());
  for (size_t i = 0; i < cards.size(); ++i) {
    Shop_SceneDifficultyCardUI* c = cards[i].get();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->_scene_inGameName(), SwitchingScenes::scene_inGameNames[i]);
    EXPECT_EQ(c->_cardName_text->text(), SwitchingScenes::scene_inGameNames[i]) << "a copy writes its own texts";
    // No scene has been lost, so no card has anything to restore: each is grey, hides its price
    // and shows the availability text instead.
    EXPECT_FALSE(c->isAvailable());
    EXPECT_FLOAT_EQ(c->_imgGrayFader->currGrayscale, Shop_SceneDifficultyCardUI::kGreyLevel);
    EXPECT_FALSE(c->_cardPrice_text->gameObject().activeSelf());
    EXPECT_TRUE(c->_cardAvailability_text->gameObject().activeSelf());
  }
  // The text counts from one, so the stored 3 is shown as 4.
  EXPECT_EQ(card(MG)._cardDifficulty_text->text(), "4");
  // The cards sit side by side, not on top of one another.
  EXPECT_NE(centre(IV).x, centre(MG).x);
  EXPECT_NE(centre(MG).x, centre(SF).x);
}

TEST_F(ShopRestore, PricesFollowTheDifficultyTable) {
  const int32_t want[] = {200, 300, 450, 600, 700};
  // The index is the zero-based difficulty that the scene has now. Anything outside 0 to 4, on
  // either side, gets the price of the last entry, as the two checks after the loop show.
  for (int d = 0; d < 5; ++d) EXPECT_EQ(Shop_SceneDifficultyCardUI::priceFor(d), want[d]) << d;
  EXPECT_EQ(Shop_SceneDifficultyCardUI::priceFor(-1), 700);
  EXPECT_EQ(Shop_SceneDifficultyCardUI::priceFor(9), 700);
}

TEST_F(ShopRestore, ATapOutsideCancelsWithoutChargeAndATapOnTheCardBuysTheRestore) {
  setDifficulty(MG, 2);
  setGold(1000);
  buildPage();
  lose(MG);  // 2 -> 1, shown 3 -> 2
  Shop_SceneDifficultyCardUI& c = card(MG);
  ASSERT_TRUE(c.isAvailable());
  // The price goes by the lowered difficulty: priceFor(1) is 300, while the level being restored,
  // 2, would cost 450.
  EXPECT_EQ(c.price(), 300);
  EXPECT_EQ(c._cardPrice_text->text(), "Restore for 300 gold") << "the price charged";
  EXPECT_EQ(c._cardDifficulty_text->text(), "2");
  EXPECT_FLOAT_EQ(grey(MG), 0.0f);

  pressCard(MG);
  ASSERT_TRUE(c.asksToConfirm());
  // From the release until the answer the card takes no ordinary presses, so the next touch can
  // only confirm or cancel. Both outcomes have to clear this state again, or the card would stay
  // dead.
  EXPECT_TRUE(c.ignoresTouches());
  tapNowhere();
  EXPECT_FALSE(c.asksToConfirm());
  EXPECT_FALSE(c.ignoresTouches());
  EXPECT_EQ(savedGold(), 1000) << "nothing charged on a cancel";
  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based(MG), 1);
  EXPECT_TRUE(c.isAvailable());

  // Pressed again; the confirming tap lands on the card itself and starts no new press.
  pressCard(MG);
  ASSERT_TRUE(c.asksToConfirm());
  // The finger is kept down while the results are checked: the purchase happens on the touch
  // itself and does not wait for the release.
  world().input().fingerDown(9, centre(MG));
  run(2);
  EXPECT_FALSE(c.isPressed()) << "the card ignores touches while it asks";
  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based(MG), 2);
  EXPECT_EQ(savedGold(), 700);
  // The purchase clears the mark left by the loss, and the card stops being available with it. The
  // gold went from 1000 to 700 and the difficulty from 1 back to 2, whose own price is 450.
  EXPECT_FALSE(SwitchingScenes::IsScene_recentlyDecreased(MG));
  EXPECT_FALSE(c.isAvailable());
  EXPECT_EQ(c.price(), 450) << "the price of the new difficulty";
  world().input().fingerUp(9, centre(MG));
  // The saved difficulty has already changed, but the number on the card waits for the clip, so
  // time must pass before the text is read.
  runSeconds(1.0);
  EXPECT_EQ(c._cardDifficulty_text->text(), "3") << "the bought clip's event shows the new difficulty";
  EXPECT_FALSE(c.buying());
  EXPECT_FALSE(c.ignoresTouches());
  EXPECT_FLOAT_EQ(grey(MG), 0.0f) << "another scene's bought card keeps its colour";
  EXPECT_TRUE(Core::isPaused()) << "no restart for another scene";
  run(2);
  EXPECT_EQ(test::recordOnDisk<PlayerGameplay_Savable>(dir_ / PlayerGameplay_Info::kFileName)._gold, 700);
  // Still 2 after the clip has ended: its event only refreshes the text and does not raise the
  // difficulty a second time.
  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based(MG), 2);
}

TEST_F(ShopRestore, ALossAtZeroChangesNeitherTheDifficultyNorTheCard) {
  setGold(1000);
  buildPage();
  // At 0 there is no level to lose, so the loss leaves nothing to restore. The press that follows
  // must not ask, although 1000 gold would cover any price.
  lose(IV);
  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based(IV), 0);
  EXPECT_FALSE(card(IV).isAvailable());
  pressCard(IV);
  EXPECT_FALSE(card(IV).asksToConfirm());
  EXPECT_EQ(savedGold(), 1000);
}

TEST_F(ShopRestore, GoldBelowThePriceAtTheConfirmingTapCancelsInsteadOfCharging) {
  setDifficulty(MG, 1);
  // 250 covers the price of 200 when the card is pressed, so it asks. The gold falls to 150 before
  // the second tap, which shows that the price is checked again at that moment.
  setGold(250);
  buildPage();
  lose(MG);  // price 200
  pressCard(MG);
  ASSERT_TRUE(card(MG).asksToConfirm());
  setGold(150);  // spent on the shop page meanwhile
  tapAt(centre(MG));
  EXPECT_EQ(savedGold(), 150);
  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based(MG), 0);
  // The offer survives the failed confirmation, and the card takes touches again.
  EXPECT_TRUE(card(MG).isAvailable());
  EXPECT_FALSE(card(MG).ignoresTouches());
}

TEST_F(ShopRestore, AReleaseBelowThePriceDoesNotAsk) {
  setDifficulty(MG, 1);
  // One short of the price of 200, so here the check at the release already stops the purchase,
  // before any question is asked.
  setGold(199);
  buildPage();
  lose(MG);
  pressCard(MG);
  EXPECT_FALSE(card(MG).asksToConfirm());
}

TEST_F(ShopRestore, TheSceneBeingPlayedIsRestartedInPlaceUnpausedOnTheGameplayPageAtLeast105sLater) {
  setDifficulty(SF, 1);
  setGold(500);
  buildPage();
  lose(SF);  // 1 -> 0: price 200
  // Records the scene as the latest one with its run still open, which is what makes this purchase
  // end in a restart.
  SwitchingScenes::StoreScene_asLatest_andUnstable(SF, true);
  // Gold collected in the run but not yet saved. The purchase has to bank it, since a restart
  // begins a new run: 500 - 200 + 40 = 340.
  inv()._playerGameplay_info().plusSceneGold_dontSaveYet(40);
  int restarts = 0;
  double restartedAt = -1;
  // Kept in a variable because the same callback is needed to unregister it. It captures locals by
  // reference, so it must be unregistered before they go out of scope.
  const Callback0 onRestart = Callback0::lambda(nullptr, [&] {
    ++restarts;
    // Real time is used because the page is open on a paused game, where game time would not
    // measure the wait.
    restartedAt = world().clock().realtimeSinceStartup;
  });
  Core::register_OnSceneRestart(onRestart);
  pressCard(SF);
  ASSERT_TRUE(card(SF).asksToConfirm());
  world().input().fingerDown(9, centre(SF));
  run(1);
  const double confirmedAt = world().clock().realtimeSinceStartup;
  // Gold, difficulty and marks change in the frame of the confirming tap.
  EXPECT_EQ(savedGold(), 500 - 200 + 40) << "the price taken and the run's gold banked";
  EXPECT_EQ(inv()._playerGameplay_info()._sceneGold(), 0);
  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based(SF), 1);
  EXPECT_FALSE(SwitchingScenes::IsScene_recentlyDecreased(SF));
  std::string latest;
  // Starts as true so that the check below fails if the call leaves it untouched.
  bool unstable = true;
  SwitchingScenes::getRecentScene(latest, unstable);
  EXPECT_FALSE(unstable) << "the coming restart finds no open run";
  world().input().fingerUp(9, centre(SF));
  ASSERT_TRUE(runUntil([&] { return restarts > 0; }, 300));
  EXPECT_EQ(restarts, 1);
  // The small tolerance only absorbs floating-point rounding in the subtraction.
  EXPECT_GE(restartedAt - confirmedAt, 1.05 - 1e-6);
  EXPECT_FALSE(Core::isPaused());
  EXPECT_GT(grey(SF), 0.0f) << "the picture greys before the restart";
  // The extra frames let the scroller arrive at the gameplay page. They also give a repeated
  // restart time to show up while the callback is still registered, which the last check on the
  // count relies on.
  run(200);
  EXPECT_EQ(scroller->currPage(), scroller->mainGameplayPage());
  Core::unregister_OnSceneRestart(onRestart);
  EXPECT_EQ(restarts, 1);
}

TEST_F(ShopRestore, AWinMakesAnAvailableCardUnavailableAndGreyAtOnce) {
  setDifficulty(MG, 2);
  buildPage();
  lose(MG);
  ASSERT_TRUE(card(MG).isAvailable());
  // OnCurrSceneWon takes no scene name, so the fixture has to say first which scene is being
  // played.
  currentScene = MG;
  SwitchingScenes::OnCurrSceneWon(false);
  // No frame is run after the win, so the card must have changed within the call itself.
  EXPECT_FALSE(card(MG).isAvailable());
  EXPECT_FLOAT_EQ(grey(MG), Shop_SceneDifficultyCardUI::kGreyLevel);
  EXPECT_FALSE(card(MG)._cardPrice_text->gameObject().activeSelf());
}

TEST_F(ShopRestore, DuringTheTutorialAReleaseShowsThePopupAndStartsNothing) {
  setDifficulty(MG, 2);
  setGold(1000);
  buildPage();
  lose(MG);
  // Set after the loss, so the card is available and affordable and only the tutorial can be what
  // stops the question.
  BasicTutorialManager::isShowingTutorial(true);
  pressCard(MG);
  EXPECT_FALSE(card(MG).asksToConfirm());
  EXPECT_TRUE(find("Tutorial Popup")->activeSelf());
  EXPECT_EQ(savedGold(), 1000);
}

}  // namespace
}  // namespace hw::GameShopPage

namespace hw::GameShopPage {
namespace {

TEST_F(ShopRestore, TheCopiedCardsLookLikeTheTemplate) {
  buildPage();
  const auto& cards = Shop_SceneDifficultyManager::instance()->cards();
  ASSERT_EQ(cards.size(), 3u);
  // The first card is the template itself, so the others are compared with it.
  const auto* first = cards[0]->gameObject().getComponent<engine::ui::Image>();
  for (size_t i = 1; i < cards.size(); ++i) {
    const auto* img = cards[i]->gameObject().getComponent<engine::ui::Image>();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->spriteName(), first->spriteName());
    // Compares only whether a picture is loaded on both; the names were compared above.
    EXPECT_EQ(img->sprite() != nullptr, first->sprite() != nullptr) << i;
    EXPECT_FLOAT_EQ(img->color.r, first->color.r);
  }
}

// The other cards are made from one recording of the template taken before the template becomes
// the first scene's card: nothing of the first card's set-up reaches them (its picture where their
// scene has none, its offer when it is available and they are not).
TEST_F(ShopRestore, ACopiedCardStartsFromTheTemplateNotFromTheFirstCardSetUpBeforeIt) {
  const std::string& firstScene = SwitchingScenes::scene_inGameNames.at(0);
  // Gives a picture to the first scene alone, so any other card showing it must have taken it from
  // the first card.
  SceneLoading::SceneLoading_Resources pictures;
  pictures._L_sceneNames = {firstScene};
  pictures._L_sceneInfos.resize(1);
  pictures._L_sceneInfos[0]._sceneCard_sprite.name = "scenes/suspense_fields_card";
  pictures.onAfterLoad();
  SceneLoading::SceneLoading_Resources::useResources(&pictures);
  // The resources now point at a local object. The destructor puts the packaged ones back even
  // when an ASSERT leaves the test early, and since this guard is declared after the pictures, it
  // runs before they are destroyed.
  struct BackToThePackagedPictures {
    ~BackToThePackagedPictures() { SceneLoading::SceneLoading_Resources::useResources(nullptr); }
  } restorePictures;
  setDifficulty(firstScene, 2);
  // Lost before the page exists, so the first card is already on offer while it is being set up.
  lose(firstScene);  // recently lowered: the first card is offered
  // Built directly instead of through buildPage(), because the template's own picture has to be
  // read before the frames below turn the template into the first card.
  GameShopPage::buildShopPage(world(), &pages[0]->gameObject());
  engine::GameObject* cardsParent = &Shop_SceneDifficultyManager::instance()->_cardsParent->gameObject();
  ASSERT_TRUE(cardsParent->child(0));
  auto* templateCard = cardsParent->child(0)->getComponentInChildren<Shop_SceneDifficultyCardUI>(true);
  ASSERT_TRUE(templateCard);
  const std::shared_ptr<engine::ui::Sprite> templatePicture = templateCard->_img->sprite();
  Core::PauseGame(true);
  run(3);

  const auto& cards = Shop_SceneDifficultyManager::instance()->cards();
  ASSERT_EQ(cards.size(), SwitchingScenes::scene_inGameNames.size());
  // With a single card the loop below would check nothing.
  ASSERT_GE(cards.size(), 2u);
  const std::shared_ptr<engine::ui::Sprite> firstPicture = pictures.get_sceneCardSprite(firstScene);
  ASSERT_TRUE(firstPicture);
  // If the two pictures were the same, the comparisons below could not tell a clean copy from one
  // that carries the first card's set-up.
  ASSERT_NE(firstPicture, templatePicture);
  EXPECT_EQ(cards[0]->_img->sprite(), firstPicture);
  EXPECT_TRUE(cards[0]->isAvailable());
  for (size_t i = 1; i < cards.size(); ++i) {
    Shop_SceneDifficultyCardUI* c = cards[i].get();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->_img->sprite(), templatePicture) << c->_scene_inGameName() << " shows another scene's picture";
    EXPECT_FALSE(c->isAvailable()) << c->_scene_inGameName();
    EXPECT_FLOAT_EQ(c->_imgGrayFader->currGrayscale, Shop_SceneDifficultyCardUI::kGreyLevel);
    EXPECT_FALSE(c->_cardPrice_text->gameObject().activeSelf());
  }
}

}  // namespace
}  // namespace hw::GameShopPage
