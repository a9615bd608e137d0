#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Log, ErrorLinesReachTheFileWhileTheSwitchSilencesTheOthers) {
  fs::path file = fs::temp_directory_path() / ("hw_log_test_" + std::to_string(::getpid()) + ".log");
  fs::remove(file);
  LogCapture quiet;  // keeps stderr clean
  ASSERT_TRUE(log::openFile(file.string()));
  log::setEnabled(false);
  log::info("a debug line");
  log::warning("a warning line");
  log::error("the file x.json cannot be read");
  log::setEnabled(true);
  log::info("a debug line while on");
  log::openFile("");
  const std::string text = readAll(file);
  fs::remove(file);
  EXPECT_EQ(text, "error: the file x.json cannot be read\na debug line while on\n");
  EXPECT_EQ(quiet.count("the file x.json"), 1);
  EXPECT_EQ(quiet.count("a debug line"), 1);
}

}  // namespace
}  // namespace engine
