// Engine log: plain text lines to stderr and, when opened, to a log file.
//
// Bounded: a line that comes again within a second of being written (an error every frame) is
// held back and counted; the count is written as "<line> ... repeated N times" when another line
// is written or, with the next repeat, once a second has passed (and at flush or close). Lines
// longer than Limits::maxLineChars are cut with a marker. The file rotates when it would pass
// Limits::maxFileBytes: it becomes "<file>.1" (replacing the previous one) and a new file starts.
// A file that cannot be opened or written is left with one line on stderr; logging goes on. A
// capture (below) receives every line whole, as it was given.
//
// Rules: the log is one process-wide service (like a console). Its switch silences the info and
// warning lines (the game's settings switch it off in release builds); debug lines (traces of the
// game's inner steps) are written only while the debug switch is on (HW_LOG_DEBUG=1 at start-up),
// and always reach a capture;
// error lines (an unreadable file, broken content) are written in every build type, to stderr and
// to the log file. Tests install a capturing sink to assert on expected errors instead of printing
// them. Lines may be written from any thread (a lock orders them); opening the file and installing
// captures are for the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

namespace log {

/// Writes one line at the given level. Info and warning lines are dropped while the log is
/// disabled; error lines are always written.
void write(LogLevel level, std::string_view text);
inline void debug(std::string_view text) { write(LogLevel::Debug, text); }
inline void info(std::string_view text) { write(LogLevel::Info, text); }
inline void warning(std::string_view text) { write(LogLevel::Warning, text); }
inline void error(std::string_view text) { write(LogLevel::Error, text); }

/// The bounds of the written log.
struct Limits {
  size_t maxLineChars = 1000;          ///< longer lines are cut
  uint64_t maxFileBytes = 4ull << 20;  ///< the file rotates before it would grow past this
  double repeatSeconds = 1;            ///< a repeated line is written at most once in this time
};
void setLimits(const Limits& limits);
Limits limits();
/// The clock of the repeat counts, in seconds (tests); null for the steady clock.
void setClock(double (*now)());
/// Writes the repeat counts held back so far.
void flush();

/// Switches the info and warning lines on or off (default on).
void setEnabled(bool enabled);
bool enabled();
/// Switches the debug lines on or off (default: on when HW_LOG_DEBUG is 1 at start-up, else off).
void setDebugEnabled(bool enabled);
bool debugEnabled();

/// Also appends every line to this file (created or appended). Empty path closes it.
/// Returns false (and says so on stderr) when the file cannot be opened; the log goes on without it.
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
  bool echoes() const { return echo_; }

 private:
  friend void log::write(LogLevel, std::string_view);
  std::vector<Line> lines_;
  bool echo_;
  LogCapture* previous_;
};

}  // namespace engine
