// DOS file services on a POSIX file system: handles, DOS error codes and a current directory
// of its own. Names are taken as they are spelled.
#pragma once

#include <string>

#include "platform/files.h"

namespace zarin {

class PosixFileSystem : public FileSystem {
 public:
  // start_dir: the directory relative paths start from. follow_process: change the process's
  // own working directory too, so a command processor started later begins there.
  PosixFileSystem(std::string start_dir, bool follow_process);
  ~PosixFileSystem() override;

  DosResult<int> open(const std::string& path, OpenMode mode) override;
  DosResult<int> create(const std::string& path) override;
  DosResult<uint32_t> read(int handle, uint8_t* buf, uint32_t n) override;
  DosResult<uint32_t> write(int handle, const uint8_t* buf, uint32_t n) override;
  DosError close(int handle) override;
  DosResult<uint32_t> seek(int handle, int64_t offset, SeekFrom from) override;
  DosError remove(const std::string& path) override;
  DosError truncate(int handle, uint32_t size) override;
  NameKind name_kind(const std::string& path) override;
  std::string true_name(const std::string& path) override;
  DosResult<NewFile> create_beside(const std::string& path) override;
  DosError commit(int handle) override;
  DosError rename(const std::string& from, const std::string& to) override;
  DosResult<std::vector<DirEntry>> find(const std::string& dir, const std::string& pattern) override;
  DosError change_directory(const std::string& path) override;
  std::string current_directory() override { return cwd_; }
  DosResult<uint64_t> free_space(const std::string& path) override;
  std::string mount_point(const std::string& path) override;
  DosResult<int> open_directory(const std::string& path) override;
  NameKind name_kind_in(int directory, const std::string& name) override;
  DosResult<int> create_in(int directory, const std::string& name) override;
  DosResult<int> open_in(int directory, const std::string& name, OpenMode mode) override;
  DosError remove_in(int directory, const std::string& name) override;
  DosResult<FileFacts> file_facts(int handle) override;
  DosError set_size(int handle, uint64_t size) override;
  DosError set_modified(int handle, int64_t seconds) override;

  // The path as the host names it: absolute.
  std::string resolve(const std::string& path) const;

 private:
  std::string cwd_;
  bool follow_process_;
};

// errno to the DOS error code a program of that time would have seen.
DosError dos_error_from_errno(int err);

}  // namespace zarin
