// The sim machine's files: a real temporary directory, and the faults a test asks for: errors
// that chosen calls fail with (a drive that is not ready, a failing disk), a disk that fills up,
// a place without write permission, a rename refused.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix_files.h"

namespace zarin {

enum class FileCall { kOpen, kCreate, kRead, kWrite, kRemove, kFind, kChangeDirectory, kFreeSpace };

class SimFiles : public FileSystem {
 public:
  explicit SimFiles(const std::string& dir) : posix_(dir, false) {}

  // The next `times` calls of `call` on a path whose name ends in `name` (case ignored, any
  // path when empty) fail with `error`. A failing read or write moves up to `moved_first`
  // bytes before it fails.
  void fail(FileCall call, const std::string& name, DosError error, int times = 1,
            uint32_t moved_first = 0);
  // Failures set up and not yet used.
  int failures_left() const;
  int calls(FileCall call) const { return calls_[static_cast<int>(call)]; }

  // Bytes the disk still takes; a write that would grow files beyond them comes back short,
  // as on a full disk (bytes written over a file's old ones take no more room).
  std::optional<uint64_t> room;
  // Nothing may be created, opened for writing, renamed or removed (access denied).
  bool read_only = false;
  // A directory that may not be written: no entry may be made, renamed or removed there, but
  // its files may be written.
  bool fixed_entries = false;
  bool refuse_rename = false;  // a rename fails, everything else works
  // free_space gives free_bytes / free_error instead of the real disk's; mount_point names mount.
  bool answer_free_space = false;
  uint64_t free_bytes = 0;
  DosError free_error = DosError::kNone;
  std::string mount = "/sim";

  DosResult<int> open(const std::string& path, OpenMode mode) override;
  DosResult<int> create(const std::string& path) override;
  DosResult<uint32_t> read(int handle, uint8_t* buf, uint32_t n) override;
  DosResult<uint32_t> write(int handle, const uint8_t* buf, uint32_t n) override;
  DosError close(int handle) override;
  DosResult<uint32_t> seek(int handle, int64_t offset, SeekFrom from) override {
    return posix_.seek(handle, offset, from);
  }
  DosError remove(const std::string& path) override;
  DosError truncate(int handle, uint32_t size) override { return posix_.truncate(handle, size); }
  NameKind name_kind(const std::string& path) override { return posix_.name_kind(path); }
  std::string true_name(const std::string& path) override { return posix_.true_name(path); }
  DosResult<NewFile> create_beside(const std::string& path) override;
  DosError commit(int handle) override { return posix_.commit(handle); }
  DosError rename(const std::string& from, const std::string& to) override;
  DosResult<std::vector<DirEntry>> find(const std::string& dir, const std::string& pattern) override;
  DosError change_directory(const std::string& path) override;
  std::string current_directory() override { return posix_.current_directory(); }
  DosResult<uint64_t> free_space(const std::string& path) override;
  std::string mount_point(const std::string&) override { return mount; }
  DosResult<int> open_directory(const std::string& path) override { return posix_.open_directory(path); }
  NameKind name_kind_in(int directory, const std::string& name) override {
    return posix_.name_kind_in(directory, name);
  }
  // Counted and failed as a create of `name`.
  DosResult<int> create_in(int directory, const std::string& name) override;
  DosResult<int> open_in(int directory, const std::string& name, OpenMode mode) override;
  DosError remove_in(int directory, const std::string& name) override;
  DosResult<FileFacts> file_facts(int handle) override { return posix_.file_facts(handle); }
  DosError set_size(int handle, uint64_t size) override { return posix_.set_size(handle, size); }
  DosError set_modified(int handle, int64_t seconds) override { return posix_.set_modified(handle, seconds); }

 private:
  struct Fault {
    FileCall call;
    std::string name;
    DosError error;
    int times;
    uint32_t moved_first;
  };
  // Counts the call; the fault it runs into, or nullptr.
  Fault* failing(FileCall call, const std::string& path);
  std::string path_of(int handle) const;
  template <typename Buffer, typename Call>
  DosResult<uint32_t> transfer(FileCall kind, int handle, Buffer buf, uint32_t n, Call call);

  PosixFileSystem posix_;
  std::vector<Fault> faults_;
  std::map<int, std::string> open_paths_;  // so that reads and writes know their file
  int calls_[8] = {};
};

}  // namespace zarin
