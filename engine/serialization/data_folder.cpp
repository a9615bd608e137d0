#include "engine/serialization/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>

#include "engine/core/log.h"

namespace engine::serialization {

namespace fs = std::filesystem;

namespace {

std::string errnoText() { return std::strerror(errno); }

bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

fs::path& dataFolderOverride() {
  static fs::path folder;
  return folder;
}

}  // namespace

namespace {

// What dataFolder() answers from: the override (its generation) and the environment. Kept with
// the folder they gave, so a change of either is seen by comparing, without building a path.
struct FolderInputs {
  std::mutex lock;
  uint64_t overrideGeneration = 0;
  uint64_t seenOverrideGeneration = ~uint64_t{0};
  std::string dataDir, xdg, home;
  bool hasDataDir = false, hasXdg = false, hasHome = false;
  fs::path folder;
  uint64_t generation = 0;
};

FolderInputs& folderInputs() {
  static FolderInputs inputs;
  return inputs;
}

// True when `value` (an environment entry, may be null) differs from what was kept; keeps it.
bool takeEnvironment(const char* name, std::string& kept, bool& had) {
  const char* value = std::getenv(name);
  const bool has = value != nullptr;
  if (has == had && (!has || kept == value)) return false;
  had = has;
  if (has)
    kept.assign(value);
  else
    kept.clear();
  return true;
}

}  // namespace

void setDataFolderOverride(fs::path folder) {
  FolderInputs& in = folderInputs();
  std::lock_guard<std::mutex> guard(in.lock);
  dataFolderOverride() = std::move(folder);
  ++in.overrideGeneration;
}

uint64_t dataFolderGeneration() {
  FolderInputs& in = folderInputs();
  std::lock_guard<std::mutex> guard(in.lock);
  bool changed = in.seenOverrideGeneration != in.overrideGeneration;
  in.seenOverrideGeneration = in.overrideGeneration;
  // Each taken, none skipped: the kept copies must all be current after this.
  changed = takeEnvironment("HW_DATA_DIR", in.dataDir, in.hasDataDir) || changed;
  changed = takeEnvironment("XDG_DATA_HOME", in.xdg, in.hasXdg) || changed;
  changed = takeEnvironment("HOME", in.home, in.hasHome) || changed;
  if (changed || in.generation == 0) {
    fs::path now = dataFolder();
    if (in.generation == 0 || now != in.folder) {
      in.folder = std::move(now);
      ++in.generation;
    }
  }
  return in.generation;
}

const fs::path& DataFolderPath::get() {
  const uint64_t now = dataFolderGeneration();
  if (now != generation_) {
    path_ = dataFolder() / fileName_;
    generation_ = now;
  }
  return path_;
}

fs::path dataFolder() {
  if (!dataFolderOverride().empty()) return dataFolderOverride();
  if (const char* dir = std::getenv("HW_DATA_DIR"); dir && *dir) return fs::path(dir);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "hearthward";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "hearthward";
  // No HOME: the account's home from the password database, never the working folder.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
    return fs::path(pw->pw_dir) / ".local" / "share" / "hearthward";
  return fs::temp_directory_path() / ("hearthward-" + std::to_string(::getuid()));
}

bool ensureFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    log::error("Cannot create the data folder " + folder.string() + ": " + ec.message());
    return false;
  }
  return true;
}

FileBytes readWholeFile(const fs::path& file) {
  FileBytes out;
  auto failed = [&](std::string why, bool transient, int fd) {
    out.status = FileReadStatus::Failed;
    out.error = std::move(why);
    out.transient = transient;
    out.bytes.clear();
    if (fd >= 0) ::close(fd);
    return std::move(out);
  };
  // Non-blocking, so that a pipe at the path answers at once instead of waiting for a writer.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return out;
    return failed(errnoText(), true, -1);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failed(errnoText(), true, fd);
  if (!S_ISREG(st.st_mode)) return failed("not a regular file", false, fd);
  if (static_cast<uint64_t>(st.st_size) > kMaxSaveFileBytes) return failed("larger than any save file", false, fd);
  out.bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[16384];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(errnoText(), true, fd);
    }
    if (n == 0) break;
    if (out.bytes.size() + static_cast<size_t>(n) > kMaxSaveFileBytes)
      return failed("larger than any save file", false, fd);
    out.bytes.insert(out.bytes.end(), buf, buf + n);
  }
  ::close(fd);
  out.status = out.bytes.empty() ? FileReadStatus::Empty : FileReadStatus::Read;
  return out;
}

fs::path tempFileFor(const fs::path& file) { return fs::path(file.string() + ".tmp"); }

bool writeTempFile(const fs::path& file, std::span<const uint8_t> bytes) {
  const fs::path temp = tempFileFor(file);
  // A new file of our own: whatever stands at the temporary name (a stale file, a pipe, a link)
  // is removed first, and the open never follows a link or waits for a reader.
  removeStaleTempFile(file);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    log::error("Cannot write " + file.string() + ": cannot create " + temp.filename().string() + ": " + errnoText());
    return false;
  }
  bool ok = writeAll(fd, bytes.data(), bytes.size());
  std::string why = ok ? std::string() : errnoText();
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    why = errnoText();
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = errnoText();
  }
  if (!ok) {
    log::error("Cannot write " + file.string() + ": " + why + "; the previous file is kept");
    ::unlink(temp.c_str());
  }
  return ok;
}

bool replaceWithTempFile(const fs::path& file) {
  const fs::path temp = tempFileFor(file);
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    log::error("Cannot replace " + file.string() + ": " + errnoText() + "; the previous file is kept");
    ::unlink(temp.c_str());
    return false;
  }
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);  // best effort: makes the rename itself durable
    ::close(dfd);
  }
  return true;
}

bool writeFileAtomically(const fs::path& file, std::span<const uint8_t> bytes) {
  return writeTempFile(file, bytes) && replaceWithTempFile(file);
}

fs::path setFileAside(const fs::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string base = file.string() + ".unreadable-" + stamp;
  for (int k = 1; k < 1000; ++k) {
    fs::path aside = k == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(k));
    // Never over an existing copy: two set-asides in the same second get distinct names.
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    if (errno == EINVAL || errno == ENOSYS) {  // a file system without the no-replace rename
      std::error_code ec;
      if (fs::exists(fs::symlink_status(aside, ec))) continue;
      if (::rename(file.c_str(), aside.c_str()) == 0) return aside;
    }
    break;
  }
  log::error("Cannot move the unreadable file " + file.string() + " aside: " + errnoText());
  return {};
}

bool removeStaleTempFile(const fs::path& file) {
  const fs::path temp = tempFileFor(file);
  struct stat st {};
  if (::lstat(temp.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(temp.c_str()) == 0;
}

void touchFile(const fs::path& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

}  // namespace engine::serialization
