/*
 * Checks how nameplates are kept apart on the screen, how a manager pools and places them, and how
 * a single plate shows charging, portrait and taps. The first tests call the separation functions
 * on bare boxes and compare the grid version with a plain pairwise walk. The later ones build a
 * manager in a world, bind plates to characters with CreateNameplate_forChar and advance frames,
 * since placement and fades happen over frames. The manager is a single shared instance, so the
 * fixture resets it before and after each test.
 */
#include "game/combat/hud/FloatingNameplates_Manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "engine/core/random.h"

#include "HudWorld.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/foundation/settings/Settings.h"
#include "game/presentation/ui/CoreUI.h"

namespace hw::test {
namespace {

namespace sp = nameplate_spreading;

// Takes the centre, while the rectangle stores its lowest corner: box(100, 100) gives x 80 and y
// 90. The wanted position is the same centre, so a fresh box has no offset.
SpreadableInfo box(float cx, float cy, float w = 40, float h = 20) {
  SpreadableInfo e;
  e._rect = {cx - w / 2, cy - h / 2, w, h};
  e._naturalyWantedPos = {cx, cy};
  return e;
}

// Two passes a box up to the cap: three boxes get 6, while six would get 12 and are held to 11.
TEST(NameplateSpreading, PassesAreCappedAtEleven) {
  struct Row {
    int count, passes;
  };
  for (Row r : {Row{0, 0}, Row{1, 2}, Row{2, 4}, Row{3, 6}, Row{6, 11}, Row{7, 11}, Row{80, 11}})
    EXPECT_EQ(sp::passesFor(r.count), r.passes) << r.count << " boxes";
}

// The push goes along the axis with the smaller overlap, here 14 against 30, and each box takes 7.
// After the first pass the boxes only touch, so the remaining three passes for two boxes must
// leave them alone.
TEST(NameplateSpreading, TwoEqualBoxesOverlappingMoreInWidthPartVerticallyByHalfTheOverlapEach) {
  SpreadableInfo a = box(100, 100), b = box(110, 106);  // overlap 30 wide, 14 high
  std::vector<SpreadableInfo*> list{&a, &b};
  sp::spread(list);
  EXPECT_FLOAT_EQ(a._rect.center().y, 93) << "the lower one moves down by 7";
  EXPECT_FLOAT_EQ(b._rect.center().y, 113);
  EXPECT_FLOAT_EQ(a._rect.center().x, 100) << "no sideways push";
  EXPECT_FLOAT_EQ(b._rect.center().x, 110);
  EXPECT_FLOAT_EQ(b._rect.y, a._rect.y + a._rect.height) << "they only touch afterwards";
}

// Here the width overlap of 10 is the smaller one, so each box moves 5 sideways and none
// vertically.
TEST(NameplateSpreading, OverlappingMoreInHeightPartSideways) {
  SpreadableInfo a = box(100, 100), b = box(130, 102);  // overlap 10 wide, 18 high
  std::vector<SpreadableInfo*> list{&a, &b};
  sp::spread(list);
  EXPECT_FLOAT_EQ(a._rect.center().x, 95);
  EXPECT_FLOAT_EQ(b._rect.center().x, 135);
}

// The pair spans 80 to 120 and 120 to 160, sharing an edge with zero overlap. A push at zero would
// make separated boxes keep drifting in later passes.
TEST(NameplateSpreading, TouchingEdgesAndASingleBoxAreNotPushed) {
  SpreadableInfo a = box(100, 100), b = box(140, 100), single = box(10, 10);
  std::vector<SpreadableInfo*> pair{&a, &b};
  sp::spread(pair);
  EXPECT_FLOAT_EQ(a._rect.center().x, 100);
  EXPECT_FLOAT_EQ(b._rect.center().x, 140);
  std::vector<SpreadableInfo*> one{&single};
  sp::spread(one);
  EXPECT_EQ(single._rect.center(), glm::vec2(10, 10));
}

// The free box takes the whole 14, from 106 to 120, because the fixed one cannot move its half.
TEST(NameplateSpreading, AFixedBoxPushesTheOtherByTheFullOverlap) {
  SpreadableInfo a = box(100, 100), b = box(110, 106);
  a._isFixed = true;
  std::vector<SpreadableInfo*> list{&b, &a};  // a fixed box only takes part as the later one of a pair
  sp::spread(list);
  EXPECT_FLOAT_EQ(a._rect.center().y, 100);
  EXPECT_FLOAT_EQ(b._rect.center().y, 120);
}

// Every pass pushes each box against each later box in list order: the pairwise walk, pass by pass.
void spreadPairwise(std::span<SpreadableInfo* const> list) {
  for (int p = 0; p < sp::passesFor(static_cast<int>(list.size())); ++p) {
    for (SpreadableInfo* e : list) e->_accumOffset = glm::vec2(0);
    for (size_t i = 0; i < list.size(); ++i)
      if (!list[i]->_isFixed) sp::ComputeOffset_atIter(list, *list[i], static_cast<int>(i));
    // Boxes move only after all pairs of the pass have been visited, so every pair is measured
    // from the positions at the start of the pass. Moving them inside the pair loop would make
    // later pairs see shifted boxes and give a different result.
    for (SpreadableInfo* e : list) {
      e->_rect.x += e->_accumOffset.x;
      e->_rect.y += e->_accumOffset.y;
      e->_accumOffset = glm::vec2(0);
    }
  }
}

TEST(NameplateSpreading, TheGridSeparationEndsWhereThePairwiseWalkEnds) {
  // Crowds of each shape: apart, in one tight cluster (every box overlapping most others), in a
  // column on one x (ties in the sort), of mixed widths, with fixed boxes, and with a box whose
  // coordinate is not finite.
  // Also: a dense band (the crowd at the horizon), boxes far out where the grid's cells are
  // clamped, boxes of no size, one box far wider than the rest, and a box of negative width.
  struct Crowd {
    // Names the crowd in failure messages, as all crowds run inside one test.
    const char* what;
    int count;
    float spreadX, spreadY;
    bool mixedWidths, someFixed, oneNotFinite, oneColumn;
    // A oneWidth of -1 means no odd box, so that value cannot itself be tested as a width; the
    // negative case uses -30. Otherwise the box at index count / 3 gets it, for example index 66
    // of 200.
    float originX = 0, width = 40, height = 20, oneWidth = -1;
  };
  const Crowd crowds[] = {
      {"apart", 300, 4000, 3000, false, false, false, false},
      {"tight cluster", 120, 60, 40, false, false, false, false},
      {"screen-sized crowd", 400, 1280, 720, true, true, false, false},
      {"one column", 60, 0, 600, false, true, false, true},
      {"not finite", 50, 300, 200, true, false, true, false},
      {"dense band", 500, 1280, 60, false, false, false, false, 0, 50, 50},
      {"far out", 80, 2e6f, 300, true, false, false, false, 5e7f},
      {"far out on the other side", 80, 300, 300, false, false, false, false, -1e12f},
      {"no size", 100, 200, 200, false, false, false, false, 0, 0, 0},
      {"one much wider", 200, 1280, 720, false, true, false, false, 0, 40, 20, 900},
      {"one of negative width", 60, 300, 200, false, false, false, false, 0, 40, 20, -30},
      // A pile where each box overlaps hundreds (the crowd around the knight), and bands wider or
      // taller than one axis's share of the grid (the other axis lends it cells).
      {"pile", 800, 300, 200, true, true, false, false},
      {"wide band", 600, 12800, 200, false, false, false, false, 0, 50, 50},
      {"tall band", 600, 200, 12800, false, true, false, false, 0, 50, 50},
  };
  for (const Crowd& c : crowds) {
    // Each crowd starts from the same seed, so adding or reordering rows does not change the boxes
    // of the others.
    engine::Random rng(11);
    std::vector<SpreadableInfo> a, b;
    for (int i = 0; i < c.count; ++i) {
      const float x = c.originX + (c.oneColumn ? 100.0f : rng.range(0.0f, c.spreadX));
      // Mixed widths win over oneWidth, and both win over the crowd's common width.
      const float w = c.mixedWidths ? rng.range(10.0f, 90.0f) : i == c.count / 3 && c.oneWidth != -1 ? c.oneWidth : c.width;
      SpreadableInfo e = box(x, rng.range(0.0f, c.spreadY), w, c.height);
      // Fixes the boxes at index 3, 10, 17 and so on, which mixes fixed boxes among free ones both
      // before and after them in the list.
      e._isFixed = c.someFixed && i % 7 == 3;
      if (c.oneNotFinite && i == c.count / 2) e._rect.x = std::numeric_limits<float>::quiet_NaN();
      a.push_back(e);
    }
    // The copy is made before the pointer lists are built. Neither vector may grow after that, or
    // the pointers into it would dangle.
    b = a;
    std::vector<SpreadableInfo*> la, lb;
    for (auto& e : a) la.push_back(&e);
    for (auto& e : b) lb.push_back(&e);
    sp::SpreadScratch scratch;
    sp::spread(la, scratch);
    spreadPairwise(lb);
    for (size_t i = 0; i < a.size(); ++i) {
      // NaN never equals itself, so comparing the rectangles would fail even when both walks
      // agree. Where the pairwise result is NaN the grid result must be NaN too; a NaN only in the
      // grid result still fails the comparison below.
      if (c.oneNotFinite && std::isnan(b[i]._rect.x)) {
        EXPECT_TRUE(std::isnan(a[i]._rect.x)) << c.what << " box " << i;
        continue;
      }
      // The comparison is exact on purpose: float sums depend on the order of their terms, so the
      // grid has to add up each box's pushes to the very same value as the pairwise walk. Even a
      // change that only reorders the additions can fail here.
      EXPECT_EQ(a[i]._rect, b[i]._rect) << c.what << " box " << i;
    }
  }
}

// The manager gives its scratch room for every plate it made: crowds of up to that many, in any
// order of sizes, separate as the pairwise walk does without moving any of the scratch's lists.
TEST(NameplateSpreading, AScratchWithRoomForTheCrowdSeparatesItWithoutMovingItsLists) {
  sp::SpreadScratch scratch;
  scratch.reserveFor(300);
  // The addresses are taken after reserveFor, since reserving may move the lists. A list that
  // grows past its reserved room later would normally change its address.
  const void* kept[] = {scratch.rects.data(),     scratch.pushes.data(),    scratch.fixed.data(),
                        scratch.cellStart.data(), scratch.cellBoxes.data(), scratch.cellOf.data(),
                        scratch.earlier.data()};
  engine::Random rng(5);
  // The sizes go up, down and up again to the full 300, then to one box, so data left in the
  // scratch by a larger crowd would show up as a wrong result in a smaller one.
  for (int count : {10, 300, 150, 300, 1}) {
    std::vector<SpreadableInfo> a, b;
    for (int i = 0; i < count; ++i) a.push_back(box(rng.range(0.0f, 600.0f), rng.range(0.0f, 300.0f), 40, 20));
    b = a;
    std::vector<SpreadableInfo*> la, lb;
    for (auto& e : a) la.push_back(&e);
    for (auto& e : b) lb.push_back(&e);
    sp::spread(la, scratch);
    spreadPairwise(lb);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i]._rect, b[i]._rect) << count << " boxes, box " << i;
    const void* now[] = {scratch.rects.data(),     scratch.pushes.data(),    scratch.fixed.data(),
                         scratch.cellStart.data(), scratch.cellBoxes.data(), scratch.cellOf.data(),
                         scratch.earlier.data()};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(now[k], kept[k]) << count << " boxes moved list " << k;
  }
}

// The first argument is the target and the second the current offset. At 200 px a second, 0.1 s
// allows 20 px: a target 100 away is approached by 20, while (3, 4), only 5 away, is reached
// exactly.
TEST(NameplateSpreading, TheShownOffsetChangesByAtMostTheSpeedTimesTheFrameTime) {
  EXPECT_EQ(sp::LerpOffsets({100, 0}, {0, 0}, 200, 0.1f), glm::vec2(20, 0));
  EXPECT_EQ(sp::LerpOffsets({3, 4}, {0, 0}, 200, 0.1f), glm::vec2(3, 4)) << "within reach: the target";
}

// The manager in a world -------------------------------------------------------------------------------

struct NameplatesTest : ::testing::Test {
  HudWorld w;
  FloatingNameplates_Manager* manager = nullptr;
  NameplatesTest() {
    // An instance left by an earlier test would otherwise still be registered when this one is
    // created.
    FloatingNameplates_Manager::ResetInstance_forTests();
    // A height of 500 makes a plate 35 px, the number most expectations below are built on.
    w.world.screenWidth = 1000;
    w.world.screenHeight = 500;
    w.camera->transform().setPosition({0, 0, -10});
    // The area is as large as the screen, and the tests compare anchored positions in it directly
    // with screen points.
    auto* area = w.rect("Area", nullptr, {0, 0}, {0, 0}, {0, 0}, {1000, 500});
    // Inactive until the prefab and the area are set, because the manager fills its pool from that
    // prefab when it starts.
    engine::GameObject* go = w.world.createObject("Nameplates", nullptr, false);
    manager = go->addComponent<FloatingNameplates_Manager>();
    manager->_monsterNameplatePrefab = w.nameplateTemplate();
    manager->_area = area;
    go->setActive(true);
  }
  ~NameplatesTest() override { FloatingNameplates_Manager::ResetInstance_forTests(); }
  // Only for a character that has a plate bound: the entry is dereferenced without a check.
  engine::ui::RectTransform* plateRect(Character& c) { return manager->entryOf(c)->_myNameplate->transf(); }
};

// The 81st request finds the pool empty, adds 20 plates and takes one of them, which leaves 19.
TEST_F(NameplatesTest, EightyArePooledAtStartAndAnEmptyPoolGrowsByTwenty) {
  EXPECT_EQ(manager->poolCount(), 80);
  for (int i = 0; i < 80; ++i) ASSERT_TRUE(manager->CreateNameplate_forChar(*w.hudCharacter("m")));
  EXPECT_EQ(manager->poolCount(), 0);
  EXPECT_TRUE(manager->CreateNameplate_forChar(*w.hudCharacter("81st")));
  EXPECT_EQ(manager->poolCount(), 19);
  EXPECT_EQ(manager->boundCount(), 81);
}

// The size comes from the height alone: 0.07 * 500 = 35, whereas the width of 1000 would give 70.
TEST_F(NameplatesTest, ANewNameplateIsASquareOfSevenHundredthsOfTheScreenHeight) {
  HudCharacter* c = w.hudCharacter("m");
  CharacterNameplate* plate = manager->CreateNameplate_forChar(*c);
  ASSERT_TRUE(plate);
  EXPECT_EQ(plate->transf()->rect().size(), glm::vec2(35, 35));
  EXPECT_EQ(plate->myOriginalHeight, 35);
  EXPECT_EQ(plate->associated_char(), c);
}

// A character has at most one plate. The second request returns null without taking one from the
// pool, and the second removal must not put the same plate back twice, which would raise the count
// to 81.
TEST_F(NameplatesTest, AskingTwiceGivesNothingAndRemovingReturnsToThePool) {
  HudCharacter* c = w.hudCharacter("m");
  ASSERT_TRUE(manager->CreateNameplate_forChar(*c));
  EXPECT_FALSE(manager->CreateNameplate_forChar(*c));
  manager->Remove_Char_and_Nameplate(*c);
  EXPECT_EQ(manager->poolCount(), 80);
  EXPECT_EQ(manager->boundCount(), 0);
  manager->Remove_Char_and_Nameplate(*c);  // nothing
  EXPECT_EQ(manager->poolCount(), 80);
}

TEST_F(NameplatesTest, ANameplateSitsOnItsCharactersScreenPointAndHidesOutsideTheViewCone) {
  HudCharacter* c = w.hudCharacter("m", 100, {1, 0, 0});
  CharacterNameplate* plate = manager->CreateNameplate_forChar(*c);
  w.run(3);
  ASSERT_TRUE(plate->gameObject().activeSelf());
  const glm::vec3 s = w.camera->worldToScreenPoint({1, 0, 0});
  EXPECT_NEAR(plate->transf()->anchoredPosition().x, s.x, 1e-3f);
  EXPECT_NEAR(plate->transf()->anchoredPosition().y, s.y, 1e-3f);
  c->transform().setPosition({10, 0, -9});  // cosine about 0.1 to the camera's forward
  w.run(1);
  EXPECT_FALSE(plate->gameObject().activeSelf());
  c->transform().setPosition({0, 0, 5});
  w.run(1);
  EXPECT_TRUE(plate->gameObject().activeSelf());
}

// The tiny difference in height decides which plate goes up. Both move in opposite directions by
// at most 200 / 60 = 3.33 px a frame, so the gap may grow by twice that, 6.67 px. Sixty more
// frames are ample for two 35 px plates to part until their centres are 35 apart.
TEST_F(NameplatesTest, OverlappingNameplatesGlideApartAtNoMoreThanTwoHundredPixelsASecond) {
  HudCharacter* a = w.hudCharacter("a", 100, {0, 0, 0});
  HudCharacter* b = w.hudCharacter("b", 100, {0, 0.01f, 0});
  manager->CreateNameplate_forChar(*a);
  manager->CreateNameplate_forChar(*b);
  w.run(3);
  const float gap0 = plateRect(*b)->anchoredPosition().y - plateRect(*a)->anchoredPosition().y;
  w.run(1);
  const float gap1 = plateRect(*b)->anchoredPosition().y - plateRect(*a)->anchoredPosition().y;
  EXPECT_LE(gap1 - gap0, 2 * 200.0f / 60.0f + 1e-3f);
  w.run(60);
  const float gap = plateRect(*b)->anchoredPosition().y - plateRect(*a)->anchoredPosition().y;
  EXPECT_NEAR(gap, 35, 0.5f) << "settled: the two boxes only touch";
}

TEST_F(NameplatesTest, NameplatesInViewButOffTheScreenStayAtTheirPointsWhileThoseOnItPartAndOnesJustOffPush) {
  // Above the top edge yet inside the view cone: two characters at one point, off the screen by
  // more than a nameplate's size; two more at one point on the screen; one just above the top
  // edge (within a nameplate's size of it) over one at the edge.
  const glm::vec3 offA{0, 9, 0}, offB{0.01f, 9, 0}, onA{-3, 0, 0}, onB{-3, 0.01f, 0};
  // The plate's lower edge, half of 35 below its centre, has to be more than one plate above the
  // top edge at 500.
  ASSERT_GT(w.camera->worldToScreenPoint(offA).y, 500 + 35 + 35 / 2.0f) << "the premise: off the screen";
  const float edgeY = 500 - 10;  // a centre 10 px below the top edge
  const glm::vec3 edge = w.camera->screenToWorldPoint({700, edgeY, 10});
  // The centre is at 520, so this plate covers 502.5 to 537.5, wholly off the screen, while the
  // one at 490 reaches up to 507.5. They overlap by 5 px in height, which makes a push of 2.5 px
  // each, enough for the 1 px bounds below.
  const glm::vec3 justOff = w.camera->screenToWorldPoint({700, edgeY + 30, 10});
  HudCharacter* c[6] = {w.hudCharacter("off a", 100, offA), w.hudCharacter("off b", 100, offB),
                        w.hudCharacter("on a", 100, onA),   w.hudCharacter("on b", 100, onB),
                        w.hudCharacter("edge", 100, edge),  w.hudCharacter("just off", 100, justOff)};
  for (HudCharacter* ch : c) manager->CreateNameplate_forChar(*ch);
  w.run(2);
  for (HudCharacter* ch : c) ASSERT_TRUE(manager->entryOf(*ch)->_myNameplate->gameObject().activeSelf()) << "in view";
  // Reads the entry's rectangle, which the separation moves, rather than the plate's shown
  // position, which glides after it and would still be on its way after two frames.
  auto offset = [&](HudCharacter* ch) {
    SpreadableInfo* e = manager->entryOf(*ch);
    return e->_rect.center() - e->_naturalyWantedPos;
  };
  EXPECT_EQ(offset(c[0]), glm::vec2(0)) << "off the screen: not separated";
  EXPECT_EQ(offset(c[1]), glm::vec2(0));
  EXPECT_LT(offset(c[2]).y, -1.0f) << "on the screen: parted as specified";
  EXPECT_GT(offset(c[3]).y, 1.0f);
  EXPECT_LT(offset(c[4]).y, -1.0f) << "pushed down by the box just above the edge";
  EXPECT_GT(offset(c[5]).y, 1.0f);
}

TEST_F(NameplatesTest, ANameplateFarOffTheScreenStaysWhereItStandsAndAHiddenOneIsPlacedTheFrameItShows) {
  // Points above the top edge yet inside the view cone, more than three nameplates (35 px) beyond
  // it; at a nameplate size setting of 5 the same points are near enough to be drawn.
  struct Case {
    float sizeSetting;
    // True when the plate should keep the position of the first far point after its character
    // moves to the second.
    bool staysAtFirstFarPoint;
  };
  for (const Case& k : {Case{1, true}, Case{5, false}}) {
    SCOPED_TRACE(k.sizeSetting);
    // The setting is shared beyond this test, so it is put back to 1 at the end.
    Settings::nameplates_size(k.sizeSetting);
    const glm::vec3 on = w.camera->screenToWorldPoint({300, 250, 10});
    const glm::vec3 far1{0, 9, 0}, far2{0.2f, 9.2f, 0};
    const glm::vec2 s1(w.camera->worldToScreenPoint(far1)), s2(w.camera->worldToScreenPoint(far2));
    // The margin is three plates: 105 px at setting 1 and 525 px at setting 5. Both far points lie
    // beyond the first margin and within the second, so the same movement is skipped in one case
    // and followed in the other.
    ASSERT_GT(s1.y - 35 / 2.0f, 500 + 3 * 35) << "the premise: more than three nameplates above the top edge";
    ASSERT_LT(s2.y + 35 / 2.0f, 500 + 3 * 5 * 35) << "the premise: within fifteen";
    HudCharacter* c = w.hudCharacter("m", 100, on);
    CharacterNameplate* plate = manager->CreateNameplate_forChar(*c);
    auto placed = [&] { return plate->transf()->anchoredPosition(); };
    w.run(2);
    EXPECT_NEAR(placed().y, 250, 1e-2f);
    // The first move off the screen must still be carried out, or the plate would remain visible
    // at its old place.
    c->transform().setPosition(far1);
    w.run(1);
    ASSERT_TRUE(plate->gameObject().activeSelf()) << "the premise: in the view cone";
    EXPECT_NEAR(placed().y, s1.y, 1e-2f) << "taken off the screen where it goes";
    c->transform().setPosition(far2);
    w.run(1);
    const glm::vec2 expected = k.staysAtFirstFarPoint ? s1 : s2;
    EXPECT_NEAR(placed().x, expected.x, 1e-2f) << (k.staysAtFirstFarPoint ? "far off: not moved" : "a large nameplate there may still reach the screen");
    EXPECT_NEAR(placed().y, expected.y, 1e-2f);
    c->transform().setPosition(on);
    w.run(1);
    EXPECT_NEAR(placed().x, 300, 1e-2f) << "back the same frame its place comes near";
    EXPECT_NEAR(placed().y, 250, 1e-2f);
    // Hidden outside the cone, then shown: placed at its point in the frame it shows.
    c->transform().setPosition({10, 0, -9});
    w.run(1);
    ASSERT_FALSE(plate->gameObject().activeSelf());
    const glm::vec3 back = w.camera->screenToWorldPoint({600, 100, 10});
    c->transform().setPosition(back);
    w.run(1);
    ASSERT_TRUE(plate->gameObject().activeSelf());
    EXPECT_NEAR(placed().x, 600, 1e-2f);
    EXPECT_NEAR(placed().y, 100, 1e-2f);
    // Unbinds the plate so that the second case also runs with a single one.
    manager->Remove_Char_and_Nameplate(*c);
  }
  Settings::nameplates_size(1);
}

// The manager finds its camera by tag, so removing the tag leaves it without one. The plate then
// remains inactive at its parking position of -9999 on both axes.
TEST_F(NameplatesTest, AFrameWithoutACameraPlacesNothing) {
  HudCharacter* c = w.hudCharacter("m", 100, {1, 0, 0});
  CharacterNameplate* plate = manager->CreateNameplate_forChar(*c);
  w.camera->gameObject().tag = "Untagged";
  w.run(3);
  EXPECT_FALSE(plate->gameObject().activeSelf());
  EXPECT_EQ(plate->transf()->anchoredPosition(), glm::vec2(-9999, -9999));
}

// The character goes without any call to Remove_Char_and_Nameplate, so the manager has to notice
// the loss during its own frames and return the plate.
TEST_F(NameplatesTest, ACharacterDestroyedWithItsNameplateBoundGivesItBack) {
  HudCharacter* c = w.hudCharacter("m", 100, {1, 0, 0});
  manager->CreateNameplate_forChar(*c);
  w.world.destroyImmediate(&c->gameObject());
  w.run(3);
  EXPECT_EQ(manager->boundCount(), 0);
  EXPECT_EQ(manager->poolCount(), 80);
}

// The nameplate ----------------------------------------------------------------------------------------

/// A panel stand-in that records its calls.
class PanelDouble : public engine::Component, public I_MonsterInfoPanel {
 public:
  bool open = false;
  // A handle, so that asking for the shown character after its destruction gives null rather than
  // a dangling pointer.
  engine::Handle<Character> shown;
  int opens = 0, closes = 0;
  bool isShowing() const override { return open; }
  void Open() override {
    open = true;
    ++opens;
  }
  void Close() override {
    // Closing a closed panel is not counted, whereas Open counts each call even when already open.
    // That lets a test tell a switch to another monster from a close followed by an open.
    if (!open) return;
    open = false;
    ++closes;
  }
  void GetAndDisplayInfo_forCharacter(Character& c) override { shown = engine::Handle<Character>(&c); }
  Character* currShown_Character() const override { return shown.get(); }
};

// The base constructor has already started the manager when these members are initialised. They
// are initialised in the order declared, so c has to stay above plate, which is created from it.
struct NameplateTest : NameplatesTest {
  HudCharacter* c = w.hudCharacter("m", 100, {1, 0, 0});
  CharacterNameplate* plate = manager->CreateNameplate_forChar(*c);
  AbilityInfo info;
};

// Progress p becomes a fill of 0.11 + 0.78 * p, so 0 gives 0.11, 0.5 stays 0.5 and 1 gives 0.89.
// The ability is recognised by the address of its info, which is why removing a different one
// changes nothing.
TEST_F(NameplateTest, ProgressMapsOntoTheRingOnlyWhileCharging) {
  plate->setAbilityProgress(0.5f);
  EXPECT_EQ(plate->_progress_icon->fillAmount, 1.0f) << "no charging ability: unchanged";
  EXPECT_EQ(plate->getAbilityProgress(), 0.0f);
  plate->emplaceAbilityCharge(&info, nullptr);
  for (auto [p, fill] : {std::pair{0.0f, 0.11f}, std::pair{1.0f, 0.89f}, std::pair{0.5f, 0.5f}}) {
    plate->setAbilityProgress(p);
    EXPECT_NEAR(plate->getAbilityProgress(), fill, 1e-6f) << p;
  }
  AbilityInfo other;
  plate->removeAbilityCharge(&other);
  EXPECT_EQ(plate->charging_ability_info(), &info) << "another ability's removal is ignored";
  plate->removeAbilityCharge(&info);
  EXPECT_EQ(plate->charging_ability_info(), nullptr);
  EXPECT_EQ(plate->_progress_icon->fillAmount, 0.0f);
}

TEST_F(NameplateTest, TheLevelTagAndTheSlotFadeInOnBinding) {
  EXPECT_EQ(plate->_levelTagText->text(), "1");
  // Set to zero by hand so that the fade of the second binding starts from a known value. Ten
  // frames must leave it part way, and thirty must complete it.
  plate->_fade_canvGrp->alpha = 0;
  manager->Remove_Char_and_Nameplate(*c);
  plate = manager->CreateNameplate_forChar(*c);
  w.run(10);
  EXPECT_GT(plate->_fade_canvGrp->alpha, 0.4f);
  EXPECT_LT(plate->_fade_canvGrp->alpha, 0.7f);
  w.run(20);
  EXPECT_FLOAT_EQ(plate->_fade_canvGrp->alpha, 1);
}

TEST_F(NameplateTest, TheCharactersPortraitShowsOnItsPlateAndAPlateWithoutOneDrawsNothing) {
  EXPECT_FALSE(plate->_portrait_img->enabled()) << "no portrait: no flat square";
  manager->Remove_Char_and_Nameplate(*c);
  HudCharacter* skeleton = w.hudCharacter("skeleton", 100, {1, 0, 0});
  // Set before the plate is created, because binding is when the plate takes over the portrait.
  skeleton->setPortrait("portraits/skeleton");
  CharacterNameplate* shown = manager->CreateNameplate_forChar(*skeleton);
  ASSERT_TRUE(shown);
  ASSERT_TRUE(shown->_portrait_img->enabled());
  const auto sprite = shown->_portrait_img->sprite();
  ASSERT_TRUE(sprite && sprite->texture);
  EXPECT_EQ(sprite->texture->image.width, 96) << "the picture read from content/images/portraits";
  // The plate will be handed to another character later, so both the sprite and the enabled flag
  // have to be cleared on return.
  manager->Remove_Char_and_Nameplate(*skeleton);
  EXPECT_FALSE(shown->_portrait_img->enabled()) << "a pooled plate keeps no portrait";
  EXPECT_FALSE(shown->_portrait_img->sprite());
}

TEST_F(NameplateTest, AllowingTapsWhileTheIconShowsEnlargesTheSlotWithoutTheDecoration) {
  plate->emplaceAbilityCharge(&info, nullptr);
  w.run(20);
  // The enlarged form depends on the icon being shown, so its fade has to be well advanced before
  // taps are allowed.
  ASSERT_GT(plate->_abilityIconGrp->alpha, 0.5f);
  manager->nameplates_canRespondToPress(true);
  w.run(20);
  // 1.3 * 35 is 45.5, and the plate's height is expected in whole pixels.
  EXPECT_EQ(plate->transf()->rect().height, std::lround(1.3f * 35));
  EXPECT_FALSE(plate->_beveledEye_decor->gameObject().activeSelf());
  EXPECT_TRUE(plate->_button->interactable);
  manager->nameplates_canRespondToPress(false);
  w.run(20);
  EXPECT_EQ(plate->transf()->rect().height, 35);
  EXPECT_FALSE(plate->_button->interactable);
}

// The counterpart of the case above: with no icon in the slot, the decoration is what tells the
// player that the plate can be tapped.
TEST_F(NameplateTest, AllowingTapsWithoutAnIconShowsTheDecoration) {
  manager->nameplates_canRespondToPress(true);
  w.run(40);
  EXPECT_TRUE(plate->_beveledEye_decor->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(plate->_beveledEye_decor->color.a, 1);
}

TEST_F(NameplateTest, TwoEmplacementsLeaveOnlyTheNewerIconFade) {
  // Otherwise that fade could end between the two counts and hide an icon fade that was left
  // running.
  w.run(30);  // the binding's slot fade is over
  plate->emplaceAbilityCharge(&info, nullptr);
  const size_t withOne = w.world.sequences().count();
  w.run(3);
  plate->emplaceAbilityCharge(&info, nullptr);
  EXPECT_EQ(w.world.sequences().count(), withOne) << "the older icon fade was stopped";
  w.run(13);
  EXPECT_FLOAT_EQ(plate->_abilityIconGrp->alpha, 1);
}

TEST_F(NameplateTest, ATapOpensThePanelForTheCharacterAndASecondTapClosesIt) {
  // The plate reaches the panel through the shared CoreUI instance, so this test installs its own
  // and resets it again at the end.
  CoreUI::ResetInstance_forTests();
  engine::GameObject* uiGo = w.world.createObject("CoreUI");
  CoreUI* ui = uiGo->addComponent<CoreUI>();
  auto* panel = w.world.createObject("panel")->addComponent<PanelDouble>();
  ui->_monster_infoPanel = engine::InterfaceHandle<I_MonsterInfoPanel>(panel);
  plate->ThisSlot_buttonClicked();
  EXPECT_TRUE(panel->open);
  EXPECT_EQ(panel->shown.get(), c);
  HudCharacter* other = w.hudCharacter("other");
  CharacterNameplate* otherPlate = manager->CreateNameplate_forChar(*other);
  otherPlate->ThisSlot_buttonClicked();
  // Open is called again without a Close in between; only a tap on the plate of the character
  // already shown closes the panel.
  EXPECT_EQ(panel->opens, 2) << "another monster reopens it";
  EXPECT_EQ(panel->closes, 0);
  otherPlate->ThisSlot_buttonClicked();
  EXPECT_FALSE(panel->open);
  EXPECT_EQ(panel->closes, 1);
  CoreUI::ResetInstance_forTests();
}

TEST_F(NameplateTest, ReturningToThePoolMidFadeStopsTheFades) {
  plate->emplaceAbilityCharge(&info, nullptr);
  w.run(3);
  // The alpha is caught in mid-fade and must be the same twenty frames later. A fade still running
  // would go on changing a plate that may by then belong to another character.
  const float mid = plate->_abilityIconGrp->alpha;
  manager->Remove_Char_and_Nameplate(*c);
  w.run(20);
  EXPECT_FLOAT_EQ(plate->_abilityIconGrp->alpha, mid);
  EXPECT_EQ(plate->associated_char(), nullptr);
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

// The interface takes the info by reference and the icon as an asset, where the plate's own
// methods take pointers. Both routes must reach the same state, so the plate has to report the
// address of this very info, and full progress gives the same 0.89.
TEST_F(NameplateTest, TheChargerSeesTheNameplateAsItsChargeSlot) {
  I_AbilityChargeSlot* slot = plate;
  slot->emplaceAbilityCharge(info, engine::AssetRef<engine::ui::Sprite>{});
  EXPECT_EQ(plate->charging_ability_info(), &info);
  slot->setAbilityProgress(1);
  EXPECT_NEAR(plate->getAbilityProgress(), 0.89f, 1e-6f);
  slot->removeAbilityCharge(info);
  EXPECT_EQ(plate->charging_ability_info(), nullptr);
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

// Builds the plate from the real content template, without a manager. Each listed reference has to
// be wired, since an unset one would otherwise appear only when the plate is used. The plate also
// has to start with its decoration hidden and taps off, as taps are switched on later through the
// manager.
TEST(MonsterNameplateContent, TheTemplateWiresEveryPieceAndDrawsItsRingFilled) {
  HudWorld w;
  const engine::content::Template* t = engine::content::Template::find("Monster Nameplate");
  ASSERT_TRUE(t);
  engine::GameObject* go = t->instantiate(w.world);
  ASSERT_TRUE(go);
  CharacterNameplate* plate = go->getComponent<CharacterNameplate>();
  ASSERT_TRUE(plate);
  EXPECT_TRUE(plate->_transf && plate->_fade_canvGrp && plate->_abilityIconGrp && plate->_button &&
              plate->_beveledEye_decor && plate->_ability_icon && plate->_progress_icon && plate->_healthBar_script &&
              plate->_levelTagText && plate->_icon_sizeScalable && plate->_nameplateScalable);
  EXPECT_EQ(plate->_progress_icon->type, engine::ui::Image::Type::Filled);
  EXPECT_FALSE(plate->_beveledEye_decor->gameObject().activeSelf());
  EXPECT_FALSE(plate->_button->interactable);
}

}  // namespace
}  // namespace hw::test
