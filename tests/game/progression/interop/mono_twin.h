// Builds and runs the C# twin of our save files (SaveInterop.cs) with Mono.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace hw::interop {

struct CommandResult {
  int exitCode = -1;
  std::string output;
};

inline CommandResult runCommand(const std::string& command) {
  CommandResult r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

/// Compiles the twin into `dir` as Assembly-CSharp.exe; returns the compiler's complaint, "" on success.
inline std::string buildMonoTwin(const std::filesystem::path& dir, const std::filesystem::path& sourceRoot) {
  if (runCommand("command -v mcs && command -v mono").exitCode != 0)
    return "mono and mcs are required (packages mono-runtime, mono-mcs, libmono-system-core4.0-cil)";
  auto source = sourceRoot / "tests/game/progression/interop/SaveInterop.cs";
  auto r =
      runCommand("mcs -r:System.Core -out:'" + (dir / "Assembly-CSharp.exe").string() + "' '" + source.string() + "'");
  return r.exitCode == 0 ? std::string() : "mcs failed: " + r.output;
}

inline CommandResult runMonoTwin(const std::filesystem::path& dir, const std::string& args) {
  return runCommand("mono '" + (dir / "Assembly-CSharp.exe").string() + "' " + args);
}

}  // namespace hw::interop
