#include "platform/linux/data_directory.h"

#include <sys/stat.h>

namespace zarin {

namespace {

constexpr mode_t kPrivate = 0700;
constexpr const char* kConfigInHome = ".config/";
constexpr const char* kOwnDirectory = "zarin/";

// Each directory of the path that is not there is made; those that are stay as they are.
void make_directories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), kPrivate);
}

}  // namespace

std::string user_data_directory(const char* xdg_config_home, const char* home) {
  std::string config;
  // A relative XDG_CONFIG_HOME is not to be used.
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') config = xdg_config_home;
  else if (home != nullptr && home[0] != '\0') config = std::string(home) + "/" + kConfigInHome;
  else return {};
  if (config.back() != '/') config += '/';
  const std::string dir = config + kOwnDirectory;
  make_directories(dir);
  return dir;
}

}  // namespace zarin
