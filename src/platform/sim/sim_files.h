// The sim machine's files: the real file services on the test's directory, with the faults a
// test can ask for (a disk that fills up, a place without write permission, a rename refused).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/posix_files.h"

namespace zarin {

class SimFileSystem : public PosixFileSystem {
 public:
  using PosixFileSystem::PosixFileSystem;

  DosResult<int> open(const std::string& path, OpenMode mode) override;
  DosResult<int> create(const std::string& path) override;
  DosResult<uint32_t> write(int handle, const uint8_t* buf, uint32_t n) override;
  DosError remove(const std::string& path) override;
  DosError rename(const std::string& from, const std::string& to) override;

  // Bytes the disk still takes; a write beyond them comes back short, as on a full disk.
  std::optional<uint64_t> room;
  // Nothing may be created, opened for writing, renamed or removed (access denied).
  bool read_only = false;
  bool refuse_rename = false;
};

}  // namespace zarin
