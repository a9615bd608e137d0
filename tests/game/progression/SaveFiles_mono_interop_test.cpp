// Our save files against an independent implementation: Mono's BinaryFormatter reads every file we
// write, and we read every file it writes, value by value, for every record and its tutorial copy,
// fresh and populated. Without mono the test fails: CI installs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "interop/interop_records.h"
#include "interop/mono_twin.h"

namespace hw::interop {
namespace {

namespace fs = std::filesystem;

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
  void SetUp() override { ASSERT_EQ(*buildError_, "") << "the C# twin of the save files could not be built"; }

  static std::vector<uint8_t> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void write(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }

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
      fs::path p = *dir_ / ((populated ? "populated_" : "fresh_") + e.file);
      ASSERT_TRUE(fs::exists(p)) << p;
      EXPECT_EQ(e.check(read(p), populated), "") << p.filename();
    }
  }
}

TEST_F(MonoInterop, MonoReadsEveryFileWeWrite) {
  for (const Entry& e : entries()) {
    write(*dir_ / ("cpp_fresh_" + e.file), e.write(false));
    write(*dir_ / ("cpp_populated_" + e.file), e.write(true));
  }
  CommandResult r = runMonoTwin(*dir_, "check '" + dir_->string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("OK 22"), std::string::npos) << r.output;
}

TEST_F(MonoInterop, OurFilesReadBackByUsAsWritten) {
  for (const Entry& e : entries())
    for (bool populated : {false, true}) EXPECT_EQ(e.check(e.write(populated), populated), "") << e.file;
}

}  // namespace
}  // namespace hw::interop
