/*
 * Finds a mount point by two routes. The path is made real first, since both routes work on its
 * text: one compares it with the mount points in the kernel's table, the other climbs from it
 * parent by parent. The climb runs only when the table gives no match.
 */
#include "platform/mount_point.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zarin {

namespace {

constexpr const char* kMountTable = "/proc/self/mountinfo";
constexpr int kMountPointField = 5;  // of a mountinfo line, counted from 1

// mountinfo writes a space, tab, newline and backslash in a path as a backslash and three
// octal digits.
std::string unescaped(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // i + 1 is at most field.size(), so substr cannot throw; near the end it just returns fewer
    // than three characters and the backslash is kept as it is. "\040" is octal 40, 32 in decimal,
    // a space.
    const std::string oct = field.substr(i + 1, 3);
    if (field[i] == '\\' && oct.size() == 3 && oct.find_first_not_of("01234567") == std::string::npos) {
      out.push_back(static_cast<char>(std::strtol(oct.c_str(), nullptr, 8)));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

bool contains(const std::string& mount, const std::string& dir) {
  if (mount == "/") return true;
  // The character after the prefix must be a slash, so "/mnt/a" contains "/mnt/a/x" but not
  // "/mnt/ab". Root is answered above because its own slash is already part of the prefix.
  return dir.compare(0, mount.size(), mount) == 0 && (dir.size() == mount.size() || dir[mount.size()] == '/');
}

std::string from_mount_table(const std::string& dir) {
  std::ifstream table(kMountTable);
  std::string line, best;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < kMountPointField && fields >> field; ++i) {
    }
    const std::string mount = unescaped(field);
    // With "/" and "/home" both mounted, "/home/u" lies in both, and the longer one is the file
    // system that holds it.
    if (!mount.empty() && contains(mount, dir) && mount.size() > best.size()) best = mount;
  }
  return best;
}

std::string from_devices(const std::string& dir) {
  std::string at = dir;
  struct stat here;
  if (stat(at.c_str(), &here) != 0) return "/";
  while (at != "/") {
    const std::size_t slash = at.find_last_of('/');
    // For "/home" the text before the slash is empty, so root is named outright.
    const std::string parent = slash == 0 ? "/" : at.substr(0, slash);
    struct stat up;
    if (stat(parent.c_str(), &up) != 0 || up.st_dev != here.st_dev) break;
    at = parent;
  }
  return at;
}

}  // namespace

std::string mount_point_of(const std::string& dir) {
  char* real = realpath(dir.c_str(), nullptr);
  const std::string path = real ? real : dir;
  std::free(real);
  const std::string mount = from_mount_table(path);
  return mount.empty() ? from_devices(path) : mount;
}

}  // namespace zarin
