#include "engine/core/log.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>

namespace engine {
namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// A line written lately, with the repeats of it held back since. Its text keeps its storage from
/// line to line (room for a cut line from the start), so a line in play costs no heap.
struct Recent {
  LogLevel level = LogLevel::Info;
  size_t hash = 0;
  std::string text;  // as written (cut)
  double writtenAt = 0;
  uint64_t heldBack = 0;
  uint64_t lastUse = 0;
  bool used = false;
};

struct LogState {
  bool enabled = true;
  bool debug = [] {
    const char* v = std::getenv("HW_LOG_DEBUG");
    return v && std::string_view(v) == "1";
  }();
  bool toStderr = true;
  std::ofstream file;
  std::string path;
  uint64_t fileBytes = 0;
  log::Limits limits;
  double (*clock)() = nullptr;
  std::array<Recent, 16> recent;
  uint64_t uses = 0;
  LogCapture* capture = nullptr;
  std::string cutLine;  // a long line as written, cut (its storage kept)
  std::mutex lock;      // lines may come from worker threads (the preference writer)

  LogState() { keepRoom(); }
  ~LogState() { writeHeldBack(nullptr); }

  double now() const { return clock ? clock() : steadySeconds(); }
  bool echo() const { return toStderr && (!capture || capture->echoes()); }
  /// Room for the longest line written (a cut line with its marker) in every kept text.
  void keepRoom() {
    const size_t room = limits.maxLineChars + kCutMarkerRoom;
    cutLine.reserve(room);
    for (Recent& r : recent) r.text.reserve(room);
  }
  static constexpr size_t kCutMarkerRoom = 48;

  /// Writes the line, followed by `suffix` (the repeat count's words).
  void emit(LogLevel level, std::string_view text, std::string_view suffix = {});
  void rotate();
  void writeHeldBack(const Recent* except);
};

LogState& state() {
  static LogState s;
  return s;
}

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug: ";
    case LogLevel::Info:
      return "";
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
  }
  return "";
}

/// The text cut to `max` characters (not inside a UTF-8 sequence), with a marker saying how much
/// is gone, into `out` (its storage reused).
void cut(std::string_view text, size_t max, std::string& out) {
  size_t keep = max;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, text.size() - keep).ptr;
  out.assign(text.substr(0, keep));
  out.append(" [cut: ").append(digits, end).append(" more characters]");
}

/// " ... repeated N times" in `buffer`.
std::string_view repeatedWords(uint64_t count, std::array<char, 48>& buffer) {
  constexpr std::string_view head = " ... repeated ", tail = " times";
  char* at = std::copy(head.begin(), head.end(), buffer.data());
  at = std::to_chars(at, buffer.data() + buffer.size() - tail.size(), count).ptr;
  at = std::copy(tail.begin(), tail.end(), at);
  return {buffer.data(), size_t(at - buffer.data())};
}

void LogState::rotate() {
  file.close();
  std::error_code ec;
  std::filesystem::rename(path, path + ".1", ec);
  // Without the rename the old lines are dropped: the file never grows past its bound.
  file.open(path, std::ios::out | std::ios::trunc);
  fileBytes = 0;
  if (!file.is_open())
    std::cerr << "error: cannot open the log file " << path << " again; the log goes on without it\n";
}

void LogState::emit(LogLevel level, std::string_view text, std::string_view suffix) {
  if (echo()) std::cerr << prefix(level) << text << suffix << '\n';
  if (!file.is_open()) return;
  const uint64_t bytes = std::char_traits<char>::length(prefix(level)) + text.size() + suffix.size() + 1;
  if (fileBytes > 0 && fileBytes + bytes > limits.maxFileBytes) rotate();
  if (!file.is_open()) return;
  file << prefix(level) << text << suffix << '\n';
  file.flush();
  if (!file) {
    std::cerr << "error: cannot write the log file " << path << "; the log goes on without it\n";
    file.close();
    return;
  }
  fileBytes += bytes;
}

void LogState::writeHeldBack(const Recent* except) {
  for (Recent& r : recent) {
    if (&r == except || !r.used || r.heldBack == 0) continue;
    std::array<char, 48> words;
    emit(r.level, r.text, repeatedWords(r.heldBack, words));
    r.heldBack = 0;
    r.writtenAt = now();
  }
}

}  // namespace

namespace log {

void write(LogLevel level, std::string_view text) {
  LogState& s = state();
  // Debug lines reach a capture always (tests assert them) and the console only when switched on.
  const bool shown = level == LogLevel::Debug ? s.debug : s.enabled || level == LogLevel::Error;
  if (!shown && (level != LogLevel::Debug || !s.capture)) return;
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.capture) s.capture->lines_.push_back({level, std::string(text)});
  if (!shown || (!s.echo() && !s.file.is_open())) return;

  // The text as it is when it fits (no copy: a line repeated in a busy frame costs a compare).
  if (text.size() > s.limits.maxLineChars) cut(text, s.limits.maxLineChars, s.cutLine);
  const std::string_view line = text.size() > s.limits.maxLineChars ? std::string_view(s.cutLine) : text;
  const size_t hash = std::hash<std::string_view>{}(line);
  const double now = s.now();
  Recent* same = nullptr;
  Recent* oldest = &s.recent[0];
  for (Recent& r : s.recent) {
    if (r.used && r.hash == hash && r.level == level && r.text == line) {
      same = &r;
      break;
    }
    if (!r.used || (oldest->used && r.lastUse < oldest->lastUse)) oldest = &r;
  }
  if (same) {
    same->lastUse = ++s.uses;
    if (now - same->writtenAt < s.limits.repeatSeconds) {
      ++same->heldBack;
      return;
    }
    // A second on: the held-back repeats and this one are told in one line.
    s.writeHeldBack(same);
    if (same->heldBack > 0) {
      std::array<char, 48> words;
      s.emit(level, line, repeatedWords(same->heldBack + 1, words));
      same->heldBack = 0;
    } else {
      s.emit(level, line);
    }
    same->writtenAt = now;
    return;
  }
  // A different line: the repeats held back so far are told first, so the log keeps its order.
  s.writeHeldBack(nullptr);
  oldest->level = level;
  oldest->hash = hash;
  oldest->text.assign(line);  // within the room kept
  oldest->writtenAt = now;
  oldest->heldBack = 0;
  oldest->lastUse = ++s.uses;
  oldest->used = true;
  s.emit(level, line);
}

void flush() {
  LogState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.writeHeldBack(nullptr);
}

void setEnabled(bool enabled) { state().enabled = enabled; }
void setDebugEnabled(bool enabled) { state().debug = enabled; }
bool debugEnabled() { return state().debug; }
bool enabled() { return state().enabled; }
void setStderrEnabled(bool enabled) { state().toStderr = enabled; }

void setLimits(const Limits& limits) {
  std::lock_guard<std::mutex> guard(state().lock);
  state().limits = limits;
  state().keepRoom();
}
Limits limits() {
  std::lock_guard<std::mutex> guard(state().lock);
  return state().limits;
}

void setClock(double (*now)()) {
  std::lock_guard<std::mutex> guard(state().lock);
  state().clock = now;
}

bool openFile(const std::string& path) {
  LogState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.writeHeldBack(nullptr);
  if (s.file.is_open()) s.file.close();
  s.path = path;
  s.fileBytes = 0;
  if (path.empty()) return true;
  s.file.open(path, std::ios::app);
  if (!s.file.is_open()) {
    std::cerr << "error: cannot open log file " << path << "; the log goes on without it\n";
    return false;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  s.fileBytes = ec ? 0 : uint64_t(size);
  return true;
}

}  // namespace log

LogCapture::LogCapture(bool echo) : echo_(echo) {
  std::lock_guard<std::mutex> guard(state().lock);
  previous_ = state().capture;
  state().capture = this;
}

LogCapture::~LogCapture() {
  std::lock_guard<std::mutex> guard(state().lock);
  state().capture = previous_;
}

int LogCapture::count(std::string_view needle) const {
  int n = 0;
  for (const Line& l : lines_)
    if (l.text.find(needle) != std::string::npos) ++n;
  return n;
}

int LogCapture::count(LogLevel level) const {
  int n = 0;
  for (const Line& l : lines_)
    if (l.level == level) ++n;
  return n;
}

}  // namespace engine
