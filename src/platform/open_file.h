// A file handle owned by a scope: closed when the command that opened it ends, also when a
// restart or the orderly end unwinds through it.
#pragma once

#include <utility>

#include "platform/files.h"

namespace zarin {

class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(FileSystem& files, int handle) : files_(&files), handle_(handle) {}
  ~OpenFile() { close(); }
  OpenFile(OpenFile&& o) noexcept : files_(o.files_), handle_(std::exchange(o.handle_, kNone)) {}
  OpenFile& operator=(OpenFile&& o) noexcept {
    if (this != &o) {
      close();
      files_ = o.files_;
      handle_ = std::exchange(o.handle_, kNone);
    }
    return *this;
  }

  bool is_open() const { return handle_ != kNone; }
  int handle() const { return handle_; }
  DosResult<uint32_t> read(uint8_t* buf, uint32_t n) {
    return is_open() ? files_->read(handle_, buf, n) : DosResult<uint32_t>{0, DosError::kInvalidHandle};
  }
  DosResult<uint32_t> write(const uint8_t* buf, uint32_t n) {
    return is_open() ? files_->write(handle_, buf, n) : DosResult<uint32_t>{0, DosError::kInvalidHandle};
  }
  // Writes n bytes onto a file whose last record of `record` bytes holds `filled` of them. A
  // write the disk cuts short is taken back to the file's last whole record, so that a full
  // disk never leaves part of one. True when all of it was written.
  bool write_records(const uint8_t* buf, uint32_t n, uint32_t record, uint32_t filled = 0) {
    const DosResult<uint32_t> r = write(buf, n);
    if (r.ok() && r.value == n) return true;
    if (const uint32_t part = (filled + r.value) % record; part != 0) {
      const DosResult<uint32_t> at = files_->seek(handle_, -int64_t{part}, SeekFrom::kCurrent);
      if (at.ok()) files_->truncate(handle_, at.value);
    }
    return false;
  }
  // Closes the file now; its error for a caller that reports it. Closing twice does nothing.
  DosError close() {
    if (handle_ == kNone) return DosError::kNone;
    return files_->close(std::exchange(handle_, kNone));
  }

 private:
  static constexpr int kNone = -1;
  FileSystem* files_ = nullptr;
  int handle_ = kNone;
};

}  // namespace zarin
