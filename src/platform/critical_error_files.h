// The DOS file services with the critical-error exit in front: a call that fails with an error
// the user can do something about asks the exit before it returns, while it is still under way.
// Retry repeats the call (a read or write goes on from where it stopped), Ignore lets it return,
// Abort ends the program. The work itself is done by the file system it wraps.
#pragma once

#include "platform/files.h"

namespace zarin {

// The errors DOS handed to its critical-error exit: a drive not ready, a medium missing,
// write protection, a failing disk, a damaged file system.
bool is_critical_error(DosError error);

class CriticalErrorFiles : public FileSystem {
 public:
  explicit CriticalErrorFiles(FileSystem& inner) : inner_(inner) {}

  void set_critical_error_exit(CriticalErrorExit* exit) override { exit_ = exit; }

  // Ignored, these fail with their error: there is no file or directory to go on with.
  DosResult<int> open(const std::string& path, OpenMode mode) override;
  DosResult<int> create(const std::string& path) override;
  DosError remove(const std::string& path) override;
  DosError truncate(int handle, uint32_t size) override;
  DosResult<NewFile> create_beside(const std::string& path) override;
  DosError commit(int handle) override;
  DosError rename(const std::string& from, const std::string& to) override;
  DosResult<std::vector<DirEntry>> find(const std::string& dir, const std::string& pattern) override;
  DosError change_directory(const std::string& path) override;
  DosResult<uint64_t> free_space(const std::string& path) override;
  DosResult<int> create_in(int directory, const std::string& name) override;
  DosResult<int> open_in(int directory, const std::string& name, OpenMode mode) override;
  DosError remove_in(int directory, const std::string& name) override;
  DosError set_size(int handle, uint64_t size) override;
  DosError set_modified(int handle, int64_t seconds) override;
  // Ignored, these return what they moved before the error, without an error: a short read
  // looks like the end of the file and a short write like a full disk, so nothing is taken
  // for read or written that was not.
  DosResult<uint32_t> read(int handle, uint8_t* buf, uint32_t n) override;
  DosResult<uint32_t> write(int handle, const uint8_t* buf, uint32_t n) override;
  // Never asked about: a handle that failed to close is closed all the same, and a seek
  // touches no disk.
  DosError close(int handle) override { return inner_.close(handle); }
  DosResult<uint32_t> seek(int handle, int64_t offset, SeekFrom from) override {
    return inner_.seek(handle, offset, from);
  }
  std::string current_directory() override { return inner_.current_directory(); }
  NameKind name_kind(const std::string& path) override { return inner_.name_kind(path); }
  std::string true_name(const std::string& path) override { return inner_.true_name(path); }
  std::string mount_point(const std::string& path) override { return inner_.mount_point(path); }
  DosResult<int> open_directory(const std::string& path) override { return inner_.open_directory(path); }
  NameKind name_kind_in(int directory, const std::string& name) override {
    return inner_.name_kind_in(directory, name);
  }
  DosResult<FileFacts> file_facts(int handle) override { return inner_.file_facts(handle); }

 private:
  enum class Outcome { kFail, kRetry, kIgnore };
  Outcome ask(DosError error);
  template <typename Call>
  auto asking(Call call);
  template <typename Buffer, typename Call>
  DosResult<uint32_t> transfer(Buffer buf, uint32_t n, Call call);

  FileSystem& inner_;
  CriticalErrorExit* exit_ = nullptr;
};

}  // namespace zarin
