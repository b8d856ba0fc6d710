/*
 * Passes file calls through to the real file system in posix_, but lets planned failures and
 * simulated disk states answer first. fail() queues faults, and failing() counts a call and uses
 * up a matching one. Flags such as read_only and fixed_entries are looked at only after that, so a
 * call they would refuse still spends a fault. Successful opens and creates note the handle's name
 * in open_paths_, which is how reads and writes, knowing only a handle, find their faults.
 */
#include "platform/sim/sim_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace zarin {

namespace {

// Compares the end of the path only: "data.dat" matches "/tmp/DATA.DAT" and also "olddata.dat". An
// empty name matches every path.
bool ends_with_ignoring_case(const std::string& path, const std::string& name) {
  if (name.size() > path.size()) return false;
  return std::equal(name.begin(), name.end(), path.end() - static_cast<long>(name.size()),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

}  // namespace

// Faults that match the same call and path are used in the order they were added, each until its
// times run out.
void SimFiles::fail(FileCall call, const std::string& name, DosError error, int times,
                    uint32_t moved_first) {
  faults_.push_back({call, name, error, times, moved_first});
}

int SimFiles::failures_left() const {
  int n = 0;
  for (const Fault& f : faults_) n += f.times;
  return n;
}

// The call is counted whether or not a fault matches. A spent fault stays in the list with times
// at 0, so the returned pointer still holds after its last use.
SimFiles::Fault* SimFiles::failing(FileCall call, const std::string& path) {
  ++calls_[static_cast<int>(call)];
  for (Fault& f : faults_) {
    if (f.call == call && f.times > 0 && ends_with_ignoring_case(path, f.name)) {
      --f.times;
      return &f;
    }
  }
  return nullptr;
}

// A handle with no recorded name gives an empty path, which no fault with a name matches.
std::string SimFiles::path_of(int handle) const {
  const auto it = open_paths_.find(handle);
  return it == open_paths_.end() ? std::string() : it->second;
}

DosResult<int> SimFiles::open(const std::string& path, OpenMode mode) {
  if (const Fault* f = failing(FileCall::kOpen, path)) return {-1, f->error};
  if (read_only && mode != OpenMode::kRead) {
    const DosResult<int> probe = posix_.open(path, OpenMode::kRead);
    if (!probe.ok()) return probe;  // a missing file is still reported as missing
    posix_.close(probe.value);
    return {-1, DosError::kAccessDenied};
  }
  const DosResult<int> r = posix_.open(path, mode);
  if (r.ok()) open_paths_[r.value] = path;
  return r;
}

DosResult<int> SimFiles::create(const std::string& path) {
  if (const Fault* f = failing(FileCall::kCreate, path)) return {-1, f->error};
  if (read_only) return {-1, DosError::kAccessDenied};
  // An existing file can still be created over, since that needs no new directory entry.
  if (fixed_entries && posix_.name_kind(path) == NameKind::kNone) return {-1, DosError::kAccessDenied};
  const DosResult<int> r = posix_.create(path);
  if (r.ok()) open_paths_[r.value] = path;
  return r;
}

// Counted and failed as a create of `path`.
DosResult<NewFile> SimFiles::create_beside(const std::string& path) {
  if (const Fault* f = failing(FileCall::kCreate, path)) return {{}, f->error};
  if (read_only || fixed_entries) return {{}, DosError::kAccessDenied};
  const DosResult<NewFile> r = posix_.create_beside(path);
  // Recorded under the new file's own name, so later read and write faults are matched against
  // that, not against the path it stands beside.
  if (r.ok()) open_paths_[r.value.handle] = r.value.path;
  return r;
}

DosResult<int> SimFiles::create_in(int directory, const std::string& name) {
  if (const Fault* f = failing(FileCall::kCreate, name)) return {-1, f->error};
  if (read_only || fixed_entries) return {-1, DosError::kAccessDenied};
  const DosResult<int> r = posix_.create_in(directory, name);
  // Only the bare name is known here, so a fault whose name includes a directory does not match.
  if (r.ok()) open_paths_[r.value] = name;
  return r;
}

DosResult<int> SimFiles::open_in(int directory, const std::string& name, OpenMode mode) {
  if (const Fault* f = failing(FileCall::kOpen, name)) return {-1, f->error};
  if (read_only && mode != OpenMode::kRead) return {-1, DosError::kAccessDenied};
  const DosResult<int> r = posix_.open_in(directory, name, mode);
  if (r.ok()) open_paths_[r.value] = name;
  return r;
}

DosError SimFiles::remove_in(int directory, const std::string& name) {
  if (const Fault* f = failing(FileCall::kRemove, name)) return f->error;
  if (read_only || fixed_entries) return DosError::kAccessDenied;
  return posix_.remove_in(directory, name);
}

// A failing transfer first really moves up to moved_first bytes: with n 512 and moved_first 100,
// 100 bytes are moved and returned along with the fault's error.
template <typename Buffer, typename Call>
DosResult<uint32_t> SimFiles::transfer(FileCall kind, int handle, Buffer buf, uint32_t n, Call call) {
  const Fault* f = failing(kind, path_of(handle));
  if (f == nullptr) return call(buf, n);
  const DosResult<uint32_t> moved = call(buf, std::min(n, f->moved_first));
  return {moved.value, f->error};
}

DosResult<uint32_t> SimFiles::read(int handle, uint8_t* buf, uint32_t n) {
  return transfer(FileCall::kRead, handle, buf, n,
                  [&](uint8_t* b, uint32_t k) { return posix_.read(handle, b, k); });
}

DosResult<uint32_t> SimFiles::write(int handle, const uint8_t* buf, uint32_t n) {
  return transfer(FileCall::kWrite, handle, buf, n, [&](const uint8_t* b, uint32_t k) {
    if (!room) return posix_.write(handle, b, k);
    struct stat st;
    const off_t at = lseek(handle, 0, SEEK_CUR);
    // Bytes from the position to the end of the file are already allocated, so overwriting them
    // costs no room. With size 100, position 80 and room 10, a write of 50 has 20 old bytes, moves
    // 30 and leaves room at 0.
    const uint64_t old_bytes =
        fstat(handle, &st) == 0 && at >= 0 && st.st_size > at ? static_cast<uint64_t>(st.st_size - at) : 0;
    const uint64_t fits = std::min<uint64_t>(k, old_bytes + *room);
    const DosResult<uint32_t> r = posix_.write(handle, b, static_cast<uint32_t>(fits));
    *room -= r.value > old_bytes ? r.value - old_bytes : 0;
    // A full disk shows as a short count without an error, which replace_file takes as its cue to
    // rewrite in place.
    return r;
  });
}

DosError SimFiles::close(int handle) {
  // Forgotten before the close, because the system may give the same number to the next file
  // opened.
  open_paths_.erase(handle);
  return posix_.close(handle);
}

DosError SimFiles::remove(const std::string& path) {
  if (const Fault* f = failing(FileCall::kRemove, path)) return f->error;
  if (read_only || fixed_entries) return DosError::kAccessDenied;
  return posix_.remove(path);
}

DosError SimFiles::rename(const std::string& from, const std::string& to) {
  // Not counted and not open to planned faults; refuse_rename alone makes replace_file stop at
  // kPutInPlace.
  if (read_only || fixed_entries || refuse_rename) return DosError::kAccessDenied;
  return posix_.rename(from, to);
}

DosResult<std::vector<DirEntry>> SimFiles::find(const std::string& dir, const std::string& pattern) {
  if (const Fault* f = failing(FileCall::kFind, dir)) return {{}, f->error};
  return posix_.find(dir, pattern);
}

DosError SimFiles::change_directory(const std::string& path) {
  if (const Fault* f = failing(FileCall::kChangeDirectory, path)) return f->error;
  return posix_.change_directory(path);
}

DosResult<uint64_t> SimFiles::free_space(const std::string& path) {
  if (const Fault* f = failing(FileCall::kFreeSpace, path)) return {0, f->error};
  if (answer_free_space) return {free_bytes, free_error};
  return posix_.free_space(path);
}

}  // namespace zarin
