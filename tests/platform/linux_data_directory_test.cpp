// Where the data files go without ZARIN=: the user's configuration directory, made private
// when it is not there, and left as it is when it is.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/linux/data_directory.h"

namespace zarin {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(DataDirectory, TheUsersConfigurationDirectoryMadePrivate) {
  const fs::path tmp = fs::temp_directory_path() / ("zarin-data-dir-" + std::to_string(getpid()));
  struct Case {
    const char* what;
    std::string xdg;  // "-": not set
    std::string home;
    std::string expected;  // "" for none
  } cases[] = {
      {"XDG_CONFIG_HOME", (tmp / "xdg").string(), (tmp / "home").string(), (tmp / "xdg/zarin/").string()},
      {"XDG_CONFIG_HOME with a slash", (tmp / "xdg2/").string(), "-", (tmp / "xdg2/zarin/").string()},
      {"without it, ~/.config", "-", (tmp / "home").string(), (tmp / "home/.config/zarin/").string()},
      {"a relative one is not used", "config", (tmp / "home2").string(), (tmp / "home2/.config/zarin/").string()},
      {"an empty one is not used", "", (tmp / "home3").string(), (tmp / "home3/.config/zarin/").string()},
      {"no HOME either: none", "-", "-", ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    const auto given = [](const std::string& v) { return v == "-" ? nullptr : v.c_str(); };
    const std::string dir = user_data_directory(given(c.xdg), given(c.home));
    EXPECT_EQ(dir, c.expected) << c.what;
    if (c.expected.empty()) continue;
    EXPECT_TRUE(fs::is_directory(dir)) << c.what;
    EXPECT_EQ(mode_of(dir), 0700u) << c.what;
    EXPECT_EQ(mode_of(fs::path(dir).parent_path().parent_path()), 0700u) << c.what << ": the parent it made";
  }
  // A directory that is there keeps its mode.
  fs::remove_all(tmp);
  fs::create_directories(tmp / "shared/zarin");
  fs::permissions(tmp / "shared/zarin", fs::perms(0750));
  EXPECT_EQ(user_data_directory((tmp / "shared").c_str(), nullptr), (tmp / "shared/zarin/").string());
  EXPECT_EQ(mode_of(tmp / "shared/zarin"), 0750u);
  fs::remove_all(tmp);
}

}  // namespace
}  // namespace zarin
