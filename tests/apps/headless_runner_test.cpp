// The headless runner as a process: stop signals end the run at the end of a frame with the
// summary and an exit code of 128 + the signal; options and scene names it must refuse.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("hw-headless-" + std::to_string(::getpid())) / name;
  fs::create_directories(dir);
  return dir;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Outcome {
  int status = -1;  ///< the exit code; -1 when the process did not exit by itself
  std::string output;
};

/// Starts the runner with `args`, sends `signal` after `delay` (none when 0) and waits for it to end
/// (at most two minutes; then it is killed and the outcome has status -1).
Outcome runRunner(const std::vector<std::string>& args, int signal, std::chrono::milliseconds delay) {
  const fs::path out = scratch("logs") / ("out-" + std::to_string(signal) + ".txt");
  const pid_t pid = ::fork();
  if (pid == 0) {
    FILE* f = std::freopen(out.c_str(), "w", stdout);
    if (!f || ::dup2(::fileno(stdout), 2) < 0) ::_exit(120);
    std::vector<char*> argv;
    std::string exe = HW_HEADLESS_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(121);
  }
  Outcome r;
  if (pid < 0) return r;
  if (signal != 0) {
    std::this_thread::sleep_for(delay);
    ::kill(pid, signal);
  }
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.output = readAll(out);
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.output = readAll(out);
  return r;
}

struct StopCase {
  const char* name;
  int signal;
  const char* line;
};

class StopSignals : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopSignals, EndTheRunAtTheEndOfAFrameWithTheSummaryAndExit128PlusTheSignal) {
  const StopCase& c = GetParam();
  const fs::path data = scratch(std::string("data-") + c.name);
  // Far more frames than the run can play before the signal comes.
  const Outcome r = runRunner({"--frames", "2000000000", "--quiet", "--data-dir", data.string()}, c.signal,
                              std::chrono::milliseconds(1500));
  EXPECT_EQ(r.status, 128 + c.signal) << r.output;
  EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("headless run: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" frames, "), std::string::npos) << "the summary line" << r.output;
}

INSTANTIATE_TEST_SUITE_P(Table, StopSignals,
                         ::testing::Values(StopCase{"sigterm", SIGTERM, "headless run: stopped by SIGTERM after frame"},
                                           StopCase{"sigint", SIGINT, "headless run: stopped by SIGINT after frame"},
                                           StopCase{"sighup", SIGHUP, "headless run: stopped by SIGHUP after frame"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Refusal {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* line;
};

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, EndWithTheirLineAndExitCode) {
  const Refusal& c = GetParam();
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--frames", "2", "--data-dir", scratch("refusals").string()});
  const Outcome r = runRunner(args, 0, {});
  EXPECT_EQ(r.status, c.status) << r.output;
  EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        Refusal{"difficulty_without_the_bot", {"--difficulty", "2"}, 2,
                "--difficulty sets the difficulty the bot plays at; it needs --bot"},
        Refusal{"empty_scene_name", {"--scene", ""}, 1, "loading scene \"\" refused: the name is empty"},
        Refusal{"scene_outside_the_scene_folder", {"--scene", "../scenes/Demo Field"}, 1,
                "loading scene \"../scenes/Demo Field\" refused: a scene name holds no path"},
        Refusal{"absolute_path_as_scene", {"--scene", "/etc/passwd"}, 1,
                "loading scene \"/etc/passwd\" refused: a scene name holds no path"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
