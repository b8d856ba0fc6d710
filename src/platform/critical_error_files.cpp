/*
 * Runs the wrapped file system's calls in a loop that hands a failure to the critical-error exit
 * and acts on the answer. Calls that give a handle, a list or only an error go through asking,
 * which repeats them whole; read and write go through transfer, which keeps count of the bytes
 * already moved. Both leave the decision to ask.
 */
#include "platform/critical_error_files.h"

namespace zarin {

namespace {
// These two let asking take the error alike from a call that returns a bare DosError and from one
// that returns a DosResult.
DosError error_of(DosError e) { return e; }
template <typename T>
DosError error_of(const DosResult<T>& r) { return r.error; }
}  // namespace

bool is_critical_error(DosError error) {
  switch (error) {
    case DosError::kWriteProtect:
    case DosError::kNotReady:
    case DosError::kWriteFault:
    case DosError::kReadFault:
    case DosError::kGeneralFailure:
    case DosError::kDamagedFileSystem:
      return true;
    default:
      return false;
  }
}

CriticalErrorFiles::Outcome CriticalErrorFiles::ask(DosError error) {
  // With no exit set, or for an error such as kFileNotFound, nobody is asked and the error goes
  // straight back to the caller.
  if (exit_ == nullptr || !is_critical_error(error)) return Outcome::kFail;
  // A damaged file system is the one critical error that is not passed on as a disk error.
  const CriticalError e{error != DosError::kDamagedFileSystem, error};
  switch (exit_->critical_error_handler(e)) {
    case CriticalAnswer::kRetry: return Outcome::kRetry;
    case CriticalAnswer::kIgnore: return Outcome::kIgnore;
    case CriticalAnswer::kAbort: break;
  }
  exit_->abort_program();
  return Outcome::kFail;  // the program is ending already
}

// Retry makes the same call again from its beginning; any other outcome returns the last result
// with its error still in it.
template <typename Call>
auto CriticalErrorFiles::asking(Call call) {
  for (;;) {
    const auto r = call();
    if (error_of(r) == DosError::kNone || ask(error_of(r)) != Outcome::kRetry) return r;
  }
}

// Bytes moved before an error count: if 512 are wanted and 200 come with the error, Retry asks for
// the other 312 at buf + 200. This relies on the inner call giving in its value what it moved, and
// on the file position standing just after those bytes.
template <typename Buffer, typename Call>
DosResult<uint32_t> CriticalErrorFiles::transfer(Buffer buf, uint32_t n, Call call) {
  uint32_t done = 0;
  for (;;) {
    const DosResult<uint32_t> r = call(buf + done, n - done);
    done += r.value;
    // Success ends the loop even when fewer bytes moved than were asked for, so a short read at
    // the end of the file is not repeated.
    if (r.ok()) return {done, DosError::kNone};
    switch (ask(r.error)) {
      case Outcome::kRetry: continue;
      case Outcome::kIgnore: return {done, DosError::kNone};
      case Outcome::kFail: return {done, r.error};
    }
  }
}

DosResult<int> CriticalErrorFiles::open(const std::string& path, OpenMode mode) {
  return asking([&] { return inner_.open(path, mode); });
}

DosResult<int> CriticalErrorFiles::create(const std::string& path) {
  return asking([&] { return inner_.create(path); });
}

DosError CriticalErrorFiles::remove(const std::string& path) {
  return asking([&] { return inner_.remove(path); });
}

DosError CriticalErrorFiles::truncate(int handle, uint32_t size) {
  return asking([&] { return inner_.truncate(handle, size); });
}

DosResult<int> CriticalErrorFiles::create_in(int directory, const std::string& name) {
  return asking([&] { return inner_.create_in(directory, name); });
}

DosResult<int> CriticalErrorFiles::open_in(int directory, const std::string& name, OpenMode mode) {
  return asking([&] { return inner_.open_in(directory, name, mode); });
}

DosError CriticalErrorFiles::remove_in(int directory, const std::string& name) {
  return asking([&] { return inner_.remove_in(directory, name); });
}

DosError CriticalErrorFiles::set_size(int handle, uint64_t size) {
  return asking([&] { return inner_.set_size(handle, size); });
}

DosError CriticalErrorFiles::set_modified(int handle, int64_t seconds) {
  return asking([&] { return inner_.set_modified(handle, seconds); });
}

DosResult<NewFile> CriticalErrorFiles::create_beside(const std::string& path) {
  return asking([&] { return inner_.create_beside(path); });
}

DosError CriticalErrorFiles::commit(int handle) {
  return asking([&] { return inner_.commit(handle); });
}

DosError CriticalErrorFiles::rename(const std::string& from, const std::string& to) {
  return asking([&] { return inner_.rename(from, to); });
}

DosResult<std::vector<DirEntry>> CriticalErrorFiles::find(const std::string& dir,
                                                          const std::string& pattern) {
  return asking([&] { return inner_.find(dir, pattern); });
}

DosError CriticalErrorFiles::change_directory(const std::string& path) {
  return asking([&] { return inner_.change_directory(path); });
}

DosResult<uint64_t> CriticalErrorFiles::free_space(const std::string& path) {
  return asking([&] { return inner_.free_space(path); });
}

DosResult<uint32_t> CriticalErrorFiles::read(int handle, uint8_t* buf, uint32_t n) {
  return transfer(buf, n, [&](uint8_t* at, uint32_t left) { return inner_.read(handle, at, left); });
}

DosResult<uint32_t> CriticalErrorFiles::write(int handle, const uint8_t* buf, uint32_t n) {
  return transfer(buf, n,
                  [&](const uint8_t* at, uint32_t left) { return inner_.write(handle, at, left); });
}

}  // namespace zarin
