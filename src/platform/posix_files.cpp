/*
 * Carries out DOS-style file calls with POSIX ones. Names go through resolve(), which makes them
 * absolute against cwd_ and looks for an existing entry in another case; handles are plain file
 * descriptors, so no table of open files is kept here. Failures come back as DOS codes, and errno
 * has to be read before another call can change it. cwd_ starts from the constructor's argument
 * and is replaced only by change_directory().
 */
#include "platform/posix_files.h"

#include "platform/mount_point.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <strings.h>

namespace zarin {

// Several host errors share one DOS code, so the mapping cannot be reversed. An errno not listed
// is reported as access denied.
DosError dos_error_from_errno(int err) {
  switch (err) {
    case ENOENT: return DosError::kFileNotFound;
    case ENOTDIR: return DosError::kPathNotFound;
    case EACCES: case EPERM: case EISDIR: case EEXIST: return DosError::kAccessDenied;
    case EROFS: return DosError::kWriteProtect;
    case EMFILE: case ENFILE: return DosError::kTooManyOpenFiles;
    case EBADF: return DosError::kInvalidHandle;
    case ENOSPC: case EDQUOT: case EFBIG: return DosError::kDiskFull;
    case ENOMEM: return DosError::kInsufficientMemory;
    case EIO: return DosError::kGeneralFailure;
    case ENOMEDIUM: case ENODEV: return DosError::kNotReady;
    case EUCLEAN: return DosError::kDamagedFileSystem;
    default: return DosError::kAccessDenied;
  }
}

// An empty start_dir becomes "/", so that absolute() always has a directory to put in front of a
// relative path.
PosixFileSystem::PosixFileSystem(std::string start_dir, bool follow_process)
    : cwd_(start_dir.empty() ? std::string(1, '/') : std::move(start_dir)),
      follow_process_(follow_process) {}

PosixFileSystem::~PosixFileSystem() = default;

std::string PosixFileSystem::absolute(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  // Root already ends in the separator; joining it as below would give "//name".
  if (cwd_ == "/") return "/" + path;
  return cwd_ + "/" + path;
}

// An entry that exists exactly as spelled wins. Otherwise the parent directory is scanned and the
// first name equal but for case is taken: "/d/report.txt" finds "/d/Report.TXT". Only the last
// component is matched this way; the directory before it is used as spelled. When nothing matches,
// the absolute path comes back unchanged, which lets create() make a new file under the name
// given.
std::string PosixFileSystem::resolve(const std::string& path) const {
  const std::string abs = absolute(path);
  struct stat st;
  // lstat does not follow links, so a symbolic link whose target is gone still counts as an
  // existing entry.
  if (lstat(abs.c_str(), &st) == 0) return abs;
  const std::size_t slash = abs.find_last_of('/');
  const std::string dir = slash == 0 ? "/" : abs.substr(0, slash);
  const std::string name = abs.substr(slash + 1);
  // A path that ends in a slash has no last name to look for.
  if (name.empty()) return abs;
  DIR* d = opendir(dir.c_str());
  if (!d) return abs;
  std::string found = abs;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = (dir == "/" ? "" : dir) + "/" + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

namespace {

// A file of the DOS services is a disk file. The open never waits (a FIFO or a device would
// hold it until a peer came, deaf to everything), and anything but a regular file is refused
// as DOS refuses a directory.
DosResult<int> open_regular(const std::string& path, int flags, mode_t mode = 0) {
  // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
  // descriptor out of programs started by exec.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  // ENXIO is what a FIFO without a reader gives to a non-blocking open for writing, so it gets the
  // same answer as the other files that are not regular.
  if (fd < 0) return {-1, errno == ENXIO ? DosError::kAccessDenied : dos_error_from_errno(errno)};
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {-1, DosError::kAccessDenied};
  }
  // Non-blocking mode was wanted for the open alone; the other status flags are kept.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {fd, DosError::kNone};
}

}  // namespace

DosResult<int> PosixFileSystem::open(const std::string& path, OpenMode mode) {
  // Indexed by the value of OpenMode, so the order here must follow its enumerators. The same
  // holds for kWhence and SeekFrom in seek().
  static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  return open_regular(resolve(path), kFlags[static_cast<int>(mode)]);
}

DosResult<int> PosixFileSystem::create(const std::string& path) {
  // DOS create truncates an existing file of any case, or makes a new one as named. The
  // truncation waits until the name is known to be a regular file.
  const DosResult<int> r = open_regular(resolve(path), O_WRONLY | O_CREAT, 0644);
  if (r.ok() && ftruncate(r.value, 0) != 0) {
    // close() may overwrite errno, so the cause of the failed truncation is saved first.
    const int err = errno;
    ::close(r.value);
    return {-1, dos_error_from_errno(err)};
  }
  return r;
}

// Repeats until n bytes have arrived, because one ::read may return fewer. A count below n without
// an error therefore means end of file; with an error, the count tells how much of buf was filled
// before it.
DosResult<uint32_t> PosixFileSystem::read(int handle, uint8_t* buf, uint32_t n) {
  uint32_t done = 0;
  while (done < n) {
    const ssize_t r = ::read(handle, buf + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return {done, dos_error_from_errno(errno)};
    if (r == 0) break;
    done += static_cast<uint32_t>(r);
  }
  return {done, DosError::kNone};
}

// Continues after partial writes until n bytes are out. If 1000 of 4096 bytes fit, the next
// ::write fails with ENOSPC and the result is 1000 with kNone, so a caller must compare the count
// as well as check the error.
DosResult<uint32_t> PosixFileSystem::write(int handle, const uint8_t* buf, uint32_t n) {
  uint32_t done = 0;
  while (done < n) {
    const ssize_t r = ::write(handle, buf + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      // DOS reports a full disk as a short write, not as an error; a file-size limit is one.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return {done, DosError::kNone};
      return {done, dos_error_from_errno(errno)};
    }
    done += static_cast<uint32_t>(r);
  }
  return {done, DosError::kNone};
}

DosError PosixFileSystem::close(int handle) {
  // On Linux the descriptor is already released when close() reports EINTR. A second try could
  // close a file that has since been given the same number.
  if (::close(handle) != 0 && errno != EINTR) return dos_error_from_errno(errno);
  return DosError::kNone;
}

DosResult<uint32_t> PosixFileSystem::seek(int handle, int64_t offset, SeekFrom from) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t r = lseek(handle, offset, kWhence[static_cast<int>(from)]);
  if (r < 0) return {0, dos_error_from_errno(errno)};
  return {static_cast<uint32_t>(r), DosError::kNone};
}

DosError PosixFileSystem::remove(const std::string& path) {
  if (unlink(resolve(path).c_str()) != 0) return dos_error_from_errno(errno);
  return DosError::kNone;
}

DosError PosixFileSystem::commit(int handle) {
  if (fsync(handle) != 0) return dos_error_from_errno(errno);
  return DosError::kNone;
}

DosError PosixFileSystem::rename(const std::string& from, const std::string& to) {
  // Resolving the target lets an existing file that differs only in case be replaced, where the
  // plain name would leave two files side by side.
  const std::string target = resolve(to);
  if (::rename(resolve(from).c_str(), target.c_str()) != 0) return dos_error_from_errno(errno);
  // The new name is on the disk only once its directory is.
  const std::size_t slash = target.find_last_of('/');
  const std::string dir = slash == 0 ? "/" : target.substr(0, slash);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename has already taken effect here, so failing to open or sync the directory is not
  // reported as a failed rename.
  if (fd >= 0) {
    fsync(fd);
    ::close(fd);
  }
  return DosError::kNone;
}

DosResult<std::vector<DirEntry>> PosixFileSystem::find(const std::string& dir,
                                                      const std::string& pattern) {
  DIR* d = opendir(resolve(dir.empty() ? "." : dir).c_str());
  // ENOENT from opendir concerns the directory itself, hence path not found and not the
  // file-not-found of the general mapping.
  if (!d) return {{}, errno == ENOENT ? DosError::kPathNotFound : dos_error_from_errno(errno)};
  std::vector<DirEntry> out;
  // DOS's "*.*" matches every name, also one without a dot.
  const bool all = pattern == "*.*" || pattern == "*";
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!all && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    struct stat st;
    const std::string full = resolve(dir.empty() ? name : dir + "/" + name);
    // An entry that stat cannot reach, such as a link to nothing, is still listed, with size 0 and
    // as no directory.
    DirEntry entry{name, 0, false};
    if (stat(full.c_str(), &st) == 0) {
      // Sizes that do not fit 32 bits are held at the maximum: a 5 GiB file shows as 4294967295
      // bytes.
      entry.size = static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
      entry.is_directory = S_ISDIR(st.st_mode);
    }
    out.push_back(entry);
  }
  closedir(d);
  // readdir promises no order. Sorting by byte value makes the listing repeatable and puts "B"
  // before "a".
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  // No match is an error of its own, so a successful result holds at least one entry.
  if (out.empty()) return {{}, DosError::kNoMoreFiles};
  return {out, DosError::kNone};
}

DosError PosixFileSystem::change_directory(const std::string& path) {
  const std::string p = resolve(path);
  // realpath removes links, "." and "..", so cwd_ does not grow with each relative change.
  char* real = realpath(p.c_str(), nullptr);
  if (!real) return DosError::kPathNotFound;
  std::string target = real;
  free(real);
  struct stat st;
  if (stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosError::kPathNotFound;
  // The process moves first; if that fails, cwd_ is still the old directory and the two stay in
  // step.
  if (follow_process_ && chdir(target.c_str()) != 0) return DosError::kPathNotFound;
  cwd_ = target;
  return DosError::kNone;
}

DosResult<uint64_t> PosixFileSystem::free_space(const std::string& path) {
  struct statvfs vs;
  if (statvfs(resolve(path.empty() ? "." : path).c_str(), &vs) != 0)
    return {0, DosError::kInvalidDrive};
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
  // 4096 give 4096000 bytes. The cast comes first so that the product is computed in 64 bits.
  return {static_cast<uint64_t>(vs.f_bavail) * vs.f_frsize, DosError::kNone};
}

std::string PosixFileSystem::mount_point(const std::string& path) {
  return mount_point_of(resolve(path.empty() ? "." : path));
}

}  // namespace zarin
