// Engine log: plain text lines to stderr and, when opened, to a log file.
//
// Rules: the log is one process-wide service (like a console). Its switch silences the info and
// warning lines (the game's debug lines; the game's settings switch it off in release builds);
// error lines (an unreadable file, broken content) are written in every build type, to stderr and
// to the log file. Tests install a capturing sink to assert on expected errors instead of printing
// them. Lines may be written from any thread (a lock orders them); opening the file and installing
// captures are for the main thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace log {

/// Writes one line at the given level. Info and warning lines are dropped while the log is
/// disabled; error lines are always written.
void write(LogLevel level, std::string_view text);
inline void info(std::string_view text) { write(LogLevel::Info, text); }
inline void warning(std::string_view text) { write(LogLevel::Warning, text); }
inline void error(std::string_view text) { write(LogLevel::Error, text); }

/// Switches the info and warning lines on or off (default on).
void setEnabled(bool enabled);
bool enabled();

/// Also appends every line to this file (created or appended). Empty path closes it.
/// Returns false (and logs to stderr) when the file cannot be opened.
bool openFile(const std::string& path);

/// Stops writing to stderr (lines still reach the file and any sink). Used by the headless runner's quiet mode.
void setStderrEnabled(bool enabled);

}  // namespace log

/// While alive, every line also goes to this capture (and, unless `echo`, not to stderr).
/// Captures nest: the newest one receives lines.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  /// Number of captured lines whose text contains `needle` (any level).
  int count(std::string_view needle) const;
  int count(LogLevel level) const;
  bool contains(std::string_view needle) const { return count(needle) > 0; }
  void clear() { lines_.clear(); }

 private:
  friend void log::write(LogLevel, std::string_view);
  std::vector<Line> lines_;
  bool echo_;
  LogCapture* previous_;
};

}  // namespace engine
