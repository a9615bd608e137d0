// The kinds' brains: rule tables handed to the matrix brain at initialisation, catalogue entries in
// rule order, level bonuses reaching the abilities' parameters, pivots by kind, the spear orc's
// tutorial gate and the enchanter's hold of the movement controller's move lock while a Spectral
// Bond lasts.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/monsters/abilities/EnchanterAbilities.h"
#include "tests/game/monsters/KindsWorld.h"
#include "tests/game/monsters/MatrixBrainDoubles.h"

namespace hw::test {
namespace {

// Lets a test name the ability a brain has just created, which OnInstantiated_Abil then reads. The
// call needs this-> because the base class depends on B and its members are not found by plain
// lookup.
template <class B>
class ExposedBrain : public BrainDouble<B> {
 public:
  void setRecent(CharacterAbility* a) { this->set_recentlyCreated(a, nullptr); }
};

class KindBrains : public ::testing::Test {
 protected:
  KindsWorld w;
  struct Points {
    engine::GameObject *rightPalm, *leftPalm, *chest;
  };

  /// A monster of kind C at level `level` whose brain is a B; distinct right palm, left palm, chest.
  template <class C, class B>
  std::pair<KindDouble<C>*, ExposedBrain<B>*> make(int level, Points* points = nullptr) {
    // The palms are made as children of the monster and registered as its body points, and the
    // chest is the one the monster already has. Three different objects make a pivot taken from
    // the wrong point show up as another pointer.
    auto* m = w.monster<C>({0, 0, 5}, level);
    engine::GameObject* go = &m->gameObject();
    Points p{w.world.createObject("right palm", go), w.world.createObject("left palm", go), go->findChild("chest")};
    m->setBody(CharacterBodypart::rightPalmGrip_Transf, p.rightPalm);
    m->setBody(CharacterBodypart::leftPalmGrip_Transf, p.leftPalm);
    if (points) *points = p;
    auto* brain = w.world.createObject("brain", go)->addComponent<ExposedBrain<B>>();
    // The owner comes before the initialisation, because the rules are chosen by the owner's level
    // and, for the spear orc, by its tutorial flags. A brain initialised without it would have
    // nothing to choose by.
    brain->setOwner(m);
    m->setBrain(brain);
    brain->OnMatrixBrain_Init();
    return {m, brain};
  }
  // The class name must have a catalogue row, as the result is dereferenced at once.
  static const AbilityInfo& info(const char* cls) {
    return *AbilityManager::instance()->getAbilInfo_from_className(cls);
  }
};

TEST_F(KindBrains, TheBrainTellsItsRulesCatalogueEntriesInRuleOrder) {
  // Level 2 is the lowest level at which the spear orc has all three rules; at level 1 it has two.
  auto [orc, brain] = make<SpearmanOrcIntruder, SpearmanOrcIntruder_AbilBrain>(2);
  // Into a kept list that held something before: it is emptied first.
  std::vector<const AbilityInfo*> infos{nullptr, nullptr, nullptr, nullptr, nullptr};
  brain->tell_which_abilities_i_can_use(infos);
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0]->inGameName, "Lucky Jab");
  EXPECT_EQ(infos[1]->inGameName, "Detaining Poke");
  EXPECT_EQ(infos[2]->inGameName, "Autosugesstion");
  // The matrix brain's rule table holds the kind's rules under those entries, in the same order.
  const auto& table = brain->abil_toChooseRule();
  ASSERT_EQ(table.size(), 3u);
  for (size_t i = 0; i < table.size(); ++i) {
    // Compares pointers, so both lists must refer to the same catalogue entries and not to equal
    // copies. Later lookups such as ruleOf take such a pointer as their key.
    EXPECT_EQ(table[i].info, infos[i]);
    EXPECT_FLOAT_EQ(table[i].rules.choose_cummulWeight, brain->rules()[i].rules.choose_cummulWeight);
    EXPECT_EQ(table[i].rules.category, brain->rules()[i].rules.category);
  }
  EXPECT_EQ(brain->ruleOf(infos[2])->category, AbilCategory::Buffing);
  EXPECT_FLOAT_EQ(brain->ruleOf(infos[1])->maxDist_whileCharging, 1.0f);
}

TEST_F(KindBrains, LevelBonusesReachTheAbilitiesParametersAndLevelSevenGetsLevelFive) {
  struct Case {
    int level;
    float extra;
  };
  // The bonuses are totals for a level and not steps to be summed: 50 at level 4 drops to 25 at
  // level 5. Level 7 has no entry of its own and takes that of level 5.
  for (const Case c : {Case{1, 0}, Case{4, 50}, Case{5, 25}, Case{7, 25}}) {
    KindsWorld k;
    auto* orc = k.monster<SpearmanOrcIntruder>({0, 0, 5}, c.level);
    auto* brain = k.world.createObject("brain", &orc->gameObject())->addComponent<BrainDouble<SpearmanOrcIntruder_AbilBrain>>();
    brain->setOwner(orc);
    // The lookup below is given the orc and not the brain, so the brain's bonuses can be reached
    // only once the orc knows its brain. The rule tables are not needed for this, and the brain is
    // not initialised here.
    orc->setBrain(brain);
    const AbilityClass jab = engine::TypeRegistry::instance().findByName("LuckyJab");
    EXPECT_NEAR(CharacterAbility::getParameter_value(orc, jab, "_pcntIntendedDmg"),
                KindsWorld::defaultOf("LuckyJab", "_pcntIntendedDmg") + c.extra, 1e-4)
        << "level " << c.level;
  }
}

// Kinds differ in how they treat an ability that is not theirs. The skeleton and the enchanter
// give no pivot, the spear orc and the archer fall back to the right palm, and the stump gives its
// chest for whatever is asked.
TEST_F(KindBrains, EachKindSpawnsAtItsBodyPoint) {
  Points p{};
  {
    auto [m, b] = make<DeliriousSkeleton, DeliriousSkeleton_AbilBrain>(1, &p);
    EXPECT_EQ(b->pivotAndSound(info("Gash")).pivot, p.rightPalm);
    EXPECT_EQ(b->pivotAndSound(info("LuckyJab")).pivot, nullptr);  // another name: none
  }
  {
    auto [m, b] = make<SpearmanOrcIntruder, SpearmanOrcIntruder_AbilBrain>(1, &p);
    const KindPivotAndSound other = b->pivotAndSound(info("Gash"));
    EXPECT_EQ(other.pivot, p.rightPalm) << "any other name still gets the palm";
    EXPECT_EQ(other.soundToPlay, nullptr);
  }
  {
    auto [m, b] = make<ArcherOrcIntruder, ArcherOrcIntruder_AbilBrain>(1, &p);
    // The archer's two shots leave from the left palm, and another name gets the right one, so the
    // answer depends on the ability as well as on the kind.
    EXPECT_EQ(b->pivotAndSound(info("AimedShot")).pivot, p.leftPalm);
    EXPECT_EQ(b->pivotAndSound(info("RecklessBarrage")).pivot, p.leftPalm);
    EXPECT_EQ(b->pivotAndSound(info("Gash")).pivot, p.rightPalm);
  }
  {
    auto [m, b] = make<SurlyEnchanter, SurlyEnchanter_AbilBrain>(1, &p);
    EXPECT_EQ(b->pivotAndSound(info("Haunt")).pivot, p.rightPalm);
    EXPECT_EQ(b->pivotAndSound(info("Gash")).pivot, nullptr);
  }
  {
    auto [m, b] = make<EmbiterredStump, EmbiterredStump_AbilBrain>(1, &p);
    EXPECT_EQ(b->pivotAndSound(info("BranchScratch")).pivot, p.chest);
    EXPECT_EQ(b->pivotAndSound(info("Gash")).pivot, p.chest) << "every ability";
  }
  {
    auto [m, b] = make<FungalBeetle, FungalBeetle_AbilBrain>(1, &p);
    EXPECT_EQ(b->pivotAndSound(info("PeskyNip")).pivot, p.chest);
    EXPECT_EQ(b->pivotAndSound(info("DozingPollen")).pivot, p.chest);
  }
}

TEST_F(KindBrains, ATutorialSpearOrcUsesLuckyJabOnlyAndWithBothFlagsNeverDecides) {
  struct Case {
    bool tutorial, idle;
    size_t rules;
    bool starts;
  };
  // The idle flag counts only together with the tutorial flag: alone it leaves all three rules and
  // the brain starts. The tutorial flag alone cuts the rules to one but still lets the orc decide.
  for (const Case c : {Case{false, false, 3, true}, Case{true, false, 1, true}, Case{true, true, 1, false},
                       Case{false, true, 3, true}}) {
    KindsWorld k;
    auto* orc = k.monster<SpearmanOrcIntruder>({0, 0, 5}, 3);
    // Both flags are set before the initialisation below, which builds the rule list from them.
    orc->isForBasicTutorial = c.tutorial;
    orc->isForBasicTutorial_idle = c.idle;
    auto* brain = k.world.createObject("brain", &orc->gameObject())->addComponent<BrainDouble<SpearmanOrcIntruder_AbilBrain>>();
    brain->setOwner(orc);
    brain->OnMatrixBrain_Init();
    EXPECT_EQ(brain->rules().size(), c.rules) << c.tutorial << c.idle;
    EXPECT_EQ(brain->abil_toChooseRule().size(), c.rules) << c.tutorial << c.idle;
    EXPECT_EQ(brain->mayStartUsingBrain(), c.starts) << c.tutorial << c.idle;
    // The opening the matrix brain starts once the orc can be reached: decides, or never does.
    brain->startSequence(brain->OnStartUsingBrain());
    k.run(3);
    // Three frames are enough for a first decision when the brain may start. With both flags set
    // the opening sequence runs as well, but the count stays at 0.
    EXPECT_EQ(brain->decisionCount() > 0, c.starts) << c.tutorial << c.idle;
  }
}

// With a bond lasting d, the first starts at 0 and the second at 0.5 d. The check at 1.25 d is
// past the first end but before the second at 1.5 d, so the lock must hold; at 1.75 d it must be
// gone.
TEST_F(KindBrains, ASecondBondRestartsTheEnchantersMovementLockWhichEndsOnceAtTheNewestEnd) {
  registerMatrixTestTypes();
  auto [enchanter, brain] = make<SurlyEnchanter, SurlyEnchanter_AbilBrain>(1);
  auto* chaser = enchanter->gameObject().addComponent<TestChaser>();
  brain->_loco = chaser;
  const float dur = KindsWorld::defaultOf("SpectralBond", "_duration");
  w.run(2);
  // The recent ability is set before the hook is called, because the hook takes no argument and
  // decides by that ability whether to lock.
  brain->setRecent(w.spawn(enchanter, "SpectralBond", w.knight));
  brain->OnInstantiated_Abil();
  EXPECT_TRUE(brain->isMovementLocked());
  EXPECT_TRUE(chaser->moveLock.isLockedBy(brain)) << "the controller's move lock, the brain as owner";
  chaser->moveLock.Lock(chaser);  // another owner's hold is not the brain's to release
  w.runSeconds(dur * 0.5f);
  brain->setRecent(w.spawn(enchanter, "SpectralBond", w.knight));
  brain->OnInstantiated_Abil();
  w.runSeconds(dur * 0.75f);  // past the first bond's end
  EXPECT_TRUE(brain->isMovementLocked());
  w.runSeconds(dur * 0.5f);
  EXPECT_FALSE(brain->isMovementLocked());
  EXPECT_TRUE(chaser->moveLock.isLockedBy(chaser));
  // One owner is left, the chaser itself. The brain has given back its own hold, including the one
  // renewed by the second bond, and has not touched the other.
  EXPECT_EQ(chaser->moveLock.ownerCount(), 1u);
  brain->setRecent(w.spawn(enchanter, "SoulSteal", w.knight));  // other abilities lock nothing
  brain->OnInstantiated_Abil();
  EXPECT_FALSE(brain->isMovementLocked());
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

TEST(KindCatalogue, EveryRuleOfEveryKindHasACatalogueRowWithAnIconThatExists) {
  KindsWorld w;
  const AbilityManager* catalogue = AbilityManager::instance();
  ASSERT_NE(catalogue, nullptr);
  // Level 7 without the tutorial flag gives each kind its longest rule list, so one pass covers
  // the rules of the lower levels too.
  for (int k = 0; k < kMonsterKindCount; ++k)
    for (const KindRule& r : kindRules(static_cast<MonsterKind>(k), 7, false)) {
      const AbilityInfo* info = catalogue->getAbilInfo_from_className(r.abilityClass);
      ASSERT_NE(info, nullptr) << r.abilityClass;
      ASSERT_FALSE(info->thumbnail.empty()) << r.abilityClass << ": the nameplate would show an empty slot";
      // The catalogue stores a bare image name. The path is built from the source root, so the
      // test finds the file whatever folder it is run from.
      const std::filesystem::path png =
          std::filesystem::path(HW_SOURCE_ROOT) / "content/images" / (info->thumbnail.name + ".png");
      EXPECT_TRUE(std::filesystem::exists(png)) << png;
    }
}

}  // namespace
}  // namespace hw::test
