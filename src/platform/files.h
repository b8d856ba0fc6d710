// Files and directories the way DOS offers them through handles: paths, 128-byte-record
// friendly reads and writes, and DOS error codes. A name is the file system's own: on Linux
// only the name spelled exactly as it stands exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarin {

// DOS error codes.
enum class DosError : uint8_t {
  kNone = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kInvalidDrive = 15,
  kNoMoreFiles = 18,
  kWriteProtect = 19,
  kNotReady = 21,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kDiskFull = 39,  // not a DOS code: a write that came back short is how DOS shows it
  // Not a DOS code: a damaged file system, which DOS reported to the critical-error exit as
  // a bad file allocation table.
  kDamagedFileSystem = 40,
  kFileExists = 80,
};

enum class OpenMode : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class SeekFrom : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

struct DirEntry {
  std::string name;        // as stored; may be longer than 8.3 on this platform
  uint32_t size = 0;
  bool is_directory = false;
};

// What a name stands for, its symbolic links followed.
enum class NameKind : uint8_t {
  kNone,        // no entry of that name
  kFile,        // a regular file
  kLinkToFile,  // a symbolic link that leads to a regular file
  kOther,       // a directory, a FIFO, a device, or a link that leads to none of them or nowhere
};

// What an open file's directory entry says.
struct FileFacts {
  uint64_t size = 0;
  int64_t modified = 0;  // seconds since 1970 (UTC)
  uint32_t mode = 0;     // the file's type and permission bits as the host keeps them
};

// A file made under a name of the file system's choosing.
struct NewFile {
  int handle = -1;
  std::string path;
};

template <typename T>
struct DosResult {
  T value{};
  DosError error = DosError::kNone;
  bool ok() const { return error == DosError::kNone; }
};

// An error the user can do something about (a drive not ready, a medium missing, a failing or
// read-only disk), as DOS hands it to the critical-error exit.
struct CriticalError {
  bool disk_error = true;  // bit 7 of the error type clear; false: a damaged file system
  DosError error = DosError::kGeneralFailure;
};

// The critical-error exit's answer.
enum class CriticalAnswer : uint8_t { kIgnore = 0, kRetry = 1, kAbort = 2 };

// Interrupt 24h: what the file services ask while the failing call is still in progress.
class CriticalErrorExit {
 public:
  virtual ~CriticalErrorExit() = default;
  virtual CriticalAnswer critical_error_handler(const CriticalError& error) = 0;
  // The answer Abort: the program ends in order (the Ctrl-Break exit). Returns only when the
  // program is ending already; the call then fails with its error.
  virtual void abort_program() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Points the critical-error exit at `exit` (nullptr: none, every error is returned as it
  // is). A file system that never asks ignores it.
  virtual void set_critical_error_exit(CriticalErrorExit*) {}
  virtual DosResult<int> open(const std::string& path, OpenMode mode) = 0;     // 3Dh
  // 3Ch, normal attribute: an existing regular file (also one a link leads to) is emptied; a
  // new file is made only where no entry stands, never at the end of a link.
  virtual DosResult<int> create(const std::string& path) = 0;
  virtual DosResult<uint32_t> read(int handle, uint8_t* buf, uint32_t n) = 0;   // 3Fh
  virtual DosResult<uint32_t> write(int handle, const uint8_t* buf, uint32_t n) = 0;  // 40h
  virtual DosError close(int handle) = 0;                                       // 3Eh
  virtual DosResult<uint32_t> seek(int handle, int64_t offset, SeekFrom from) = 0;    // 42h
  virtual DosError remove(const std::string& path) = 0;                         // 41h
  // 40h with nothing to write: the file ends at `size`, and the handle stands there.
  virtual DosError truncate(int handle, uint32_t size) = 0;
  virtual NameKind name_kind(const std::string& path) = 0;
  // 60h: the file a name leads to, its symbolic links followed (the last one's target need not
  // exist); the name itself when it is no link.
  virtual std::string true_name(const std::string& path) = 0;
  // 5Ah: a new file in the directory of `path`, under a name nobody could guess beforehand and
  // where no entry stood (never through a link), ready to take the place of `path`: with its
  // mode and owner when it exists. Fails when no file can be made there, or when the new one
  // could not pass for the old (an owner the program may not give, a file with other names).
  virtual DosResult<NewFile> create_beside(const std::string& path) = 0;
  // 68h: what was written to the file is on the disk when this returns.
  virtual DosError commit(int handle) = 0;
  // 56h, but an existing `to` is replaced in the same step, so that a reader finds either the
  // old file or the new one, never a part of either.
  virtual DosError rename(const std::string& from, const std::string& to) = 0;
  // 4Eh/4Fh: the entries of a directory matching a DOS pattern ("*.*", "*.TXT").
  virtual DosResult<std::vector<DirEntry>> find(const std::string& dir, const std::string& pattern) = 0;
  virtual DosError change_directory(const std::string& path) = 0;               // 3Bh
  virtual std::string current_directory() = 0;  // absolute, ending without "/" unless root
  virtual DosResult<uint64_t> free_space(const std::string& path) = 0;         // 36h, bytes
  // Where the file system holding path is mounted: what stands for its drive letter.
  virtual std::string mount_point(const std::string& path) = 0;

  // Files named by a far end are made and opened by their name alone in a directory held open,
  // so that no path the name could spell leads anywhere else, and never through a link. A file
  // system without them answers kInvalidFunction.
  // A handle on the directory (closed with close()); kPathNotFound when it is none.
  virtual DosResult<int> open_directory(const std::string&) { return {-1, DosError::kInvalidFunction}; }
  // What the entry `name` of the directory stands for, as name_kind says.
  virtual NameKind name_kind_in(int, const std::string&) { return NameKind::kNone; }
  // 5Bh in the directory: a new empty file where no entry stands (kFileExists when one does,
  // also a link).
  virtual DosResult<int> create_in(int, const std::string&) { return {-1, DosError::kInvalidFunction}; }
  // 3Dh in the directory: an existing regular file that is no link (anything else is refused
  // without waiting, kAccessDenied).
  virtual DosResult<int> open_in(int, const std::string&, OpenMode) { return {-1, DosError::kInvalidFunction}; }
  // 41h in the directory.
  virtual DosError remove_in(int, const std::string&) { return DosError::kInvalidFunction; }
  // 57h and more: an open file's length, time and mode.
  virtual DosResult<FileFacts> file_facts(int) { return {{}, DosError::kInvalidFunction}; }
  // The file cut or grown to `size` (the handle stays where it stood), in 64 bits.
  virtual DosError set_size(int, uint64_t) { return DosError::kInvalidFunction; }
  // 57h: the file's modification time, in seconds since 1970 (UTC).
  virtual DosError set_modified(int, int64_t) { return DosError::kInvalidFunction; }
};

}  // namespace zarin
