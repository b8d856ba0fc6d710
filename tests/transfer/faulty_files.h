// A file system that passes everything to another one but can come back short on writes (a
// full disk), fail reads, or fail closes (a diskette taken out), for files opened through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/files.h"

namespace zarin::test {

class FaultyFiles : public FileSystem {
 public:
  explicit FaultyFiles(FileSystem& real) : real_(real) {}

  uint32_t write_room = std::numeric_limits<uint32_t>::max();  // bytes written before writes come back short
  uint32_t read_room = std::numeric_limits<uint32_t>::max();   // bytes read before a read fails
  int close_failures = 0;                                       // closes that report an error
  int closes = 0;

  DosResult<int> open(const std::string& path, OpenMode mode) override { return real_.open(path, mode); }
  DosResult<int> create(const std::string& path) override { return real_.create(path); }
  DosResult<uint32_t> read(int handle, uint8_t* buf, uint32_t n) override {
    if (read_room < n) return {0, DosError::kReadFault};
    const DosResult<uint32_t> r = real_.read(handle, buf, n);
    read_room -= r.value;
    return r;
  }
  DosResult<uint32_t> write(int handle, const uint8_t* buf, uint32_t n) override {
    const uint32_t allowed = std::min(n, write_room);
    const DosResult<uint32_t> r = real_.write(handle, buf, allowed);
    write_room -= r.value;
    return r;
  }
  // The handle is gone either way, as after a failed close(2).
  DosError close(int handle) override {
    ++closes;
    const DosError e = real_.close(handle);
    if (close_failures > 0) {
      --close_failures;
      return DosError::kGeneralFailure;
    }
    return e;
  }
  DosResult<uint32_t> seek(int handle, int64_t offset, SeekFrom from) override { return real_.seek(handle, offset, from); }
  DosError remove(const std::string& path) override { return real_.remove(path); }
  DosError truncate(int handle, uint32_t size) override { return real_.truncate(handle, size); }
  NameKind name_kind(const std::string& path) override { return real_.name_kind(path); }
  std::string true_name(const std::string& path) override { return real_.true_name(path); }
  DosResult<NewFile> create_beside(const std::string& path) override { return real_.create_beside(path); }
  DosResult<std::vector<DirEntry>> find(const std::string& dir, const std::string& pattern) override {
    return real_.find(dir, pattern);
  }
  DosError change_directory(const std::string& path) override { return real_.change_directory(path); }
  std::string current_directory() override { return real_.current_directory(); }
  DosResult<uint64_t> free_space(const std::string& path) override { return real_.free_space(path); }
  DosError commit(int handle) override { return real_.commit(handle); }
  DosError rename(const std::string& from, const std::string& to) override { return real_.rename(from, to); }
  std::string mount_point(const std::string& path) override { return real_.mount_point(path); }

 private:
  FileSystem& real_;
};

}  // namespace zarin::test
