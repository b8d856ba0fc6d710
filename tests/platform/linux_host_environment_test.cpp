// What a program run as the host is given: the terminal type for the auto wrap in force, the
// directory of ZARIN's compiled description beside the program, and a plain ASCII character
// type with the user's other locale categories kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/host_environment.h"
#include "platform/linux/terminal_description.h"

namespace zarin {
namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::string>;

// Checks the variables host_environment builds for a program run as the host, and the terminal
// type and directory host_terminal picks. Both are run over tables of cases. Environments are
// sorted on both sides before they are compared, so their order is free, but a missing, extra or
// doubled variable still fails. The host_terminal cases need real files, which a fixture creates
// in a temporary directory.
Env sorted(Env e) {
  std::sort(e.begin(), e.end());
  return e;
}

TEST(HostEnvironment, TermCharacterTypeAndTheDescriptionsDirectory) {
  // A terminal with a directory gets TERMINFO_DIRS set; the fallback's empty one leaves the user's
  // value alone.
  const HostTerminal ours{"zarin-nam", "/opt/zarin/share/zarin/terminfo"};
  const HostTerminal fallback{"vt102", ""};
  // LC_ALL outranks LC_CTYPE, so keeping it would undo LC_CTYPE=C. Its value moves to LANG
  // instead, and LC_MESSAGES goes because LC_ALL had overridden it: fr_FR.UTF-8 still governs the
  // other categories. The colon at the end of TERMINFO_DIRS leaves an empty entry, which ncurses
  // reads as its default location, so the system's descriptions are still found.
  struct Case {
    const char* what;
    Env user;
    HostTerminal terminal;
    Env expected;
    bool host_utf8 = false;
  } cases[] = {
      {"a UTF-8 LANG keeps its other categories",
       {"HOME=/home/u", "TERM=xterm-256color", "LANG=en_US.UTF-8"},
       ours,
       {"HOME=/home/u", "LANG=en_US.UTF-8", "LC_CTYPE=C", "TERM=zarin-nam",
        "TERMINFO_DIRS=/opt/zarin/share/zarin/terminfo:"}},
      {"LC_CTYPE of the user is replaced, the user's TERMINFO_DIRS follow ours",
       {"LC_CTYPE=en_US.UTF-8", "LC_TIME=de_DE.UTF-8", "TERMINFO_DIRS=/usr/local/terminfo"},
       ours,
       {"LC_CTYPE=C", "LC_TIME=de_DE.UTF-8", "TERM=zarin-nam",
        "TERMINFO_DIRS=/opt/zarin/share/zarin/terminfo:/usr/local/terminfo"}},
      {"LC_ALL, which would override the character type, becomes LANG",
       {"LC_ALL=fr_FR.UTF-8", "LC_MESSAGES=de_DE.UTF-8", "LANG=en_US.UTF-8", "LANGUAGE=fr"},
       ours,
       {"LANG=fr_FR.UTF-8", "LANGUAGE=fr", "LC_CTYPE=C", "TERM=zarin-nam",
        "TERMINFO_DIRS=/opt/zarin/share/zarin/terminfo:"}},
      {"an empty LC_ALL counts for nothing",
       {"LC_ALL=", "LC_MESSAGES=de_DE.UTF-8"},
       ours,
       {"LC_CTYPE=C", "LC_MESSAGES=de_DE.UTF-8", "TERM=zarin-nam",
        "TERMINFO_DIRS=/opt/zarin/share/zarin/terminfo:"}},
      {"without our description the user's database stays as it is",
       {"TERM=screen", "TERMINFO_DIRS=/usr/local/terminfo"},
       fallback,
       {"LC_CTYPE=C", "TERM=vt102", "TERMINFO_DIRS=/usr/local/terminfo"}},
      {"a host taken to speak UTF-8 keeps the user's character type, LC_ALL too",
       {"LC_ALL=fr_FR.UTF-8", "LC_CTYPE=en_US.UTF-8", "LANG=en_US.UTF-8", "TERM=xterm"},
       ours,
       {"LC_ALL=fr_FR.UTF-8", "LC_CTYPE=en_US.UTF-8", "LANG=en_US.UTF-8", "TERM=zarin-nam",
        "TERMINFO_DIRS=/opt/zarin/share/zarin/terminfo:"},
       true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sorted(host_environment(c.user, c.terminal, c.host_utf8)), sorted(c.expected)) << c.what;
}

// A scratch directory for each test; the process id in its name keeps test programs running side
// by side apart.
class DescriptionBeside : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("zarin-terminfo-" + std::to_string(getpid()));
    // An earlier run with the same process id may have died before its clean-up, and a leftover
    // entry would change what is found.
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  // The content is no real terminfo entry: the lookup has to be satisfied with a file of the right
  // name in the right place.
  void file(const fs::path& relative) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "compiled";
  }
  fs::path root_;
};

TEST_F(DescriptionBeside, IsFoundInTheBuildTreeOrTheInstallationElseVt102) {
  // The build tree: terminfo/ beside the program, filed by first letter.
  file("build/terminfo/z/zarin");
  file("build/terminfo/z/zarin-nam");
  // An installation, filed by the letter's code in hex (file systems without case).
  file("prefix/share/zarin/terminfo/7a/zarin-nam");
  // The program files are never created, only their paths count. For prefix/bin/zarin the
  // directory is reached through the parent of bin. Without auto wrap zarin-nam is there; with it
  // zarin is wanted, and the answer is vt102 without a directory.
  struct Case {
    const char* program;
    bool auto_wrap;
    const char* term;
    const char* dir;  // relative to the root, "" for none
  } cases[] = {
      {"build/zarin", true, "zarin", "build/terminfo"},
      {"build/zarin", false, "zarin-nam", "build/terminfo"},
      {"prefix/bin/zarin", false, "zarin-nam", "prefix/share/zarin/terminfo"},
      {"prefix/bin/zarin", true, "vt102", ""},  // that entry was not compiled
      {"elsewhere/zarin", false, "vt102", ""},
  };
  for (const Case& c : cases) {
    const HostTerminal t = host_terminal(c.auto_wrap, root_ / c.program);
    EXPECT_EQ(t.term, c.term) << c.program << " " << c.auto_wrap;
    // The empty case is made separately, since joining "" to the root would give the root with a
    // slash, not an empty string.
    EXPECT_EQ(t.terminfo_dir, *c.dir ? (root_ / c.dir).lexically_normal().string() : std::string())
        << c.program << " " << c.auto_wrap;
  }
}

// Under --color the program is told the entries with colours, for the same auto-wrap setting.
TEST_F(DescriptionBeside, WithColoursIsTheColourEntryOfTheAutoWrapSetting) {
  for (const char* name : {"zarin", "zarin-nam", "zarin-color", "zarin-color-nam"}) file(std::string("build/terminfo/z/") + name);
  EXPECT_EQ(host_terminal(true, root_ / "build/zarin", true).term, "zarin-color");
  EXPECT_EQ(host_terminal(false, root_ / "build/zarin", true).term, "zarin-color-nam");
  EXPECT_EQ(host_terminal(false, root_ / "build/zarin", false).term, "zarin-nam");
  EXPECT_EQ(host_terminal(true, root_ / "elsewhere/zarin", true).term, "vt102");
}

}  // namespace
}  // namespace zarin
