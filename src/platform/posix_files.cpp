/*
 * Carries out DOS-style file services with POSIX calls, turning errno values into DOS errors on
 * the way back. Paths go through resolve, which applies a current directory kept in the object, so
 * the process's own need not match. Handles are plain file descriptors that the caller must close.
 * To replace a file, create_beside makes a hidden neighbour, the caller fills and commits it, and
 * rename puts it in place. The calls ending in _in work on single names relative to a descriptor
 * from open_directory, so they stay with that directory even if its path changes.
 */
#include "platform/posix_files.h"

#include "platform/mount_point.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

namespace zarin {

// Call this before anything else can change errno. Codes without a closer match come out as access
// denied.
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

PosixFileSystem::PosixFileSystem(std::string start_dir, bool follow_process)
    : cwd_(start_dir.empty() ? std::string(1, '/') : std::move(start_dir)),
      follow_process_(follow_process) {}

PosixFileSystem::~PosixFileSystem() = default;

// Purely textual: with cwd_ at "/home/u", "a.txt" gives "/home/u/a.txt" and "." gives "/home/u/.".
// The root case avoids a doubled slash; links and dots are left for the kernel.
std::string PosixFileSystem::resolve(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  if (cwd_ == "/") return "/" + path;
  return cwd_ + "/" + path;
}

namespace {

// A file of the DOS services is a disk file. The open never waits (a FIFO or a device would
// hold it until a peer came, deaf to everything), and anything but a regular file is refused
// as DOS refuses a directory: fd was opened with O_NONBLOCK, which goes once it is known to be
// a regular file.
DosResult<int> keep_if_regular(int fd) {
  // Takes over fd: it is either handed back as the result or closed here, so the caller must not
  // close it after a failure.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {-1, DosError::kAccessDenied};
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {fd, DosError::kNone};
}

DosResult<int> open_regular(const std::string& path, int flags, mode_t mode = 0) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  // ENXIO is what a FIFO without a reader gives to a non-blocking open for writing; it is refused
  // like other files that are not regular.
  if (fd < 0) return {-1, errno == ENXIO ? DosError::kAccessDenied : dos_error_from_errno(errno)};
  return keep_if_regular(fd);
}

std::string directory_of(const std::string& path) {
  // "/x/y" gives "/x", "/y" gives "/" and "y" gives ".".
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name of the form ".NAME.XXXXXXXXXXXXXXXX", its last part from the kernel's random source.
std::string unguessable_name(const std::string& beside) {
  uint64_t bits = 0;
  while (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    if (errno != EINTR) break;
  }
  // Sixteen hex digits for the 64 bits, and the NUL.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
  // Without a slash, npos + 1 wraps to 0 and the whole name is used.
  const std::size_t slash = beside.find_last_of('/');
  return directory_of(beside) + "/." + beside.substr(slash + 1) + "." + hex;
}

// The new file passes for the old one: the same mode and owner (given before anything is
// written into it), and the old one has no other name that would go on holding the old content.
bool take_place_of(int fd, const std::string& path) {
  struct stat old;
  // With no old file there is nothing to match, so the new one may stand; any other failure
  // refuses the replacement.
  if (stat(path.c_str(), &old) != 0) return errno == ENOENT;
  if (old.st_nlink > 1) return false;
  struct stat fresh;
  if (fstat(fd, &fresh) != 0) return false;
  // The owner is changed only when it differs, since an ordinary user may not give files away.
  if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  // The mode follows the owner because a change of owner can clear the set-user and set-group
  // bits.
  return fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

DosResult<int> PosixFileSystem::open(const std::string& path, OpenMode mode) {
  // Indexed by the value of OpenMode, so the order of the flags is tied to its enumerators.
  static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  return open_regular(resolve(path), kFlags[static_cast<int>(mode)]);
}

DosResult<int> PosixFileSystem::create(const std::string& path) {
  // A new file only where nothing stands: O_EXCL does not follow a link, so a link that leads
  // nowhere is not made into a file at its far end. An existing file is emptied once it is
  // known to be a regular one.
  const std::string name = resolve(path);
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd >= 0) return {fd, DosError::kNone};
  if (errno != EEXIST) return {-1, dos_error_from_errno(errno)};
  const DosResult<int> r = open_regular(name, O_WRONLY);
  // The name existed a moment ago, so "not found" now means a link that leads nowhere, or a file
  // removed in between; both are refused.
  if (!r.ok()) return {-1, r.error == DosError::kFileNotFound ? DosError::kAccessDenied : r.error};
  if (ftruncate(r.value, 0) != 0) {
    // Saved first, as close may overwrite errno.
    const int err = errno;
    ::close(r.value);
    return {-1, dos_error_from_errno(err)};
  }
  return r;
}

DosResult<uint32_t> PosixFileSystem::read(int handle, uint8_t* buf, uint32_t n) {
  uint32_t done = 0;
  // The kernel may deliver less than asked, so reading goes on until n bytes or the end of the
  // file. A count below n without an error therefore means the end was reached.
  while (done < n) {
    const ssize_t r = ::read(handle, buf + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return {done, dos_error_from_errno(errno)};
    if (r == 0) break;
    done += static_cast<uint32_t>(r);
  }
  return {done, DosError::kNone};
}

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
  // Linux has released the descriptor even when close reports EINTR. A retry could close a file
  // that has since been given the same number.
  if (::close(handle) != 0 && errno != EINTR) return dos_error_from_errno(errno);
  return DosError::kNone;
}

DosResult<uint32_t> PosixFileSystem::seek(int handle, int64_t offset, SeekFrom from) {
  // Indexed by the value of SeekFrom. The offset may be negative, as when OpenFile::write_records
  // steps back over part of a record.
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t r = lseek(handle, offset, kWhence[static_cast<int>(from)]);
  if (r < 0) return {0, dos_error_from_errno(errno)};
  return {static_cast<uint32_t>(r), DosError::kNone};
}

DosError PosixFileSystem::remove(const std::string& path) {
  if (unlink(resolve(path).c_str()) != 0) return dos_error_from_errno(errno);
  return DosError::kNone;
}

DosError PosixFileSystem::truncate(int handle, uint32_t size) {
  // The position moves to the new end as well, so the next write continues there; left beyond it,
  // that write would leave a gap of zeros.
  if (ftruncate(handle, size) != 0 || lseek(handle, size, SEEK_SET) < 0) return dos_error_from_errno(errno);
  return DosError::kNone;
}

NameKind PosixFileSystem::name_kind(const std::string& path) {
  const std::string name = resolve(path);
  struct stat st;
  // lstat looks at the name itself, not at what a link leads to. Any failure, not just a missing
  // name, counts as nothing there.
  if (lstat(name.c_str(), &st) != 0) return NameKind::kNone;
  if (S_ISREG(st.st_mode)) return NameKind::kFile;
  if (!S_ISLNK(st.st_mode)) return NameKind::kOther;
  // stat follows the link this time; one that leads nowhere or to a directory ends up as kOther.
  if (stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return NameKind::kLinkToFile;
  return NameKind::kOther;
}

// Follows links in the last component one step at a time and stops at the first name that is not a
// link, even one that does not exist. A link "/a/b" to "../c" gives "/a/../c": the result is not
// tidied. After the last permitted step the name reached so far is returned.
std::string PosixFileSystem::true_name(const std::string& path) {
  constexpr int kMostLinks = 40;  // as the kernel's own limit
  std::string name = resolve(path);
  for (int i = 0; i < kMostLinks; ++i) {
    char target[PATH_MAX];
    // readlink adds no NUL, so the string is built from the count.
    const ssize_t n = readlink(name.c_str(), target, sizeof target - 1);
    if (n < 0) break;
    const std::string to(target, static_cast<std::size_t>(n));
    name = to[0] == '/' ? to : directory_of(name) + "/" + to;
  }
  return name;
}

// The new file lies in the same directory as the old one, which keeps the later rename within one
// file system. The caller receives its handle and its full name, and must rename or remove it.
DosResult<NewFile> PosixFileSystem::create_beside(const std::string& path) {
  constexpr int kTries = 8;
  const std::string name = resolve(path);
  for (int i = 0; i < kTries; ++i) {
    const std::string fresh = unguessable_name(name);
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    // Only a name already taken is worth another try; other errors would repeat.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {{}, dos_error_from_errno(errno)};
    if (!take_place_of(fd, name)) {
      ::close(fd);
      // A file that cannot match the old one's mode and owner is not left behind.
      unlink(fresh.c_str());
      return {{}, DosError::kAccessDenied};
    }
    return {{fd, fresh}, DosError::kNone};
  }
  return {{}, DosError::kAccessDenied};
}

// Call this before rename when replacing a file; otherwise a crash could leave the new name on
// content that never reached the disk.
DosError PosixFileSystem::commit(int handle) {
  if (fsync(handle) != 0) return dos_error_from_errno(errno);
  return DosError::kNone;
}

DosError PosixFileSystem::rename(const std::string& from, const std::string& to) {
  const std::string target = resolve(to);
  if (::rename(resolve(from).c_str(), target.c_str()) != 0) return dos_error_from_errno(errno);
  // The new name is on the disk only once its directory is.
  const int fd = ::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename has already happened, so a directory that cannot be opened or synced does not turn
  // it into an error.
  if (fd >= 0) {
    fsync(fd);
    ::close(fd);
  }
  return DosError::kNone;
}

DosResult<std::vector<DirEntry>> PosixFileSystem::find(const std::string& dir,
                                                      const std::string& pattern) {
  DIR* d = opendir(resolve(dir.empty() ? "." : dir).c_str());
  if (!d) return {{}, errno == ENOENT ? DosError::kPathNotFound : dos_error_from_errno(errno)};
  std::vector<DirEntry> out;
  // DOS's "*.*" matches every name, also one without a dot.
  const bool all = pattern == "*.*" || pattern == "*";
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // Case is ignored, as in DOS. Without FNM_PERIOD a wildcard also matches a leading dot, so
    // hidden files are found too.
    if (!all && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    struct stat st;
    const std::string full = resolve(dir.empty() ? name : dir + "/" + name);
    // An entry that cannot be examined, such as a link that leads nowhere, stays in the list with
    // size 0 and as no directory.
    DirEntry entry{name, 0, false};
    if (stat(full.c_str(), &st) == 0) {
      // DirEntry receives a 32-bit size, so a 5 GiB file is listed as 4294967295 bytes instead of
      // wrapping to 1 GiB.
      entry.size = static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
      entry.is_directory = S_ISDIR(st.st_mode);
    }
    out.push_back(entry);
  }
  closedir(d);
  // readdir gives no useful order. Names are compared by character code, so "B" comes before "a".
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  // No match is an error here, so a successful result has at least one entry.
  if (out.empty()) return {{}, DosError::kNoMoreFiles};
  return {out, DosError::kNone};
}

DosError PosixFileSystem::change_directory(const std::string& path) {
  const std::string p = resolve(path);
  // The stored directory is absolute and free of links and dots. realpath allocates its result,
  // which is copied and freed.
  char* real = realpath(p.c_str(), nullptr);
  if (!real) return DosError::kPathNotFound;
  std::string target = real;
  free(real);
  struct stat st;
  if (stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosError::kPathNotFound;
  // The process moves first, so when that fails cwd_ still names the old directory and the two
  // stay in step.
  if (follow_process_ && chdir(target.c_str()) != 0) return DosError::kPathNotFound;
  cwd_ = target;
  return DosError::kNone;
}

DosResult<uint64_t> PosixFileSystem::free_space(const std::string& path) {
  struct statvfs vs;
  if (statvfs(resolve(path.empty() ? "." : path).c_str(), &vs) != 0)
    return {0, DosError::kInvalidDrive};
  // Counts the blocks an ordinary user may still fill, without the reserve for root: 1000 blocks
  // of 4096 bytes give 4096000. Widening before the product keeps it in 64 bits.
  return {static_cast<uint64_t>(vs.f_bavail) * vs.f_frsize, DosError::kNone};
}

std::string PosixFileSystem::mount_point(const std::string& path) {
  return mount_point_of(resolve(path.empty() ? "." : path));
}

}  // namespace zarin

namespace zarin {

namespace {

// One entry of a directory: a name that is a single path component.
bool is_entry_name(const std::string& name) {
  // Refusing slashes and ".." keeps the calls below inside the directory they were given, since
  // openat and its kin would follow such a path out of it.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

// The descriptor serves as the directory argument of the calls ending in _in, and is closed with
// close like a file's.
DosResult<int> PosixFileSystem::open_directory(const std::string& path) {
  const int fd = ::open(resolve(path.empty() ? "." : path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {-1, errno == ENOTDIR || errno == ENOENT ? DosError::kPathNotFound : dos_error_from_errno(errno)};
  return {fd, DosError::kNone};
}

NameKind PosixFileSystem::name_kind_in(int directory, const std::string& name) {
  if (!is_entry_name(name)) return NameKind::kOther;
  struct stat st;
  if (fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return NameKind::kNone;
  if (S_ISREG(st.st_mode)) return NameKind::kFile;
  if (!S_ISLNK(st.st_mode)) return NameKind::kOther;
  if (fstatat(directory, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode)) return NameKind::kLinkToFile;
  return NameKind::kOther;
}

DosResult<int> PosixFileSystem::create_in(int directory, const std::string& name) {
  if (!is_entry_name(name)) return {-1, DosError::kAccessDenied};
  const int fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
  // An existing name gets its own error here, where the general table would say access denied.
  // Nothing existing is opened or emptied.
  if (fd < 0) return {-1, errno == EEXIST ? DosError::kFileExists : dos_error_from_errno(errno)};
  return {fd, DosError::kNone};
}

DosResult<int> PosixFileSystem::open_in(int directory, const std::string& name, OpenMode mode) {
  static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  if (!is_entry_name(name)) return {-1, DosError::kAccessDenied};
  // Unlike open, this refuses a link as the name: O_NOFOLLOW makes the open fail, which comes back
  // as access denied.
  const int fd = openat(directory, name.c_str(),
                        kFlags[static_cast<int>(mode)] | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {-1, errno == ENOENT ? DosError::kFileNotFound : DosError::kAccessDenied};
  return keep_if_regular(fd);
}

DosError PosixFileSystem::remove_in(int directory, const std::string& name) {
  if (!is_entry_name(name)) return DosError::kAccessDenied;
  // Without AT_REMOVEDIR this does not remove directories; a link is removed itself, not its
  // target.
  if (unlinkat(directory, name.c_str(), 0) != 0) return dos_error_from_errno(errno);
  return DosError::kNone;
}

DosResult<FileFacts> PosixFileSystem::file_facts(int handle) {
  struct stat st;
  if (fstat(handle, &st) != 0) return {{}, dos_error_from_errno(errno)};
  return {{static_cast<uint64_t>(st.st_size), static_cast<int64_t>(st.st_mtime), static_cast<uint32_t>(st.st_mode)},
          DosError::kNone};
}

DosError PosixFileSystem::set_size(int handle, uint64_t size) {
  // Unlike truncate, this takes a 64-bit size and leaves the file position where it was.
  if (ftruncate(handle, static_cast<off_t>(size)) != 0) return dos_error_from_errno(errno);
  return DosError::kNone;
}

DosError PosixFileSystem::set_modified(int handle, int64_t seconds) {
  // The first entry is the access time, left as it is by UTIME_OMIT; the second is the
  // modification time, in whole seconds.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  if (futimens(handle, times) != 0) return dos_error_from_errno(errno);
  return DosError::kNone;
}

}  // namespace zarin
