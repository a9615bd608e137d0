// The saved records as the store sees them: what it refuses to write, what it refuses to read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/log.h"
#include "engine/serialization/save_file.h"
#include "game/progression/CraftItem_records.h"
#include "game/progression/GearIds_File.h"
#include "game/progression/PlayerAbil_Savable.h"
#include "game/progression/PlayerPerks_Savable.h"
#include "game/scenes/SceneDifficulty.h"
#include "saved_record_samples.h"
#include "tests/support/file_conditions.h"
#include "tests/support/nrbf_samples.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
namespace es = engine::serialization;

class SavedRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::freshTestFolder("hw_records"); }
  void TearDown() override { fs::remove_all(dir_); }
  static std::vector<uint8_t> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

using test::nineUnlockedAbilities;

// Regression: one corrupted byte in the set's member name "Elements" loaded the file with its
// unlocked abilities missing, and the next save made that permanent.
TEST_F(SavedRecordsTest, AnAbilitiesFileWhoseSetLostItsElementsIsKeptAsideNotHalfRead) {
  // One letter changes and the length stays the same, so the rest of the file is still well formed
  // and the reader can notice the damage only by missing the member it looks for.
  const std::vector<uint8_t> bytes = test::patched(nineUnlockedAbilities().Serialize(), "Elements", "Elemdnts");
  const fs::path file = dir_ / "pablsvb.dat";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  engine::LogCapture log;
  std::optional<PlayerAbil_Savable> loaded;
  EXPECT_EQ(es::loadSaveFile(file, [&](es::ObjectReader& r) { loaded = PlayerAbil_Savable::Deserialize(r); }),
            es::LoadOutcome::Unreadable);
  // The log names the member that was expected, not the "Elemdnts" found in its place.
  EXPECT_TRUE(log.contains("Elements"));
  int kept = 0;
  // Counts a file only if the prefix matches and its bytes equal the damaged input, so a result of
  // 1 shows that the file was moved aside unaltered.
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().rfind("pablsvb.dat.unreadable-", 0) == 0) kept += read(e.path()) == bytes;
  EXPECT_EQ(kept, 1) << "the player's bytes are kept aside";
}

// Regression: records with a repeated dictionary key or a text that is not UTF-8 were written
// with success reported, and the next load reset them.
TEST_F(SavedRecordsTest, ARecordThatWouldNotReadBackIsNotStoredAndTheOldFileStays) {
  struct Case {
    const char* what;
    // Called with false it gives a sound record, and with true the same record with one defect, so
    // a refusal can come only from that defect.
    std::function<std::vector<uint8_t>(bool broken)> write;
    es::Binder bind;
  };
  const Case cases[] = {
      {"abilities: an upgrade level stored twice",
       [](bool broken) {
         PlayerAbil_Savable s = nineUnlockedAbilities();
         // Appends to the list directly because addAbilProgress refuses a key that is already
         // there. The case relies on the sample holding "Rapid Punch".
         if (broken) s._abilProgress_data.emplace_back("Rapid Punch", AbilProgress_Data(0));
         return s.Serialize();
       },
       [](es::ObjectReader& r) { PlayerAbil_Savable::Deserialize(r); }},
      {"abilities: a name that is not UTF-8",
       [](bool broken) {
         PlayerAbil_Savable s = nineUnlockedAbilities();
         // The byte \xc3 announces a two-byte sequence, but the text ends before the second byte.
         if (broken) s._unlockedAbil_inGameNames.emplace_back("Apathy\xc3");
         return s.Serialize();
       },
       [](es::ObjectReader& r) { PlayerAbil_Savable::Deserialize(r); }},
      {"perks: a slot that is not UTF-8",
       [](bool broken) {
         PlayerPerks_Savable s;
         s._equipped[1] = broken ? "\xed\xa0\x80" : "Iron Skin";  // a lone surrogate
         return s.Serialize();
       },
       [](es::ObjectReader& r) { PlayerPerks_Savable::Deserialize(r); }},
      {"craft items: a table quantity stored twice",
       [](bool broken) {
         CraftItem_records s;
         s.setTableQuantity(9, 2);
         // Leaves item 9 in the list twice, with quantities 2 and 5; setTableQuantity would have
         // replaced the 2.
         if (broken) s._itemID_onTable_toQuickCount.emplace_back(9, 5);
         return s.Serialize();
       },
       [](es::ObjectReader& r) { CraftItem_records::Deserialize(r); }},
      {"gear: a body part stored twice",
       [](bool broken) {
         GearIds ids = GearIds_File::freshIds();
         // The fresh ids already hold a cloak_Transf entry, so one more is a duplicate whatever
         // its value.
         if (broken) ids.emplace_back(CharacterBodypart::cloak_Transf, 88u);
         return GearIds_File::Serialize(ids);
       },
       [](es::ObjectReader& r) { GearIds_File::Deserialize(r); }},
      {"scene difficulty: a scene stored twice",
       [](bool broken) {
         std::vector<std::pair<std::string, int32_t>> map = {{"Immured Vault", 1}, {"Mushroom Grove", 0}};
         if (broken) map.emplace_back("Immured Vault", 3);
         return SceneDifficulty::Serialize(map);
       },
       [](es::ObjectReader& r) { SceneDifficulty::Deserialize(r); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one file name. Each first stores its own good bytes over those of the case
    // before, so the last comparison is with this case's record.
    es::SaveFile file(dir_ / "record.dat");
    const auto good = c.write(false);
    ASSERT_TRUE(file.store(good, c.bind));
    // Starts after the good store, so the message looked for below can come only from the refused
    // one.
    engine::LogCapture log;
    // The binder passed here is what lets the store try the bytes before they replace the file.
    // Without that trial the defect would surface only at the next load, with the good record
    // already gone.
    EXPECT_FALSE(file.store(c.write(true), c.bind));
    EXPECT_TRUE(log.contains("would not read back"));
    // A false result alone would not show that the old file survived, so its bytes are compared as
    // well.
    EXPECT_EQ(read(file.path()), good);
  }
}

// The add methods return false for a key already present, while the set methods overwrite its
// value. Together they keep keys unique, which the readers insist on.
TEST_F(SavedRecordsTest, TheRecordsAddAKeyOnceAndSetItInPlace) {
  PlayerAbil_Savable abilities;
  EXPECT_TRUE(abilities.addAbilProgress("Apathy", AbilProgress_Data(0)));
  EXPECT_FALSE(abilities.addAbilProgress("Apathy", AbilProgress_Data(3)));
  // Setting a missing key appends it. The next call then changes "Apathy" from 0 to 2 where it
  // stands, so it stays ahead of "Calming Star" in the expected list.
  abilities.setAbilProgress("Calming Star", AbilProgress_Data(1));
  abilities.setAbilProgress("Apathy", AbilProgress_Data(2));
  EXPECT_EQ(abilities._abilProgress_data,
            (std::vector<std::pair<std::string, AbilProgress_Data>>{{"Apathy", AbilProgress_Data(2)},
                                                                    {"Calming Star", AbilProgress_Data(1)}}));

  CraftItem_records craft;
  EXPECT_TRUE(craft.addTableQuantity(12, 1));
  EXPECT_FALSE(craft.addTableQuantity(12, 4));
  // Still a single pair: the quantity goes from 1 to 6, and the refused 4 leaves no second entry.
  craft.setTableQuantity(12, 6);
  EXPECT_EQ(craft._itemID_onTable_toQuickCount, (std::vector<std::pair<int32_t, int32_t>>{{12, 6}}));

  GearIds gear = GearIds_File::freshIds();
  EXPECT_FALSE(GearIds_File::addId(gear, CharacterBodypart::cloak_Transf, 88u));
  GearIds_File::setId(gear, CharacterBodypart::cloak_Transf, 88u);
  // An unchanged size shows that setId replaced the existing id and did not append another.
  EXPECT_EQ(gear.size(), static_cast<size_t>(kNumCharacterBodyparts));
  EXPECT_EQ(*findEntry(gear, CharacterBodypart::cloak_Transf), 88u);
}

}  // namespace
}  // namespace hw
