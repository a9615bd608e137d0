// Our save files against an independent implementation: Mono's BinaryFormatter reads every file we
// write, and we read every file it writes, value by value, for every record and its tutorial copy,
// fresh and populated. Without mono the test fails: CI installs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/serialization/save_file.h"
#include "game/progression/PlayerGameplay_Savable.h"
#include "game/progression/PlayerPerks_Savable.h"
#include "game/scenes/SceneDifficulty.h"
#include "interop/interop_records.h"
#include "interop/mono_twin.h"
#include "saved_record_samples.h"
#include "tests/support/nrbf_samples.h"

namespace hw::interop {
namespace {

namespace fs = std::filesystem;

// Builds the C# twin once for the whole suite, in a folder named after the process id so that
// parallel runs do not share it. The tests then exchange files with the twin through that folder.
class MonoInterop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("hw_mono_interop_" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    fs::create_directories(*dir_);
    buildError_ = new std::string(buildMonoTwin(*dir_, HW_SOURCE_ROOT));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete buildError_;
  }
  // A fatal failure in SetUp keeps the test body from running, so a failed build is reported with
  // its text in place of confusing follow-on errors.
  void SetUp() override { ASSERT_EQ(*buildError_, "") << "the C# twin of the save files could not be built"; }

  static std::vector<uint8_t> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void write(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }

  // Static because the suite set-up and tear-down run without a fixture object. Both are owned
  // here and deleted in TearDownTestSuite.
  static fs::path* dir_;
  static std::string* buildError_;
};
fs::path* MonoInterop::dir_ = nullptr;
std::string* MonoInterop::buildError_ = nullptr;

TEST_F(MonoInterop, WeReadEveryFileMonoWrites) {
  CommandResult r = runMonoTwin(*dir_, "write '" + dir_->string() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (const Entry& e : entries()) {
    for (bool populated : {false, true}) {
      // The prefixes must match the names the twin gives its files.
      fs::path p = *dir_ / ((populated ? "populated_" : "fresh_") + e.file);
      ASSERT_TRUE(fs::exists(p)) << p;
      EXPECT_EQ(e.check(read(p), populated), "") << p.filename();
    }
  }
}

TEST_F(MonoInterop, MonoReadsEveryFileWeWrite) {
  for (const Entry& e : entries()) {
    // The cpp_ prefix keeps our files apart from the fresh_ and populated_ ones that the twin puts
    // in the same folder.
    write(*dir_ / ("cpp_fresh_" + e.file), e.write(false));
    write(*dir_ / ("cpp_populated_" + e.file), e.write(true));
  }
  CommandResult r = runMonoTwin(*dir_, "check '" + dir_->string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The exit code alone would also accept a run that checked no files; the count in the output
  // rules that out.
  EXPECT_NE(r.output.find("OK 22"), std::string::npos) << r.output;
}

TEST_F(MonoInterop, OurFilesReadBackByUsAsWritten) {
  // A round trip that does not run the twin: a failure here points at our own writing, reading or
  // samples, not at a difference from Mono.
  for (const Entry& e : entries())
    for (bool populated : {false, true}) EXPECT_EQ(e.check(e.write(populated), populated), "") << e.file;
}

// Files the reference reader refuses too, and the ones where we are stricter: each is refused by
// our reader, so that the holder keeps it aside instead of half-reading it.
TEST_F(MonoInterop, WeRefuseWhatTheReferenceReaderRefusesAndAFewFilesMore) {
  namespace es = engine::serialization;
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    es::Binder ours;
    // False marks a file that Mono reads although our reader refuses it.
    bool referenceRefuses;
  };
  const es::Binder readAbilities = [](es::ObjectReader& r) { PlayerAbil_Savable::Deserialize(r); };
  const es::Binder readGold = [](es::ObjectReader& r) { PlayerGameplay_Savable::Deserialize(r); };
  const es::Binder readDifficulties = [](es::ObjectReader& r) { SceneDifficulty::Deserialize(r); };
  PlayerGameplay_Savable gold;
  gold._gold = 40;
  std::vector<uint8_t> otherVersion = gold.Serialize();
  otherVersion[13] = 1;  // the header's minor format version
  PlayerPerks_Savable perks;
  // The three bytes encode U+D800, and UTF-8 excludes the range D800 to DFFF. The space after \x80
  // also ends the hex escape, which would otherwise take in any hex digits that followed.
  perks._equipped[0] = "Iron \xed\xa0\x80 Skin";  // a lone surrogate
  // The patched names keep their length, as "Elements" and "Elemdnts" both have eight characters,
  // so the length prefixes still hold and only the name is wrong.
  const std::vector<Case> cases = {
      {"elements_renamed.dat", test::patched(test::nineUnlockedAbilities().Serialize(), "Elements", "Elemdnts"),
       readAbilities, true},
      {"repeated_key.dat", SceneDifficulty::Serialize({{"Immured Vault", 1}, {"Immured Vault", 3}}), readDifficulties,
       true},
      {"member_renamed.dat", test::patched(gold.Serialize(), "_gold", "_golf"), readGold, false},
      {"other_format_version.dat", otherVersion, readGold, false},
      {"not_utf8.dat", perks.Serialize(), [](es::ObjectReader& r) { PlayerPerks_Savable::Deserialize(r); }, true},
      {"pairs_beside_zero_hash.dat", test::pairsBesideAnEmptyHash(), readDifficulties, false},
  };
  // One run of the twin judges all the files; the quotes keep each path a single argument.
  std::string args = "readable";
  for (const Case& c : cases) {
    write(*dir_ / c.file, c.bytes);
    args += " '" + (*dir_ / c.file).string() + "'";
    EXPECT_NE(es::bindBytes(c.bytes, c.ours), "") << c.file << " is refused by our reader";
  }
  CommandResult r = runMonoTwin(*dir_, args);
  // A refused file is a result here, not an error, so the twin must still exit with 0.
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (const Case& c : cases) {
    // Both words are looked for because a file the twin skipped would otherwise count as not
    // refused, and would pass in the cases where referenceRefuses is false.
    const bool refused = r.output.find(std::string("REFUSED ") + c.file) != std::string::npos;
    const bool read = r.output.find(std::string("READ ") + c.file) != std::string::npos;
    EXPECT_TRUE(refused || read) << r.output;
    EXPECT_EQ(refused, c.referenceRefuses) << c.file << "\n" << r.output;
  }
}

}  // namespace
}  // namespace hw::interop
