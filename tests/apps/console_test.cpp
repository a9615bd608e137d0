// What a player or a script sees on the console: a working run of the headless runner's bot and of
// each sample mode of the game prints no line that says "error"; --help names each option once;
// an unknown ability for the ability sample is refused with the valid names; the bot's difficulty
// never reaches the stored one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/serialization/data_folder.h"
#include "engine/serialization/save_file.h"
#include "game/scenes/SceneDifficulty.h"
#include "tests/support/file_conditions.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string output;  // stdout and stderr
};

Result run(const std::string& command) {
  Result r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  const int status = ::pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

/// The lines that say "error" in any case (the log's "error:" label, a library's own complaint).
std::string errorLines(const std::string& output) {
  std::istringstream in(output);
  std::string line, found;
  static const std::regex error("error", std::regex::icase);
  while (std::getline(in, line))
    if (std::regex_search(line, error)) found += line + "\n";
  return found;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = hw::test::freshTestFolder("hw_console"); }
  void TearDown() override { fs::remove_all(dir_); }
  /// A data folder of its own for one run.
  fs::path data(const std::string& name) const { return dir_ / name; }
  fs::path dir_;
};

TEST_F(ConsoleTest, AWonBotRunPrintsNoErrorLine) {
  const Result r = run(std::string("'") + HW_HEADLESS_EXE + "' --scene 'Suspense Fields' --bot --difficulty 0 --seed 1 --data-dir " +
                    quoted(data("bot")));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("bot: won"), std::string::npos) << r.output;
  EXPECT_EQ(errorLines(r.output), "");
}

#ifdef HW_GAME_EXE
std::string game(const std::string& args, const fs::path& dataDir) {
  // No display needed: SDL's offscreen driver; frames at the real-time pace, with the SDL sound
  // device when there is one (none here: a notice, and the game plays on the null device).
  return std::string("SDL_VIDEODRIVER=offscreen '") + HW_GAME_EXE + "' " + args + " --data-dir " + quoted(dataDir);
}

TEST_F(ConsoleTest, EverySampleModePrintsNoErrorLine) {
  const std::vector<std::string> modes = {
      "",  // the start-up road
      "--scene 'Demo Field'",
      "--ui-sample",
      "--character-sample",
      "--hud-sample",
      "--gold-sample",
      "--knight-sample",
      "--knight-sample --field-spawns",
      "--ability-sample Apathy",
      "--ability-sample 'Rhythm of Fury' --among-monsters",
      "--ability-sample PowerLeap",
      "--kinds-sample",
      "--kinds-fight-sample",
      "--kinds-fight-sample --fight-kind 'Tree Stump'",
      "--villager-sample",
      "--monster-sample",
      "--scene 'Suspense Fields' --bot --seed 1",
  };
  for (size_t i = 0; i < modes.size(); ++i) {
    SCOPED_TRACE("hearthward " + modes[i]);
    const Result r = run(game(modes[i] + " --frames 90", data("mode" + std::to_string(i))));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(errorLines(r.output), "");
  }
}

TEST_F(ConsoleTest, AnUnknownAbilityForTheSampleExitsWithTheValidNames) {
  const Result r = run(game("--ability-sample 'No Such Ability' --frames 5", data("unknown")));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("No Such Ability"), std::string::npos) << r.output;
  for (const char* name : {"Apathy", "Rhythm of Fury", "Shield Block"})
    EXPECT_NE(r.output.find(std::string("\n  ") + name + "\n"), std::string::npos) << name << " is not listed:\n" << r.output;
}

TEST_F(ConsoleTest, AnUnknownKindForTheFightSampleExitsWithTheKindsNamed) {
  const Result r = run(game("--fight-kind Dragon --frames 5", data("unknown kind")));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("Dragon"), std::string::npos) << r.output;
  for (const char* name : {"\"Skeleton\"", "\"Tree Stump\"", "\"Toad\""})
    EXPECT_NE(r.output.find(name), std::string::npos) << name << " is not listed:\n" << r.output;
}
#endif

TEST_F(ConsoleTest, HelpNamesEachOptionOnce) {
  std::vector<std::string> programs = {HW_HEADLESS_EXE};
#ifdef HW_GAME_EXE
  programs.push_back(HW_GAME_EXE);
#endif
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    const Result r = run("'" + program + "' --help");
    EXPECT_EQ(r.status, 0);
    std::map<std::string, int> seen;
    static const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), option); it != std::sregex_iterator(); ++it)
      ++seen[it->str()];
    EXPECT_GT(seen.size(), 3u) << r.output;
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name << " in:\n" << r.output;
  }
}

// A bot's win raised, and its loss lowered, the stored difficulty of the scene from the one it was
// told to play at.
TEST_F(ConsoleTest, TheBotsDifficultyNeverReachesTheStoredOne) {
  const fs::path folder = data("difficulty");
  const fs::path file = folder / hw::SceneDifficulty::_fileName;
  ASSERT_TRUE(engine::serialization::storeSaveFile(
      file, hw::SceneDifficulty::Serialize({{"Immured Vault", 2}, {"Mushroom Grove", 0}, {"Suspense Fields", 1}})));
  const auto before = engine::serialization::readWholeFile(file).bytes;
  for (int difficulty : {3, 0}) {
    SCOPED_TRACE("--difficulty " + std::to_string(difficulty));
    const Result r = run(std::string("'") + HW_HEADLESS_EXE + "' --scene 'Suspense Fields' --bot --seed 1 --difficulty " +
                      std::to_string(difficulty) + " --data-dir " + quoted(folder));
    EXPECT_TRUE(r.status == 0 || r.status == 6) << r.output;
    EXPECT_TRUE(r.output.find("bot: died") != std::string::npos || r.output.find("bot: won") != std::string::npos)
        << "the run must end in a loss or a win, which changes the difficulty:\n" << r.output;
    EXPECT_EQ(engine::serialization::readWholeFile(file).bytes, before);
  }
}

}  // namespace
