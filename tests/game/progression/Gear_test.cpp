// Gear: the knight's holder and its file "pcgrh.dat", pieces worn on body points, the fade-event
// text and the shield and weapon fades, ability notices and the lock.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "data_folder_fixture.h"
#include "engine/core/game_object.h"
#include "engine/render/register_render_types.h"
#include "engine/serialization/data_folder.h"
#include "engine/serialization/object_reader.h"
#include "engine/serialization/save_file.h"
#include "game/presentation/Dissolver.h"
#include "game/presentation/anim/PlayerAnimEvents_Receiver.h"
#include "game/presentation/register_presentation.h"
#include "game/progression/CurrentGear_Holder.h"
#include "game/progression/GearPiece.h"
#include "game/progression/register_progression.h"
#include "tests/game/combat/CharacterDoubles.h"
#include "tests/support/game_world.h"

namespace hw::test {
namespace {

/// A character with all 13 body points, an animation-event receiver and a gear holder.
class Wearer : public TestCharacter {
 public:
  // Gives the tests a way to set the inherited receiver member from outside.
  void setReceiver(engine::Component* r) { _animEvents_receiver = r; }
};

// A world with one knight ready to wear gear: the receiver is wired to the character, and each
// body part has its own child object. Gear made with piece() starts without a parent and is put on
// by the tests.
struct GearWorld : GameWorld {
  Wearer* wearer = nullptr;
  PlayerAnimEvents_Receiver* receiver = nullptr;
  GearWorld() {
    // The types are registered before the first component is added. Wearer names TestCharacter as
    // its base, so it comes after registerTestTypes().
    engine::registerRenderTypes();  // the worn templates' renderers
    registerTestTypes();            // the combat classes and the test character
    registerPresentationTypes();
    registerProgressionTypes();
    engine::TypeRegistry::instance().add<Wearer, TestCharacter>("Wearer_GearTest");
    engine::GameObject* g = world.createObject("Knight");
    wearer = g->addComponent<Wearer>();
    receiver = g->addComponent<PlayerAnimEvents_Receiver>();
    // Worn pieces listen for fade events on this receiver. Without the link, the fade() helper
    // would reach no piece.
    wearer->setReceiver(receiver);
    // The points are children of the knight and each is a separate object, so a parent check tells
    // exactly which body part a piece hangs on.
    for (int k = 0; k < kNumCharacterBodyparts; ++k)
      wearer->setBody(static_cast<CharacterBodypart>(k), world.createObject("point " + std::to_string(k), g));
  }
  // Asks the character itself for the point, so the expected parents follow the same mapping from
  // body part to object that was filled in above.
  engine::GameObject* point(CharacterBodypart bp) { return &wearer->interpret_pivot(bp)->gameObject(); }
  /// A piece made by hand: a weapon piece with a dissolver on its object.
  Weapon_GearPiece* piece(HandHeldType type) {
    engine::GameObject* g = world.createObject(type == HandHeldType::shield ? "Shield" : "Sword");
    g->addComponent<Dissolver>();
    auto* p = g->addComponent<Weapon_GearPiece>();
    p->_weaponType = type;
    return p;
  }
  // Sends the text the way an animation does, through the receiver, so parsing, listening and
  // fading are tested together. The duration is in seconds.
  void fade(const std::string& text, float duration) {
    Guaranteed_AnimEvent e;
    e._stringParam.assign(text);
    e._floatParam = duration;
    receiver->On_Abil_GearFade(e, "AnyAbility");
  }
};

// Fade-event text ---------------------------------------------------------------------------------

struct ParseCase {
  const char* text;
  // The four flags in the rows below are, in order, none, weapon, shield and asusual.
  std::vector<GearFadePart> parts;
};

// Upper and lower case are equal, and an empty stretch between semicolons is no part. A grip
// counts only with its colon, otherwise the cloak is used. Words are looked for inside the text,
// so "shieldweapon" sets both flags.
TEST(GearFadeText, PartsNameTheirBodyPartAndTheirWords) {
  using BP = CharacterBodypart;
  const std::vector<ParseCase> cases = {
      {"lhg:shield;rhg:none",
       {{BP::leftPalmGrip_Transf, false, false, true, false}, {BP::rightPalmGrip_Transf, true, false, false, false}}},
      {"LHG:AsUsual;RHG:asUsual",
       {{BP::leftPalmGrip_Transf, false, false, false, true}, {BP::rightPalmGrip_Transf, false, false, false, true}}},
      {"clk:weapon", {{BP::cloak_Transf, false, true, false, false}}},
      {"weapon;;", {{BP::cloak_Transf, false, true, false, false}}},  // no grip named: the cloak
      {"", {}},
      {";", {}},
      {" RhG: WEAPON ; ;Lhg:NoNe",  // the blank between the two is a part: no grip, no word
       {{BP::rightPalmGrip_Transf, false, true, false, false},
        {BP::cloak_Transf, false, false, false, false},
        {BP::leftPalmGrip_Transf, true, false, false, false}}},
      {"lhg;rhg:shieldweapon", {{BP::cloak_Transf, false, false, false, false},  // "lhg" without ":" names no grip
                                {BP::rightPalmGrip_Transf, false, true, true, false}}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<GearFadePart> got = parseGearFadeText(c.text);
    // Stops the test when the counts differ, because the loop below would otherwise index past the
    // end of the expected parts.
    ASSERT_EQ(got.size(), c.parts.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].bodyPart, c.parts[i].bodyPart) << i;
      EXPECT_EQ(got[i].none, c.parts[i].none) << i;
      EXPECT_EQ(got[i].weapon, c.parts[i].weapon) << i;
      EXPECT_EQ(got[i].shield, c.parts[i].shield) << i;
      EXPECT_EQ(got[i].asusual, c.parts[i].asusual) << i;
    }
  }
}

// The double semicolon and the one at the end must yield no parts, so exactly two reads succeed.
// The same part object is reused to show that nothing is carried over from the read before.
TEST(GearFadeText, TheReaderStopsAtTheEndAndStaysThere) {
  GearFadeTextReader reader("clk:none;;lhg:weapon;");
  GearFadePart p{};
  ASSERT_TRUE(reader.next(p));
  EXPECT_EQ(p.bodyPart, CharacterBodypart::cloak_Transf);
  EXPECT_TRUE(p.none);
  ASSERT_TRUE(reader.next(p));
  EXPECT_EQ(p.bodyPart, CharacterBodypart::leftPalmGrip_Transf);
  EXPECT_TRUE(p.weapon);
  EXPECT_FALSE(p.none);  // each part is read afresh
  EXPECT_FALSE(reader.next(p));
  EXPECT_FALSE(reader.next(p));
}

// Pieces --------------------------------------------------------------------------------------------

class GearPieceTest : public ::testing::Test {
 protected:
  GearWorld w;
};

TEST_F(GearPieceTest, AnEquippedPieceAttachesInTheNextFrameToItsBodyPoint) {
  Weapon_GearPiece* sword = w.piece(HandHeldType::light_sword);
  // Starts the piece away from the origin, so the local position of zero below proves that
  // attaching moved it.
  sword->transform().setPosition({5, 5, 5});
  sword->exec_OnEquipped_afterStart(CharacterBodypart::rightPalmGrip_Transf, *w.wearer, true);
  // Equipping only prepares the attachment; the parent changes once a frame has run. Code that
  // needs the piece in place must wait for that frame.
  EXPECT_EQ(sword->gameObject().parent(), nullptr);
  w.run(1);
  EXPECT_EQ(sword->gameObject().parent(), w.point(CharacterBodypart::rightPalmGrip_Transf));
  EXPECT_EQ(sword->transform().localPosition(), glm::vec3(0));
  EXPECT_EQ(sword->ownerChar(), w.wearer);
}

// One shield piece manages two objects, the one on the back and a copy at the left hand. They
// stand on different points, and at most one of them is meant to show when no fade is running.
TEST_F(GearPieceTest, AShieldHangsOnTheBackAndKeepsAHiddenCopyInTheLeftHand) {
  Weapon_GearPiece* shield = w.piece(HandHeldType::shield);
  shield->exec_OnEquipped_afterStart(CharacterBodypart::cloak_Transf, *w.wearer, true);
  w.run(1);
  EXPECT_EQ(shield->gameObject().parent(), w.point(CharacterBodypart::cloak_Transf));
  // The back piece sits at a small offset from the cloak point, unlike the sword, which sits at
  // zero.
  EXPECT_LT(glm::distance(shield->transform().localPosition(), glm::vec3(0, -0.3f, 0.02f)), 1e-5f);
  engine::GameObject* copy = shield->shieldCopy_LH();
  ASSERT_NE(copy, nullptr);
  // The copy hangs on the shield point of the left palm, not on the grip point that the fade text
  // calls "lhg".
  EXPECT_EQ(copy->parent(), w.point(CharacterBodypart::leftPalmShield_Transf));
  EXPECT_LT(glm::distance(copy->transform().localScale(), glm::vec3(1.25f)), 1e-5f);
  EXPECT_FALSE(copy->activeSelf());  // hidden at once while the back piece shows
  EXPECT_TRUE(shield->gameObject().activeSelf());
}

// Plays a full swap and its return. "lhg:shield" brings the shield to the hand and "rhg:none"
// hides the sword; "asusual" on both sides restores the shield on the back and the sword in the
// hand.
TEST_F(GearPieceTest, FadeEventsSwapTheShieldToTheHandAndBackAndFadeTheSword) {
  Weapon_GearPiece* shield = w.piece(HandHeldType::shield);
  Weapon_GearPiece* sword = w.piece(HandHeldType::light_sword);
  shield->exec_OnEquipped_afterStart(CharacterBodypart::cloak_Transf, *w.wearer, true);
  sword->exec_OnEquipped_afterStart(CharacterBodypart::rightPalmGrip_Transf, *w.wearer, true);
  w.run(2);
  Dissolver* back = shield->dissolveScript();
  // The copy has a dissolver of its own, which lets it fade in while the back piece fades out.
  Dissolver* hand = shield->shieldCopy_LH()->getComponent<Dissolver>();
  Dissolver* blade = sword->dissolveScript();

  w.fade("lhg:shield;rhg:none", 0.3f);
  EXPECT_TRUE(back->isHideFading());
  EXPECT_TRUE(hand->isShowFading());
  // The copy is switched on as soon as its fade starts; waiting for the end would leave the fade
  // unseen.
  EXPECT_TRUE(shield->shieldCopy_LH()->activeSelf());
  EXPECT_TRUE(blade->isHideFading());
  w.run(20);  // a third of a second
  // A finished hide fade switches the object off. 20 frames outlast the 0.3 s fade.
  EXPECT_FALSE(shield->gameObject().activeSelf());
  EXPECT_FALSE(sword->gameObject().activeSelf());
  // A dissolved amount of 0 means fully visible.
  EXPECT_FLOAT_EQ(hand->cachedDissolvedAmount(), 0);

  // The shield on the back and the sword are inactive at this moment, yet both must react. A piece
  // therefore has to keep listening while its object is switched off.
  w.fade("lhg:asusual;rhg:asusual", 0.1f);
  EXPECT_TRUE(back->isShowFading());
  EXPECT_TRUE(hand->isHideFading());
  EXPECT_TRUE(blade->isShowFading());
  w.run(15);  // 0.25 s: the shield's 0.1 s fade is over, the sword's 0.4 s is not
  EXPECT_FALSE(back->isShowFading());
  EXPECT_TRUE(blade->isShowFading());
  // 15 + 12 frames make 0.45 s, which is past the 0.4 s that the sword takes despite the 0.1 s in
  // the event.
  w.run(12);
  EXPECT_FALSE(blade->isShowFading());
  EXPECT_FLOAT_EQ(blade->cachedDissolvedAmount(), 0);
  EXPECT_FALSE(shield->shieldCopy_LH()->activeSelf());
}

TEST_F(GearPieceTest, APieceReactsOnlyToPartsNamingItsOwnBodyPart) {
  Weapon_GearPiece* sword = w.piece(HandHeldType::light_sword);
  sword->exec_OnEquipped_afterStart(CharacterBodypart::rightPalmGrip_Transf, *w.wearer, true);
  w.run(1);
  // Both parts say "none", but they name the left hand and the cloak, and the sword is worn in the
  // right hand.
  w.fade("lhg:none;clk:none", 0.2f);
  EXPECT_FALSE(sword->dissolveScript()->isHideFading());
  // The word asks for a shield in the hand that holds the sword, so the sword has to give way just
  // as it does for "none".
  w.fade("rhg:shield", 0.2f);
  EXPECT_TRUE(sword->dissolveScript()->isHideFading());
}

TEST_F(GearPieceTest, AnUnequippedPieceStopsListeningAndGoesWithItsHandCopy) {
  Weapon_GearPiece* shield = w.piece(HandHeldType::shield);
  shield->exec_OnEquipped_afterStart(CharacterBodypart::cloak_Transf, *w.wearer, true);
  w.run(1);
  // Handles turn false when their object is destroyed, so they can be tested after the frame
  // below, when a plain pointer would dangle.
  engine::Handle<engine::GameObject> copy = shield->shieldCopy_LH();
  engine::Handle<engine::GameObject> piece = &shield->gameObject();
  // The piece takes its hand copy with it. The copy is parented to the knight's hand and not to
  // the piece, so it would otherwise stay behind.
  shield->OnUnequiped_Destroy_plz();
  w.run(1);
  EXPECT_FALSE(piece);
  EXPECT_FALSE(copy);
  // A listener left here would be called on a destroyed piece at the next fade event.
  EXPECT_TRUE(w.receiver->_on_abil_GearFade_event.empty());
}

// Holders -------------------------------------------------------------------------------------------

class CountingPiece : public GearPiece {
 public:
  // One number per notice in the order received: 1 for used, 0 for charging started, 4 for
  // interrupted.
  std::vector<int> heard;
  void OnChar_used_Ability(AbilityClass) override { heard.push_back(1); }
  void OnChar_AbilCharingStarted(AbilityClass) override { heard.push_back(0); }
  void OnChar_AbilGotInterrupted(AbilityClass) override { heard.push_back(4); }
};

/// A holder whose pieces come from the test instead of the loot resources.
class HandFedHolder : public CurrentGear_Holder {
 public:
  // Fills the instance and the id for the same body part, since the holder keeps them in two
  // separate places. The piece is not attached and no listener is told, so a test sees only what
  // it triggers itself.
  void wear(CharacterBodypart bp, GearPiece* p, uint32_t id) {
    _bodyPart_to_GearPieceInstance[static_cast<size_t>(bp)] = p;
    GearIds_File::setId(_bodyPart_to_itemID, bp, id);
  }
};

TEST_F(GearPieceTest, AbilityNoticesReachEveryPieceUnlessTheLockIsHeld) {
  auto* holder = w.wearer->gameObject().addComponent<HandFedHolder>();
  auto* a = w.world.createObject("a")->addComponent<CountingPiece>();
  auto* b = w.world.createObject("b")->addComponent<CountingPiece>();
  holder->wear(CharacterBodypart::cloak_Transf, a, 5);
  holder->wear(CharacterBodypart::helm_Transf, b, 6);
  holder->Notify_All_Gear_about_Ability(GearAbilNotice::abil_is_used, nullptr);
  holder->Notify_All_Gear_about_Ability(GearAbilNotice::abil_is_charging, nullptr);
  // Each piece hears both notices once and in the order they were sent, whichever body part it is
  // worn on.
  EXPECT_EQ(a->heard, (std::vector<int>{1, 0}));
  EXPECT_EQ(b->heard, (std::vector<int>{1, 0}));
  holder->_notifyGear_onUseAbil_lock.Lock(LockOwner(holder));
  holder->Notify_All_Gear_about_Ability(GearAbilNotice::abil_got_interrupted, nullptr);
  // Still the two earlier notices: the interruption sent under the lock is dropped.
  EXPECT_EQ(a->heard.size(), 2u);
}

TEST_F(GearPieceTest, UnequippingAPartWithAPieceClearsItAndTellsTheListeners) {
  auto* holder = w.wearer->gameObject().addComponent<HandFedHolder>();
  auto* a = w.world.createObject("a")->addComponent<CountingPiece>();
  holder->wear(CharacterBodypart::cloak_Transf, a, 5);
  std::vector<std::pair<CharacterBodypart, GearPiece*>> told;
  // Records each call, so the test can check how many changes were announced as well as what they
  // said.
  holder->_onGearPieceChanged.add(CurrentGear_Holder::GearPieceChanged::DelegateType::lambda(
      nullptr, [&told](CharacterBodypart bp, GearPiece* p) { told.emplace_back(bp, p); }));
  holder->Unequip_GearPiece(CharacterBodypart::helm_Transf);  // nothing there: nothing happens
  EXPECT_TRUE(told.empty());
  holder->Unequip_GearPiece(CharacterBodypart::cloak_Transf);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, CharacterBodypart::cloak_Transf);
  // Listeners receive null as the piece, which tells them that the body part is now bare.
  EXPECT_EQ(told[0].second, nullptr);
  EXPECT_EQ(holder->what_GearPiece(CharacterBodypart::cloak_Transf), nullptr);
  // An id of 0 means that nothing is worn. It has to be cleared along with the instance, because
  // the ids are what the save file holds.
  EXPECT_EQ(holder->what_GearPiece_id(CharacterBodypart::cloak_Transf), 0u);
}

class PlayerGearFileTest : public DataFolderTest {
 protected:
  PlayerGearFileTest() : DataFolderTest("hw_gear") {}
  // Reads the file without going through a holder, so the tests compare what is really on disk and
  // not what the holder remembers. After a failed read the list stays empty.
  GearIds readFile() {
    GearIds ids;
    auto outcome = engine::serialization::loadSaveFile(
        engine::serialization::dataFolder() / PlayerCurrGear_Holder::save_fileName,
        [&ids](engine::serialization::ObjectReader& r) { ids = GearIds_File::Deserialize(r); });
    EXPECT_EQ(outcome, engine::serialization::LoadOutcome::Loaded);
    return ids;
  }
};

TEST_F(PlayerGearFileTest, TheFirstStartWritesThirteenPartsWithTheStartingShieldAndSword) {
  GearWorld w;
  auto* holder = w.wearer->gameObject().addComponent<PlayerCurrGear_Holder>();
  // Set after the component is added but before the first frame, because the holder equips at its
  // first update and needs the character by then.
  holder->_OWNER_char = w.wearer;
  w.run(3);  // first update equips; the late phase writes
  const GearIds ids = readFile();
  // An empty list from a failed read has to end the test here, before the loop indexes thirteen
  // entries.
  ASSERT_EQ(ids.size(), 13u);
  // The entry at index k belongs to body part k, and bare parts are written too, with id 0. Index
  // 2 is the cloak with the shield, 88, and index 12 the right palm grip with the sword, 89.
  for (int k = 0; k < 13; ++k) {
    EXPECT_EQ(static_cast<int>(ids[size_t(k)].first), k);
    const uint32_t expected = k == 2 ? 88u : k == 12 ? 89u : 0u;
    EXPECT_EQ(ids[size_t(k)].second, expected) << k;
  }
  // The first write has cleared the save request, so an unchanged holder does not ask for another
  // one.
  EXPECT_FALSE(holder->shouldSaveToDisk());
}

// The stored cloak id 41 has to give way to the starting shield 88, while the helm id 40 is on a
// part that no starting piece uses and survives. Both the holder and the rewritten file are
// checked.
TEST_F(PlayerGearFileTest, WornIdsOfTheFileAreEquippedAgainAndTheStartingPiecesReplaceTheirParts) {
  GearIds stored = GearIds_File::freshIds();
  GearIds_File::setId(stored, CharacterBodypart::helm_Transf, 40);
  GearIds_File::setId(stored, CharacterBodypart::cloak_Transf, 41);
  ASSERT_TRUE(engine::serialization::storeSaveFile(
      engine::serialization::dataFolder() / PlayerCurrGear_Holder::save_fileName, GearIds_File::Serialize(stored)));
  GearWorld w;
  auto* holder = w.wearer->gameObject().addComponent<PlayerCurrGear_Holder>();
  holder->_OWNER_char = w.wearer;
  w.run(3);
  EXPECT_EQ(holder->what_GearPiece_id(CharacterBodypart::helm_Transf), 40u);
  EXPECT_EQ(holder->what_GearPiece_id(CharacterBodypart::cloak_Transf), 88u);
  const GearIds ids = readFile();
  ASSERT_EQ(ids.size(), 13u);
  EXPECT_EQ(ids[0].second, 40u);
  EXPECT_EQ(ids[2].second, 88u);
}

// The holder reads the file as the scene wakes and equips at its first update from that read; a
// file replaced in between (as the game's writes replace it) is read again, so the first update
// equips what the file holds then.
TEST_F(PlayerGearFileTest, AFileReplacedBetweenTheWakeAndTheFirstUpdateIsReadAgain) {
  const auto path = engine::serialization::dataFolder() / PlayerCurrGear_Holder::save_fileName;
  GearIds stored = GearIds_File::freshIds();
  GearIds_File::setId(stored, CharacterBodypart::helm_Transf, 40);
  ASSERT_TRUE(engine::serialization::storeSaveFile(path, GearIds_File::Serialize(stored)));
  GearWorld w;
  auto* holder = w.wearer->gameObject().addComponent<PlayerCurrGear_Holder>();  // awake: reads 40
  holder->_OWNER_char = w.wearer;
  GearIds_File::setId(stored, CharacterBodypart::helm_Transf, 50);
  ASSERT_TRUE(engine::serialization::storeSaveFile(path, GearIds_File::Serialize(stored)));
  w.run(3);
  // If the holder equipped from its first read, it would wear 40 here and could also write 40 over
  // the newer 50.
  EXPECT_EQ(holder->what_GearPiece_id(CharacterBodypart::helm_Transf), 50u);
  EXPECT_EQ(readFile()[0].second, 50u);
}

TEST_F(PlayerGearFileTest, TheStartingShieldAndSwordAreMadeFromTheirTemplatesAndWornOnTheirPoints) {
  GearWorld w;
  auto* holder = w.wearer->gameObject().addComponent<PlayerCurrGear_Holder>();
  holder->_OWNER_char = w.wearer;
  // Equipping takes place in the first update and attaching in a later frame, so a single frame
  // would be too few for the parent checks.
  w.run(3);
  // The casts check that each template produced its own class and not just some gear piece.
  auto* shield = dynamic_cast<InauguralShield*>(holder->what_GearPiece(CharacterBodypart::cloak_Transf));
  auto* sword =
      dynamic_cast<InauguralSword_GearPiece*>(holder->what_GearPiece(CharacterBodypart::rightPalmGrip_Transf));
  ASSERT_NE(shield, nullptr);
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(shield->gameObject().parent(), w.point(CharacterBodypart::cloak_Transf));
  EXPECT_EQ(sword->gameObject().parent(), w.point(CharacterBodypart::rightPalmGrip_Transf));
  ASSERT_NE(shield->shieldCopy_LH(), nullptr);
  EXPECT_EQ(shield->shieldCopy_LH()->parent(), w.point(CharacterBodypart::leftPalmShield_Transf));
  EXPECT_NE(shield->dissolveScript(), nullptr);
  // The sword supplies a swoosh transform. A body part with nothing on it gives null, so callers
  // have to check the result.
  EXPECT_NE(holder->weapon_swooshTransf(CharacterBodypart::rightPalmGrip_Transf), nullptr);
  EXPECT_EQ(holder->weapon_swooshTransf(CharacterBodypart::helm_Transf), nullptr);
}

TEST_F(PlayerGearFileTest, AnUnreadableFileGivesEmptyBodyParts) {
  const auto path = engine::serialization::dataFolder() / PlayerCurrGear_Holder::save_fileName;
  // The holder has not run yet, so the folder may not exist. The stream on the next line lives in
  // its own block, which closes it and puts the text on disk before the load.
  std::filesystem::create_directories(path.parent_path());
  { std::ofstream(path) << "not a save file"; }
  GearWorld w;
  auto* holder = w.wearer->gameObject().addComponent<PlayerCurrGear_Holder>();
  const GearIds ids = holder->Load_ids_FromDisk();
  // A file that cannot be parsed gives the same list as a fresh start, with all parts present and
  // bare, so the caller can still index by body part.
  EXPECT_EQ(ids, GearIds_File::freshIds());
}

}  // namespace
}  // namespace hw::test
