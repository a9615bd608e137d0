#include "engine/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/serialization/data_folder.h"
#include "tests/support/file_conditions.h"

// The heap blocks asked for by each thread: this program's operator new counts them, so a test
// can tell what the calling thread takes apart from the store's writer thread (not in sanitizer
// builds, whose heap is the sanitizer's).
#if defined(__SANITIZE_ADDRESS__)
#define HW_COUNTS_NEWS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HW_COUNTS_NEWS 0
#endif
#endif
#ifndef HW_COUNTS_NEWS
#define HW_COUNTS_NEWS 1
#endif
namespace {
constinit thread_local long tNewsOfThisThread = 0;
}  // namespace
#if HW_COUNTS_NEWS
// (glibc's own entry points, as the benchmarks' counter takes them)
extern "C" void* __libc_malloc(std::size_t);
extern "C" void __libc_free(void*);
void* operator new(std::size_t n) {
  ++tNewsOfThisThread;
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
#endif

namespace engine::prefs {
namespace {

namespace fs = std::filesystem;

class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hw-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path file() const { return dir_ / PreferenceStore::kFileName; }
  void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
  std::string read() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<fs::path> asideFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find(".unreadable-") != std::string::npos) out.push_back(e.path());
    return out;
  }

  fs::path dir_;
};

TEST_F(PreferenceStoreTest, ValuesOfEveryKindSurviveANewStoreOnTheSameFolder) {
  {
    PreferenceStore store(dir_);
    EXPECT_EQ(store.loadStatus(), LoadStatus::NoFile);
    store.setInt("_enableVibration", 1);
    store.setInt("negative", -2147483647 - 1);
    store.setFloat("_globalVolume", 0.1f);
    store.setString("name", "Ada \"the\" knight\n");
    store.setInt("gone", 5);
    store.deleteKey("gone");
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.dirty());
  }
  PreferenceStore again(dir_);
  EXPECT_EQ(again.loadStatus(), LoadStatus::Loaded);
  EXPECT_EQ(again.getInt("_enableVibration"), 1);
  EXPECT_EQ(again.getInt("negative"), -2147483647 - 1);
  EXPECT_EQ(again.getFloat("_globalVolume"), 0.1f);  // exact: the float comes back bit for bit
  EXPECT_EQ(again.getString("name"), "Ada \"the\" knight\n");
  EXPECT_FALSE(again.hasKey("gone"));
  // Readable: the float is written in its short form.
  EXPECT_NE(read().find("\"float\": 0.1\n"), std::string::npos) << read();
  EXPECT_NE(read().find("\"format\": \"hearthward-prefs\""), std::string::npos);
}

TEST_F(PreferenceStoreTest, ChangesReachTheDiskAtFlushOrWhenTheStoreIsDestroyed) {
  {
    PreferenceStore store(dir_);
    store.setInt("a", 1);
    EXPECT_TRUE(store.dirty());
    EXPECT_FALSE(fs::exists(file()));  // nothing written before the flush point
    store.flush();
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_FALSE(fs::exists(serialization::tempFileFor(file())));
    store.setInt("b", 2);  // no flush: the destructor writes it
  }
  PreferenceStore again(dir_);
  EXPECT_EQ(again.getInt("b"), 2);
}

TEST_F(PreferenceStoreTest, SettingTheSameValueAgainIsNoChange) {
  PreferenceStore store(dir_);
  store.setFloat("v", 0.5f);
  store.flush();
  store.setFloat("v", 0.5f);
  store.setInt("missing-and-deleted", 0);
  store.deleteKey("missing-and-deleted");
  store.deleteKey("never-there");
  store.flush();
  store.setFloat("v", 0.5f);
  EXPECT_FALSE(store.dirty());
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneKindAndOtherKindsReadAsTheFallback) {
  PreferenceStore store(dir_);
  store.setInt("k", 7);
  EXPECT_EQ(store.getFloat("k", 2.5f), 2.5f);
  EXPECT_EQ(store.getString("k", "x"), "x");
  store.setFloat("k", 3.0f);  // replaces the integer
  EXPECT_EQ(store.getInt("k", -1), -1);
  EXPECT_EQ(store.getFloat("k"), 3.0f);
  EXPECT_EQ(store.getInt("absent", 42), 42);
}

TEST_F(PreferenceStoreTest, ANumberThatIsNotFiniteIsRefused) {
  PreferenceStore store(dir_);
  store.setFloat("v", 0.25f);
  LogCapture log;
  EXPECT_FALSE(store.setFloat("v", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(store.setFloat("v", std::numeric_limits<float>::infinity()));
  EXPECT_EQ(store.getFloat("v"), 0.25f);
  EXPECT_EQ(log.count("not a finite number under \"v\""), 2);
}

// Files that are not preference files of this version: each gives an empty store, one error line
// naming the file, and the bytes kept aside; the next write does not touch the kept file.
TEST_F(PreferenceStoreTest, AnUnusableFileIsKeptAsideAndTheStoreStartsEmpty) {
  const std::string good_entries = R"("entries": {"a": {"int": 1}})";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not json", "{\"format\": \"hearthward-prefs\", \"version\": 1, \"entries\": {"},
      {"binary", std::string("\x00\x01\xff\xfe", 4)},
      {"an array", "[1, 2]"},
      {"another format", R"({"format": "other", "version": 1, )" + good_entries + "}"},
      {"a newer version", R"({"format": "hearthward-prefs", "version": 2, )" + good_entries + "}"},
      {"no entries", R"({"format": "hearthward-prefs", "version": 1})"},
      {"two kinds in one entry",
       R"({"format": "hearthward-prefs", "version": 1, "entries": {"a": {"int": 1, "float": 2}}})"},
      {"an unknown kind", R"({"format": "hearthward-prefs", "version": 1, "entries": {"a": {"bool": true}}})"},
      {"a fraction as int", R"({"format": "hearthward-prefs", "version": 1, "entries": {"a": {"int": 1.5}}})"},
      {"an int beyond 32 bits",
       R"({"format": "hearthward-prefs", "version": 1, "entries": {"a": {"int": 4294967296}}})"},
      {"a float beyond float range",
       R"({"format": "hearthward-prefs", "version": 1, "entries": {"a": {"float": 1e39}}})"},
      {"a float that is null", R"({"format": "hearthward-prefs", "version": 1, "entries": {"a": {"float": null}}})"},
      {"a number as string", R"({"format": "hearthward-prefs", "version": 1, "entries": {"a": {"string": 3}}})"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    for (const auto& p : asideFiles()) fs::remove(p);
    write(text);
    LogCapture log;
    {
      PreferenceStore store(dir_);
      EXPECT_EQ(store.loadStatus(), LoadStatus::SetAside);
      EXPECT_FALSE(store.hasKey("a"));
      EXPECT_EQ(log.count(LogLevel::Error), 1);
      EXPECT_TRUE(log.contains(file().string()));
      store.setInt("b", 2);
    }
    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), text);
    PreferenceStore after(dir_);
    EXPECT_EQ(after.loadStatus(), LoadStatus::Loaded);
    EXPECT_EQ(after.getInt("b"), 2);
  }
}

TEST_F(PreferenceStoreTest, CommentsAndAnyEntryOrderAreAccepted) {
  write(R"({
    // written by hand
    "entries": {"_globalVolume": {"float": 0.5}, "_enableVibration": {"int": 0}},
    "version": 1,
    "format": "hearthward-prefs"
  })");
  PreferenceStore store(dir_);
  EXPECT_EQ(store.loadStatus(), LoadStatus::Loaded);
  EXPECT_EQ(store.getFloat("_globalVolume"), 0.5f);
  EXPECT_EQ(store.getInt("_enableVibration", 1), 0);
}

TEST_F(PreferenceStoreTest, AFileThatCannotBeReadIsKeptAside) {
  fs::create_directory(file());  // reading a folder fails
  LogCapture log;
  PreferenceStore store(dir_);
  EXPECT_EQ(store.loadStatus(), LoadStatus::SetAside);
  EXPECT_EQ(asideFiles().size(), 1u);
  EXPECT_TRUE(log.contains("cannot be read"));
}

TEST_F(PreferenceStoreTest, AnEmptyFileIsAnEmptyStore) {
  write("");
  LogCapture log;
  PreferenceStore store(dir_);
  EXPECT_EQ(store.loadStatus(), LoadStatus::Empty);
  EXPECT_TRUE(asideFiles().empty());
}

TEST_F(PreferenceStoreTest, AFolderThatCannotBeCreatedKeepsTheStoreInMemoryAndFlushFails) {
  fs::path blocker = dir_ / "blocker";
  std::ofstream(blocker) << "a file where the folder should be";
  LogCapture log;
  PreferenceStore store(blocker / "sub");
  store.setInt("a", 1);
  EXPECT_FALSE(store.flush());
  EXPECT_EQ(store.getInt("a"), 1);
  EXPECT_TRUE(store.dirty());
  const size_t lines = log.lines().size();
  EXPECT_FALSE(store.flush());  // the same state is not tried (and logged) again every frame
  EXPECT_EQ(log.lines().size(), lines);
  fs::remove(blocker);
  store.setInt("a", 2);  // a new change tries again
  EXPECT_TRUE(store.flush());
}

TEST_F(PreferenceStoreTest, BackgroundFlushesWriteTheLatestStateAndFlushWaitsForThem) {
  {
    PreferenceStore store(dir_);
    for (int i = 1; i <= 20; ++i) {
      store.setInt("count", i);
      store.flushInBackground();  // several may be waiting; the newest wins
    }
    store.setString("last", "written by the destructor after the background writes");
    store.flushInBackground();
    EXPECT_TRUE(store.flush());  // waits for the writer, then finds nothing left
    EXPECT_FALSE(store.dirty());
    EXPECT_FALSE(fs::exists(serialization::tempFileFor(file())));
    store.setInt("count", 21);
    store.flushInBackground();  // the destructor finishes it
  }
  PreferenceStore again(dir_);
  EXPECT_EQ(again.getInt("count"), 21);
  EXPECT_EQ(again.getString("last"), "written by the destructor after the background writes");
}

// Background writes hand the entries over in turns (the writer and the hand-over trade their maps,
// each keeping its entries between writes): whatever keys came, went or changed kind between two
// hand-overs, each write is the file a single flush of the same state writes.
TEST_F(PreferenceStoreTest, EachBackgroundWriteIsTheWholeStateWhateverKeysCameAndWentBetween) {
  const std::string longText = "a text well past the room kept for the texts of new keys, twice over";
  const std::vector<std::function<void(PreferenceStore&)>> steps = {
      [&](PreferenceStore& s) {
        s.setInt("a", 1);
        s.setString("long", longText);
        s.setFloat("f", 0.5f);
      },
      [&](PreferenceStore& s) {
        s.deleteKey("a");
        s.setString("b", "x");
        s.setString("long", longText + longText);
      },
      [&](PreferenceStore& s) {
        s.setString("a", "back, as a text");
        s.setInt("b", 2);
        s.setString("long", "short");
      },
      [&](PreferenceStore& s) {
        s.deleteKey("a");
        s.deleteKey("f");
        for (int i = 0; i < 20; ++i)  // more new keys than are kept aside
          s.setString("key number " + std::to_string(i) + " of a long run of new keys", std::to_string(i) + longText);
      },
      [&](PreferenceStore& s) {
        for (int i = 0; i < 20; i += 2) s.deleteKey("key number " + std::to_string(i) + " of a long run of new keys");
        s.setFloat("f", -3.25f);
      },
      [&](PreferenceStore&) {},
  };
  PreferenceStore store(dir_);
  const fs::path referenceDir = dir_ / "reference";
  fs::create_directories(referenceDir);
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i](store);
    store.flushInBackground();
    ASSERT_TRUE(store.flush());  // waits for the writer
    std::string expected;
    {
      fs::remove(referenceDir / PreferenceStore::kFileName);
      PreferenceStore reference(referenceDir);
      for (size_t k = 0; k <= i; ++k) steps[k](reference);
      ASSERT_TRUE(reference.flush());
      std::ifstream in(referenceDir / PreferenceStore::kFileName, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      expected = text.str();
    }
    EXPECT_EQ(read(), expected) << "after step " << i;
  }
}

// A fresh data folder's first keys are set as a scene begins: a new key (of up to
// kSpareTextRoom characters, with a short text) takes an entry kept aside, a text replaced by one
// of its size keeps its storage, and the hand-over to the background write copies into entries it
// keeps: the calling thread asks the heap for nothing.
TEST_F(PreferenceStoreTest, ANewKeySetInPlayAndItsBackgroundWriteTakeNoHeapOnTheCallingThread) {
  if (!HW_COUNTS_NEWS) GTEST_SKIP() << "the sanitizer's heap is not counted";
  {
    PreferenceStore first(dir_);
    first.setString("HwrdUpdates_previousGameVersion", "a version text of some length");
    first.setString("the store's other long text", std::string(40, 'x'));
    ASSERT_TRUE(first.flush());
  }
  PreferenceStore store(dir_);
  ASSERT_EQ(store.loadStatus(), LoadStatus::Loaded);
  const std::string filled(40, 'z');
  const long before = tNewsOfThisThread;
  store.setString("NewGameVersion_welcomePanel", "2");
  store.setString("the store's other long text", filled);
  store.setInt("a key set and deleted at once", 7);
  store.deleteKey("a key set and deleted at once");
  store.setFloat("a float key of a fresh folder", 0.25f);
  store.flushInBackground();
  store.setString("NewGameVersion_welcomePanel", "3");
  store.flushInBackground();  // (the writer may still hold the first: the hand-over has the other map)
  const long taken = tNewsOfThisThread - before;
  EXPECT_EQ(taken, 0);
  ASSERT_TRUE(store.flush());
  PreferenceStore again(dir_);
  EXPECT_EQ(again.getString("NewGameVersion_welcomePanel"), "3");
  EXPECT_EQ(again.getString("the store's other long text"), filled);
  EXPECT_EQ(again.getFloat("a float key of a fresh folder"), 0.25f);
  EXPECT_EQ(again.getString("HwrdUpdates_previousGameVersion"), "a version text of some length");
  EXPECT_FALSE(again.hasKey("a key set and deleted at once"));
}

TEST_F(PreferenceStoreTest, AFailedBackgroundFlushIsLoggedOnceUntilTheNextChange) {
  fs::path blocker = dir_ / "blocker";
  std::ofstream(blocker) << "a file where the folder should be";
  LogCapture log;
  PreferenceStore store(blocker / "sub");
  store.setInt("a", 1);
  store.flushInBackground();
  EXPECT_FALSE(store.flush());  // waits for the failed write; the same state is not tried again
  const size_t lines = log.lines().size();
  EXPECT_GE(lines, 1u);
  for (int frame = 0; frame < 5; ++frame) store.flushInBackground();
  EXPECT_FALSE(store.flush());
  EXPECT_EQ(log.lines().size(), lines);
  fs::remove(blocker);
  store.setInt("a", 2);
  store.flushInBackground();
  EXPECT_TRUE(store.flush());
  EXPECT_FALSE(store.dirty());
}

TEST_F(PreferenceStoreTest, AnUnreadableFileThatCannotBeMovedAsideIsNeverOverwritten) {
  fs::create_directory(file());                                          // not a preference file
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);  // nor renamed
  LogCapture log;
  {
    hw::test::PermissionBitsApply asUser;  // also when the tests run as root
    PreferenceStore store(dir_);
    EXPECT_EQ(store.loadStatus(), LoadStatus::Unreadable);
    store.setInt("a", 1);
    EXPECT_FALSE(store.flush());
  }
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_TRUE(asideFiles().empty());
}

// A file that cannot be opened now (the process is out of descriptors, or may not read it) was
// moved aside and the store started empty: the tutorial flag and the news key were lost, and the
// previous game version became the current one, which skips the old saves' migration.
TEST_F(PreferenceStoreTest, AFileThatCannotBeOpenedNowKeepsItsPlaceAndItsValuesAndIsReadLater) {
  const std::string saved =
      "{\"format\": \"hearthward-prefs\", \"version\": 1, \"entries\": {"
      "\"basicTutorial_completed\": {\"int\": 1}, \"lastSeenNews\": {\"string\": \"n-12\"}, "
      "\"prevGameVersion\": {\"string\": \"1.0.4\"}}}";
  enum class Cause { OutOfDescriptors, NoPermission };
  for (Cause cause : {Cause::OutOfDescriptors, Cause::NoPermission}) {
    SCOPED_TRACE(cause == Cause::OutOfDescriptors ? "out of descriptors" : "no permission");
    if (cause == Cause::OutOfDescriptors && !hw::test::kDescriptorsCanBeUsedUp) continue;
    write(saved);
    LogCapture log;
    std::unique_ptr<hw::test::FileDescriptorsUsedUp> usedUp;
    std::unique_ptr<hw::test::PermissionBitsApply> asUser;
    if (cause == Cause::OutOfDescriptors) {
      usedUp = std::make_unique<hw::test::FileDescriptorsUsedUp>();
    } else {
      fs::permissions(file(), fs::perms::none);
      asUser = std::make_unique<hw::test::PermissionBitsApply>();
    }
    {
      PreferenceStore store(dir_);
      EXPECT_EQ(store.loadStatus(), LoadStatus::Unavailable);
      EXPECT_EQ(store.getString("prevGameVersion", "none"), "none");
      store.setString("prevGameVersion", "1.4.40");  // what the version keeper does with no value
      EXPECT_FALSE(store.flush());
      for (int i = 0; i < 2 * PreferenceStore::kRetryFlushes; ++i) store.flushInBackground();
      EXPECT_EQ(store.loadStatus(), LoadStatus::Unavailable);
      // The condition passes; the next retry reads the file.
      usedUp.reset();
      asUser.reset();
      fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
      for (int i = 0; i < PreferenceStore::kRetryFlushes; ++i) store.flushInBackground();
      EXPECT_EQ(store.loadStatus(), LoadStatus::Loaded);
      EXPECT_EQ(store.getInt("basicTutorial_completed"), 1);
      EXPECT_EQ(store.getString("lastSeenNews"), "n-12");
      EXPECT_EQ(store.getString("prevGameVersion"), "1.0.4");
      EXPECT_TRUE(log.contains("changes made while it could not be read are dropped"));
      EXPECT_TRUE(store.flush());
    }
    EXPECT_EQ(read(), saved) << "the file was written over";
    EXPECT_TRUE(asideFiles().empty());
    PreferenceStore again(dir_);
    EXPECT_EQ(again.getString("prevGameVersion"), "1.0.4");
  }
}

TEST_F(PreferenceStoreTest, AStoreDestroyedWhileItsFileCannotBeOpenedLeavesTheFile) {
  if (!hw::test::kDescriptorsCanBeUsedUp) GTEST_SKIP() << hw::test::kNoDescriptorsUnderSanitizers;
  const std::string saved = "{\"format\": \"hearthward-prefs\", \"version\": 1, \"entries\": {\"a\": {\"int\": 7}}}";
  write(saved);
  LogCapture log;
  {
    hw::test::FileDescriptorsUsedUp usedUp;
    PreferenceStore store(dir_);
    store.setInt("a", 1);
    store.flushInBackground();
  }
  EXPECT_EQ(read(), saved);
  EXPECT_TRUE(asideFiles().empty());
}

TEST(DataFolderOverride, TakesPrecedenceOverTheEnvironmentUntilCleared) {
  const char* saved = getenv("HW_DATA_DIR");
  std::string keep = saved ? saved : "";
  setenv("HW_DATA_DIR", "/tmp/from-env", 1);
  serialization::setDataFolderOverride("/tmp/from-command-line");
  EXPECT_EQ(serialization::dataFolder(), fs::path("/tmp/from-command-line"));
  serialization::setDataFolderOverride({});
  EXPECT_EQ(serialization::dataFolder(), fs::path("/tmp/from-env"));
  if (saved)
    setenv("HW_DATA_DIR", keep.c_str(), 1);
  else
    unsetenv("HW_DATA_DIR");
}

}  // namespace
}  // namespace engine::prefs
