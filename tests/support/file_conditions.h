// Conditions of the data folder that a save-file test needs to stage: a folder of its own, the
// process out of file descriptors, and permission bits that hold even when the tests run as root.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace hw::test {

/// An empty folder for the running test, "<prefix>_<pid>_<test name>" in the temporary folder.
inline std::filesystem::path freshTestFolder(const std::string& prefix) {
  auto dir = std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

/// Whether a test may take every file descriptor away. The sanitizers' runtime needs free ones of
/// its own (its first type check of a class probes memory through a pipe; its symbolizer talks
/// through a socket pair): out of descriptors it reports faults that are not there. So under the
/// sanitizers the tests that use up the descriptors skip; the normal build runs them.
#ifdef HW_SANITIZERS
inline constexpr bool kDescriptorsCanBeUsedUp = false;
#else
inline constexpr bool kDescriptorsCanBeUsedUp = true;
#endif
inline constexpr const char* kNoDescriptorsUnderSanitizers =
    "the sanitizers' runtime needs free file descriptors of its own";

/// While alive, the process has no free file descriptor: every open fails with EMFILE.
class FileDescriptorsUsedUp {
 public:
  FileDescriptorsUsedUp() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    low.rlim_cur = 64;
    ::setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fds_.push_back(fd);
  }
  ~FileDescriptorsUsedUp() { release(); }
  FileDescriptorsUsedUp(const FileDescriptorsUsedUp&) = delete;
  FileDescriptorsUsedUp& operator=(const FileDescriptorsUsedUp&) = delete;

  void release() {
    for (int fd : fds_) ::close(fd);
    fds_.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  rlimit saved_{};
  std::vector<int> fds_;
};

/// While alive, the calling thread obeys permission bits as any user does: the capabilities that
/// let root pass them (override, read-search, owner) are out of its effective set.
class PermissionBitsApply {
 public:
  PermissionBitsApply() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    changed_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~PermissionBitsApply() {
    if (changed_) ::syscall(SYS_capset, &header_, saved_);
  }
  PermissionBitsApply(const PermissionBitsApply&) = delete;
  PermissionBitsApply& operator=(const PermissionBitsApply&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool changed_ = false;
};

}  // namespace hw::test
