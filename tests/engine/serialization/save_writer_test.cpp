/*
 * Checks that saves queued on a background writer reach the disk whole, in order and without
 * blocking the caller, through slow writes, failed writes, a killed process and records that would
 * not read back. Bytes or snapshots go in through SaveFile::store, which uses the installed
 * writer, or straight through submit; a write function supplied by the test can then delay the
 * write or make it fail. Drain is the meeting point: files and shared vectors are inspected after
 * it. Objects that a write function captures are declared before the writer, so that they outlive
 * its last write.
 */
#include "engine/serialization/save_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codec_sample.h"
#include "engine/core/log.h"
#include "engine/serialization/data_folder.h"
#include "engine/serialization/record_snapshot.h"
#include "engine/serialization/save_file.h"
#include "tests/support/file_conditions.h"

namespace engine::serialization {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }
// A file that is missing or cannot be opened gives an empty string, so a comparison with expected
// text fails instead of throwing.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
bool realWrite(const fs::path& file, std::span<const uint8_t> bytes) { return storeSaveFile(file, bytes); }

/// A write that waits until the test opens the gate, then writes for real.
struct Gate {
  std::promise<void> open;
  // Has to stay below `open`, since members are initialised in the order they are declared and
  // this one takes its future from that promise. A shared future can be waited on by many writes,
  // and once the gate is open each wait returns at once.
  std::shared_future<void> opened = open.get_future().share();
  // Raised before the wait, so a test that sees it leave 0 knows a write has begun and is being
  // held. It is atomic because the test reads it from another thread.
  std::atomic<int> entered{0};
  // The returned function keeps a pointer to this gate, so the gate must outlive the writer that
  // uses it.
  SaveWriter::WriteFn fn() {
    return [this](const fs::path& file, std::span<const uint8_t> bytes) {
      ++entered;
      opened.wait();
      return realWrite(file, bytes);
    };
  }
  /// Holds only the write of `held`; every other file is written at once.
  SaveWriter::WriteFn fnHolding(fs::path held) {
    return [this, held = std::move(held)](const fs::path& file, std::span<const uint8_t> bytes) {
      if (file == held) {
        ++entered;
        opened.wait();
      }
      return realWrite(file, bytes);
    };
  }
};

/// Installs a writer for the test and clears it again.
struct Installed {
  // Keeps no ownership. Declared after the writer, it is destroyed first, so the global pointer is
  // cleared before the writer goes away.
  explicit Installed(SaveWriter& w) { setSaveWriter(&w); }
  ~Installed() { setSaveWriter(nullptr); }
};

class SaveWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = hw::test::freshTestFolder("hw_save_writer"); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Handed to store along with the bytes, to say what a later load would expect to read from them.
const Binder kBindSample = [](ObjectReader& r) { testing::readSample(r); };

TEST_F(SaveWriterTest, AStoreReturnsWhileTheDiskIsStillBusyAndTheFileAppearsWholeAfterwards) {
  const fs::path file = dir_ / "pgsinf.dat";
  ASSERT_TRUE(storeSaveFile(file, bytesOf("old")));
  Gate gate;
  SaveWriter writer(gate.fn());
  Installed installed(writer);
  testing::Sample sample;
  sample.count = 42;
  SaveFile save(file);
  // The worker is held inside the write: a store that waited for the disk would never return.
  EXPECT_TRUE(save.store(testing::writeSample(sample), kBindSample));
  EXPECT_EQ(contents(file), "old") << "nothing is written on the calling thread";
  // The write being held still counts as pending, although the worker has already begun it.
  EXPECT_EQ(writer.pending(), 1u);
  // Must come before the drain, which would otherwise wait for a write that waits for the gate.
  gate.open.set_value();
  writer.drain();
  EXPECT_EQ(writer.pending(), 0u);
  testing::Sample read;
  EXPECT_EQ(loadSaveFile(file, [&](ObjectReader& r) { read = testing::readSample(r); }), LoadOutcome::Loaded);
  EXPECT_EQ(read, sample);
  EXPECT_FALSE(fs::exists(tempFileFor(file)));
}

TEST_F(SaveWriterTest, WritesOfOneFileLandInOrderAndTheLastOneWins) {
  const fs::path a = dir_ / "a.dat", b = dir_ / "b.dat";
  // The write function runs on the writer's thread and appends to `landed` under this lock. The
  // test reads the vector without it, but only after the drain.
  std::mutex lock;
  std::vector<std::pair<std::string, std::string>> landed;  // file name, content
  for (bool holdTheFirst : {false, true}) {
    SCOPED_TRACE(holdTheFirst ? "writes queued behind a slow one" : "writes as they come");
    landed.clear();
    Gate gate;
    // A promise can be set only once, so each round opens the gate in one place: here, or after
    // the submits.
    if (!holdTheFirst) gate.open.set_value();
    SaveWriter writer([&](const fs::path& file, std::span<const uint8_t> bytes) {
      // Holds only the writes of a.dat, so that newer versions of it are submitted while an older
      // one is still in progress.
      if (file == a) gate.opened.wait();
      std::lock_guard<std::mutex> guard(lock);
      landed.emplace_back(file.filename().string(), std::string(bytes.begin(), bytes.end()));
      return realWrite(file, bytes);
    });
    for (int i = 1; i <= 10; ++i) {
      writer.submit(a, bytesOf(std::to_string(i)));
      writer.submit(b, bytesOf("b" + std::to_string(i)));
    }
    if (holdTheFirst) gate.open.set_value();
    writer.drain();
    EXPECT_EQ(contents(a), "10");
    EXPECT_EQ(contents(b), "b10");
    int last = 0;
    for (const auto& [name, text] : landed) {
      if (name != "a.dat") continue;
      // Versions may be skipped, since a newer one can replace one still waiting: 1 then 10
      // passes, 10 then 9 does not. The check after the loop makes sure that the final version is
      // 10.
      EXPECT_GT(std::stoi(text), last) << "an older write landed after a newer one";
      last = std::stoi(text);
    }
    EXPECT_EQ(last, 10);
  }
}

TEST_F(SaveWriterTest, DestroyingTheWriterWaitsForEveryPendingWrite) {
  std::vector<fs::path> files = {dir_ / "pgsinf.dat", dir_ / "sscnes.dat", dir_ / "csdif.dat"};
  {
    // With 50 ms for each write, the submits are over long before the files are written. Only a
    // destructor that waits for the queue leaves all three in place at the closing brace.
    SaveWriter writer([](const fs::path& file, std::span<const uint8_t> bytes) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a slow device
      return realWrite(file, bytes);
    });
    for (const fs::path& f : files) writer.submit(f, bytesOf(f.filename().string()));
  }  // the game's exit
  for (const fs::path& f : files) EXPECT_EQ(contents(f), f.filename().string());
}

TEST_F(SaveWriterTest, ALoadWaitsForTheWriteOfItsFile) {
  const fs::path file = dir_ / "sscnes.dat";
  Gate gate;
  SaveWriter writer(gate.fn());
  Installed installed(writer);
  testing::Sample sample;
  sample.name = "Mushroom Grove";
  SaveFile save(file);
  ASSERT_TRUE(save.store(testing::writeSample(sample), kBindSample));
  // The load blocks the test's own thread, so another thread has to open the gate. It first waits
  // for the write to begin, then gives the load 20 ms to start waiting on it.
  std::thread opener([&] {
    while (gate.entered == 0) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.open.set_value();
  });
  testing::Sample read;
  EXPECT_EQ(save.load([&](ObjectReader& r) { read = testing::readSample(r); }), LoadOutcome::Loaded);
  opener.join();
  EXPECT_EQ(read, sample) << "the load read the file from before the store";
}

TEST_F(SaveWriterTest, AFailedWriteKeepsTheOldFileAndIsTriedAgainUntilItLands) {
  const fs::path file = dir_ / "citms.dat";
  ASSERT_TRUE(storeSaveFile(file, bytesOf("old")));
  // The entry inside makes this a folder that is not empty, so a plain remove cannot clear it out
  // of the way either.
  fs::create_directories(tempFileFor(file) / "blocker");  // the temporary file cannot be created
  LogCapture capture;
  SaveWriter writer;
  writer.submit(file, bytesOf("new"));
  // Returns although the write failed: a drain makes an attempt but does not wait until one
  // succeeds.
  writer.drain();
  EXPECT_EQ(contents(file), "old");
  EXPECT_EQ(writer.pending(), 1u) << "the failed write waits for its retry";
  EXPECT_TRUE(capture.contains("tried again"));
  fs::remove_all(tempFileFor(file));
  writer.drain();  // tries it at once
  EXPECT_EQ(writer.pending(), 0u);
  EXPECT_EQ(contents(file), "new");
  EXPECT_TRUE(capture.contains("written at last"));
}

TEST_F(SaveWriterTest, AFailedWriteReplacedByANewerOneLandsTheNewerBytesOnly) {
  const fs::path file = dir_ / "pablsvb.dat";
  // Atomic because the worker reads it while the test thread changes it.
  std::atomic<bool> failing{true};
  std::vector<std::string> landed;
  SaveWriter writer([&](const fs::path& f, std::span<const uint8_t> bytes) {
    if (failing) return false;
    landed.emplace_back(bytes.begin(), bytes.end());
    return realWrite(f, bytes);
  });
  LogCapture capture;
  writer.submit(file, bytesOf("first"));
  writer.drain();
  failing = false;
  writer.submit(file, bytesOf("second"));
  writer.drain();
  // The first bytes must not land even though writes succeed again by now: the newer submit takes
  // the place of the one waiting for its retry.
  EXPECT_EQ(landed, std::vector<std::string>{"second"});
  EXPECT_EQ(contents(file), "second");
}

TEST_F(SaveWriterTest, AWriteThatStillFailsAtTheExitIsReportedAsNotSaved) {
  const fs::path file = dir_ / "pprkssvb.dat";
  // Declared outside the writer's scope so that it still captures what the destructor logs.
  LogCapture capture;
  {
    SaveWriter writer([](const fs::path&, std::span<const uint8_t>) { return false; });
    writer.submit(file, bytesOf("lost"));
  }
  EXPECT_EQ(capture.count("pprkssvb.dat is not saved"), 1);
}

/// Every version of a file is `size` bytes of one letter: a file of mixed letters or of another
/// length is a torn write.
std::vector<uint8_t> version(int v, size_t size) { return std::vector<uint8_t>(size, static_cast<uint8_t>('a' + v % 26)); }
// The length is compared first, so an empty text from a missing file returns false before its
// first character is looked at.
bool whole(const std::string& text, size_t size) {
  return text.size() == size && text.find_first_not_of(text[0]) == std::string::npos;
}

TEST_F(SaveWriterTest, AKillInTheMiddleOfTheQueueLeavesEachFileOldOrNewAndWhole) {
  constexpr size_t kSize = 256 * 1024;
  // The files are not reset between rounds, so each kill finds whatever the earlier rounds left
  // behind.
  std::vector<fs::path> files = {dir_ / "pgsinf.dat", dir_ / "sscnes.dat", dir_ / "csdif.dat"};
  for (const fs::path& f : files) ASSERT_TRUE(storeSaveFile(f, version(0, kSize)));
  int rounds = 0, advanced = 0;
  // Different delays let the kill fall at different points of the writes.
  for (int delayMs : {5, 20, 45, 80, 130}) {
    // The writer is created in the child, after the fork, because a fork copies only the calling
    // thread and a worker started earlier would not exist there.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child saves as fast as it can until it is killed.
      SaveWriter writer;
      // The loop has no end, so the child cannot return into the test framework and run the
      // remaining tests a second time.
      for (int v = 1;; ++v)
        for (const fs::path& f : files) writer.submit(f, version(v, kSize));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that exited by itself would not have been interrupted, and its round would prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    ++rounds;
    for (const fs::path& f : files) {
      const std::string text = contents(f);
      EXPECT_TRUE(whole(text, kSize)) << f << " is torn after a kill " << delayMs << " ms in";
      // Version 0 is all 'a', so another letter means a later version landed. Letters repeat after
      // 26 versions, so version 26 looks like the old file; that can only make this count too low,
      // never too high.
      if (!text.empty() && text[0] != 'a') ++advanced;
    }
  }
  EXPECT_EQ(rounds, 5);
  EXPECT_GT(advanced, 0) << "no write landed before any kill: the test saw only the old files";
}

/// The sample as a record its holder snapshots; a record named "refused" does not read back.
struct SampleRecord {
  testing::Sample s;
  std::vector<uint8_t> Serialize() const { return testing::writeSample(s); }
  static SampleRecord Deserialize(ObjectReader& r) {
    SampleRecord rec{testing::readSample(r)};
    // Failing through the reader makes the refusal look like any other failed bind; the record is
    // still returned, but the reader's state marks it as unusable.
    if (rec.s.name == std::optional<std::string>("refused")) r.fail("a record named \"refused\"");
    return rec;
  }
};

// A load that fails is reported here, so callers can compare the returned sample without checking
// the outcome again.
testing::Sample sampleIn(const fs::path& file) {
  testing::Sample read;
  EXPECT_EQ(loadSaveFile(file, [&](ObjectReader& r) { read = testing::readSample(r); }), LoadOutcome::Loaded);
  return read;
}

TEST_F(SaveWriterTest, AWriteFromASnapshotHoldsTheRecordAsItWasTakenNotAsItIsWhenTheWriterGetsToIt) {
  const fs::path busy = dir_ / "busy.dat", file = dir_ / "pablsvb.dat";
  Gate gate;
  SaveWriter writer(gate.fnHolding(busy));
  // Only busy.dat is held, so the snapshot's write waits behind it and goes ahead freely once the
  // gate opens.
  Installed installed(writer);
  writer.submit(busy, bytesOf("busy"));
  while (gate.entered == 0) std::this_thread::yield();  // the worker is held in that write
  SampleRecord live;
  live.s.count = 1;
  // One snapshot serves both saves. It is shared with the queued write, which serialises it later
  // than the call to store.
  auto snapshot = std::make_shared<RecordSnapshot<SampleRecord>>();
  SaveFile save(file);
  snapshot->take(live);
  ASSERT_TRUE(save.store(snapshot));
  // Changed after the save and not saved again: the writer serialises what was taken.
  live.s.count = 2;
  live.s.names.emplace_back("Mushroom Grove");
  gate.open.set_value();
  writer.drain();
  // The live record says 2 by now; reading 1 shows that the snapshot is a copy and not a view of
  // it.
  EXPECT_EQ(sampleIn(file).count, 1);
  snapshot->take(live);
  ASSERT_TRUE(save.store(snapshot));
  writer.drain();
  EXPECT_EQ(sampleIn(file), live.s) << "the next save holds the change";
}

TEST_F(SaveWriterTest, ACopyTakenWithTheRoomOfAWiderRecordWritesTheRecordNeverTheWiderOne) {
  const fs::path busy = dir_ / "busy.dat", file = dir_ / "sscnes.dat";
  Gate gate;
  SaveWriter writer(gate.fnHolding(busy));
  Installed installed(writer);
  SampleRecord record, widest;
  record.s.count = 1;
  record.s.names = {"Suspense Fields"};
  widest.s.count = 9;
  // Differs from the record in its count and in its first name as well as in length, so anything
  // left over from it would show in the comparison.
  widest.s.names = {"Immured Vault", "Mushroom Grove", "Suspense Fields"};
  auto snapshot = std::make_shared<RecordSnapshot<SampleRecord>>();
  SaveFile save(file);
  // Queued behind a held write, then taken again with the room of the wider one: what the writer
  // serialises when it gets to it is the record.
  writer.submit(busy, bytesOf("busy"));
  while (gate.entered == 0) std::this_thread::yield();
  snapshot->take(widest);
  ASSERT_TRUE(save.store(snapshot));
  // There is no second store: the write already queued refers to this same snapshot, so it must
  // pick up the new content. The wider record lends only its room, never its values.
  snapshot->takeWithRoomOf(record, widest);
  gate.open.set_value();
  writer.drain();
  EXPECT_EQ(sampleIn(file), record.s);
  // A later, longer record (still within the room) is written whole, as a plain take would be.
  record.s.names.push_back("Mushroom Grove");
  snapshot->take(record);
  ASSERT_TRUE(save.store(snapshot));
  writer.drain();
  EXPECT_EQ(sampleIn(file), record.s);
}

TEST_F(SaveWriterTest, AShorterWriteAfterALongerOneLeavesNothingOfTheLongerOne) {
  // The file's storage is kept from write to write, for handed bytes and for snapshots alike.
  SampleRecord longer, shorter;
  // Equal texts are stored once, so the extra length comes mainly from the references: 300 of five
  // bytes each make about 1,500 bytes.
  longer.s.names.assign(300, std::string(40, 'x'));
  shorter.s.names = {"Calm"};
  for (bool fromSnapshot : {false, true}) {
    SCOPED_TRACE(fromSnapshot ? "from a snapshot" : "handed bytes");
    const fs::path file = dir_ / (fromSnapshot ? "snapshot.dat" : "bytes.dat");
    SaveWriter writer;
    Installed installed(writer);
    SaveFile save(file);
    auto snapshot = std::make_shared<RecordSnapshot<SampleRecord>>();
    // Reads through Deserialize, so the handed bytes are held to the same reading code as the
    // record type itself.
    const Binder bind = [](ObjectReader& r) { (void)SampleRecord::Deserialize(r); };
    // Going long, short, long, short makes the storage shrink, grow back and shrink again.
    for (const SampleRecord* r : {&longer, &shorter, &longer, &shorter}) {
      if (fromSnapshot) {
        snapshot->take(*r);
        ASSERT_TRUE(save.store(snapshot));
      } else {
        ASSERT_TRUE(save.store(r->Serialize(), bind));
      }
      writer.drain();  // each write lands before the next replaces it
      const std::vector<uint8_t> expected = r->Serialize();
      // Compares raw bytes, so even a single byte left after the end of the shorter stream would
      // fail.
      EXPECT_EQ(contents(file), std::string(expected.begin(), expected.end()));
    }
  }
}

TEST_F(SaveWriterTest, ASnapshotThatWouldNotReadBackIsNotWrittenAndItsHolderHearsOfItOnce) {
  SampleRecord refused;
  refused.s.name = "refused";
  for (bool withWriter : {true, false}) {
    SCOPED_TRACE(withWriter ? "on the writer's thread" : "at once, without a writer");
    const fs::path file = dir_ / "pprkssvb.dat";
    ASSERT_TRUE(storeSaveFile(file, bytesOf("old")));
    // Optional, so that one loop body covers both the queued path and the path where no writer is
    // installed.
    std::optional<SaveWriter> writer;
    if (withWriter) writer.emplace();
    setSaveWriter(writer ? &*writer : nullptr);
    LogCapture capture;
    SaveFile save(file);
    auto snapshot = std::make_shared<RecordSnapshot<SampleRecord>>();
    snapshot->take(refused);
    // True here means queued, not written: the check that refuses the record runs later on the
    // writer's thread. Without a writer it runs inside store, which can report the refusal itself.
    EXPECT_EQ(save.store(snapshot), withWriter) << "with a writer the store is only queued";
    if (writer) writer->drain();
    EXPECT_EQ(contents(file), "old");
    EXPECT_TRUE(capture.contains("would not read back"));
    // Asking for the refusal also clears it, which is why the second call must give false.
    EXPECT_TRUE(snapshot->takeRefusal());
    EXPECT_FALSE(snapshot->takeRefusal()) << "told once";
    if (writer) {
      EXPECT_EQ(writer->pending(), 0u) << "a refused write is not tried again";
    }
    // Clears the pointer while the writer still exists; the optional is destroyed at the end of
    // this round.
    setSaveWriter(nullptr);
  }
}

}  // namespace
}  // namespace engine::serialization
