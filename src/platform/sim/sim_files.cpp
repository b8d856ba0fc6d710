#include "platform/sim/sim_files.h"

#include <algorithm>

namespace zarin {

DosResult<int> SimFileSystem::open(const std::string& path, OpenMode mode) {
  if (read_only && mode != OpenMode::kRead) {
    const DosResult<int> probe = PosixFileSystem::open(path, OpenMode::kRead);
    if (!probe.ok()) return probe;  // a missing file is still reported as missing
    PosixFileSystem::close(probe.value);
    return {-1, DosError::kAccessDenied};
  }
  return PosixFileSystem::open(path, mode);
}

DosResult<int> SimFileSystem::create(const std::string& path) {
  if (read_only) return {-1, DosError::kAccessDenied};
  return PosixFileSystem::create(path);
}

DosResult<uint32_t> SimFileSystem::write(int handle, const uint8_t* buf, uint32_t n) {
  if (!room) return PosixFileSystem::write(handle, buf, n);
  const uint32_t fits = static_cast<uint32_t>(std::min<uint64_t>(n, *room));
  const DosResult<uint32_t> r = PosixFileSystem::write(handle, buf, fits);
  *room -= r.value;
  return r;
}

DosError SimFileSystem::remove(const std::string& path) {
  if (read_only) return DosError::kAccessDenied;
  return PosixFileSystem::remove(path);
}

DosError SimFileSystem::rename(const std::string& from, const std::string& to) {
  if (read_only || refuse_rename) return DosError::kAccessDenied;
  return PosixFileSystem::rename(from, to);
}

}  // namespace zarin
