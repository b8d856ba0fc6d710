#include "platform/linux/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zarin {

namespace {
constexpr mode_t kNewFileMode = 0644;
}  // namespace

LogFile::LogFile(const std::string& path)
    : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, kNewFileMode)) {
  if (fd_ < 0) throw std::runtime_error("--log " + path + ": " + std::strerror(errno));
}

LogFile::~LogFile() { close(fd_); }

// A write to a regular file comes back short only when the disk is full; the rest is tried
// once more, which then reports the error.
bool LogFile::append(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace zarin
