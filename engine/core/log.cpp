#include "engine/core/log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  bool enabled = true;
  bool toStderr = true;
  std::ofstream file;
  LogCapture* capture = nullptr;
  std::mutex lock;  // lines may come from worker threads (the preference writer)
};

LogState& state() {
  static LogState s;
  return s;
}

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "";
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
  }
  return "";
}

}  // namespace

namespace log {

void write(LogLevel level, std::string_view text) {
  LogState& s = state();
  if (!s.enabled && level != LogLevel::Error) return;
  std::lock_guard<std::mutex> guard(s.lock);
  bool echo = true;
  if (s.capture) {
    s.capture->lines_.push_back({level, std::string(text)});
    echo = s.capture->echo_;
  }
  if (echo && s.toStderr) {
    std::cerr << prefix(level) << text << '\n';
  }
  if (s.file.is_open()) {
    s.file << prefix(level) << text << '\n';
    s.file.flush();
  }
}

void setEnabled(bool enabled) { state().enabled = enabled; }
bool enabled() { return state().enabled; }
void setStderrEnabled(bool enabled) { state().toStderr = enabled; }

bool openFile(const std::string& path) {
  LogState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.file.is_open()) s.file.close();
  if (path.empty()) return true;
  s.file.open(path, std::ios::app);
  if (!s.file.is_open()) {
    std::cerr << "error: cannot open log file " << path << '\n';
    return false;
  }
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
