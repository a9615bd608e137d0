// Both apps against bad input: numbers and folders on the command line, no display, broken
// content. Each row runs the real executable and checks its exit code and the line it prints.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;
};

fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("hw-apps-" + std::to_string(::getpid())) / name;
  fs::create_directories(dir);
  return dir;
}

// Runs `env [prefix] exe args` with stdout and stderr captured.
Outcome run(const std::string& prefix, const char* exe, const std::string& args) {
  const fs::path log = scratch("logs") / "out.txt";
  const std::string cmd = "env " + prefix + " \"" + exe + "\" " + args + " > \"" + log.string() + "\" 2>&1";
  Outcome r;
  const int status = std::system(cmd.c_str());
  if (status != -1 && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  r.output = ss.str();
  return r;
}

struct BadOption {
  const char* name;
  const char* args;
  const char* line;
};

const BadOption kBadOptions[] = {
    {"frames_beyond_the_counter", "--frames 99999999999999999999", "--frames takes a whole number from"},
    {"frames_beyond_int", "--frames 4294967296", "not \"4294967296\""},
    {"frames_empty", "--frames ''", "--frames takes a whole number from"},
    {"frames_negative", "--frames -5", "not \"-5\""},
    {"frames_with_a_tail", "--frames 12abc", "not \"12abc\""},
    {"seed_not_a_number", "--seed abc", "--seed takes a whole number from 0 to 18446744073709551615, not \"abc\""},
    {"seed_negative", "--seed -1", "--seed takes a whole number from 0 to 18446744073709551615, not \"-1\""},
    {"seed_beyond_64_bits", "--seed 18446744073709551616", "--seed takes a whole number"},
    {"data_dir_empty", "--data-dir ''", "--data-dir takes a folder, not \"\""},
};

class BadOptions : public ::testing::TestWithParam<BadOption> {};

TEST_P(BadOptions, AreRefusedByTheHeadlessRunnerWithALineAndExitTwo) {
  const Outcome r = run("", HW_HEADLESS_EXE, GetParam().args);
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find(GetParam().line), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("headless run:"), std::string::npos) << "no frames ran";
}

TEST_P(BadOptions, AreRefusedByTheGameBeforeItOpensAWindow) {
  const Outcome r = run("-u DISPLAY -u WAYLAND_DISPLAY", HW_GAME_EXE, GetParam().args);
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find(GetParam().line), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Table, BadOptions, ::testing::ValuesIn(kBadOptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Game, WithoutADisplayRefusesSdlsOffscreenFallbackAndExitsThree) {
  // SDL falls back to its offscreen driver when no display opens; the game must not then run
  // unseen for ever. (The screenshot tests ask for that driver by name and get it.)
  const Outcome r = run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", HW_GAME_EXE,
                        "--frames 3 --data-dir \"" + scratch("nodisplay").string() + "\"");
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
}

TEST(HeadlessRunner, BrokenLayerFilesGiveTheirFallbackOrAClearRefusalNeverACrash) {
  // The real content with only its layer files broken.
  const fs::path content = scratch("broken-content");
  fs::copy(HW_SOURCE_CONTENT_DIR, content, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::ofstream(content / "physics" / "layer_collisions.json") << R"({"format": 5, "version": 1})";
  const std::string args = "--frames 30 --data-dir \"" + scratch("broken-data").string() + "\"";
  const std::string env = "HW_CONTENT_DIR=\"" + content.string() + "\"";

  // A broken collision matrix falls back to "every pair meets" and the run goes on.
  Outcome r = run(env, HW_HEADLESS_EXE, args);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("every layer pair meets"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("headless run: 30 frames"), std::string::npos) << r.output;

  // Broken layer names fall back to the built-in names; the demo scene names a layer those
  // lack, so the run refuses the scene with a clear line and a plain exit status.
  std::ofstream(content / "layers.json") << R"({"format": "hearthward.layers", "version": "1", "layers": {}})";
  r = run(env, HW_HEADLESS_EXE, args);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("using the built-in layer names"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("could not be loaded"), std::string::npos) << r.output;
}

TEST(HeadlessRunner, WithoutHomeOrXdgDataHomeWritesNothingIntoTheWorkingFolder) {
  const fs::path cwd = scratch("cwd");
  const Outcome r =
      run("-u HOME -u XDG_DATA_HOME -u HW_DATA_DIR -C \"" + cwd.string() + "\"", HW_HEADLESS_EXE, "--frames 5");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::is_empty(cwd)) << "the data folder must not be the working folder";
}

}  // namespace
