// Installing: `cmake --install` into a prefix of its own puts the program, its help pages and its
// manual page where a user looks for them; the installed program, started from a directory
// with no help.dat, shows the shipped pages and keeps its data files in the user's
// configuration directory, and the manual page renders.
#include <gtest/gtest.h>

#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

// Every test works on an install of its own: SetUp runs `cmake --install` from the build tree into
// a prefix below a directory named after the test, the test bodies look at what landed there, and
// TearDown removes it all. No test depends on what another left behind, at the price of one
// install each.
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run_output("command -v cmake").empty()) GTEST_SKIP() << "no cmake";
    dir_ = fresh_test_directory("install", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    prefix_ = dir_ / "prefix";
    // cmake's exit status is not looked at; the program's presence in the prefix decides. With
    // stderr folded into the log, a failed install explains itself in the assertion's message.
    const std::string log = run_output("cmake --install " + shell_quote(ZARIN_BUILD_TREE) +
                                       " --prefix " + shell_quote(prefix_.string()) + " 2>&1");
    ASSERT_TRUE(fs::exists(prefix_ / "bin/zarin")) << log;
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when dir_ is still empty and there is nothing to
    // remove.
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
  fs::path prefix_;
};

TEST_F(Installed, TheProgramItsHelpAndItsManualPageGoWhereAUserLooks) {
  EXPECT_EQ(read_file(prefix_ / "share/zarin/help.dat"), read_file(ZARIN_SOURCE_TREE "/data/help.dat"));
  EXPECT_TRUE(fs::exists(prefix_ / "share/man/man1/zarin.1"));
  EXPECT_TRUE((fs::status(prefix_ / "bin/zarin").permissions() & fs::perms::owner_exec) != fs::perms::none);
}

TEST_F(Installed, StartedFromAnotherDirectoryItShowsTheShippedHelp) {
  if (run_output("command -v tmux").empty()) GTEST_SKIP() << "no tmux";
  const fs::path elsewhere = dir_ / "elsewhere";
  // Only named here, not created: the check for params.dat below it holds only if the directories
  // come into being during the run.
  const fs::path home = dir_ / "home";
  fs::create_directories(elsewhere);
  const std::string help = read_file(prefix_ / "share/zarin/help.dat");
  // The text before the first carriage return is what the top row must equal; without one, substr
  // would take the whole file.
  const std::string first_line = help.substr(0, help.find('\r'));
  // By a relative name through PATH, as a user starts it.
  TmuxSession p("cd " + shell_quote(elsewhere.string()) + " && HOME=" + shell_quote(home.string()) +
                    " XDG_CONFIG_HOME= PATH=" + shell_quote((prefix_ / "bin").string()) +
                    ":$PATH zarin --com1 exec:/bin/cat",
                "zarin-install");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Press any key"); })) << "no banner";
  p.keys("Space");
  // The status line shows that the banner is gone, so Alt-H is not sent too early.
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.row(24).starts_with(U"ON LINE"); }));
  p.keys("M-h");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return p.screen()[0] == first_line; }));
  EXPECT_FALSE(fs::exists(elsewhere / "help.dat"));
  EXPECT_TRUE(fs::exists(home / ".config/zarin/params.dat")) << "the data files in the user's configuration";
  EXPECT_FALSE(fs::exists(elsewhere / "params.dat")) << "nothing where it was started";
}

TEST_F(Installed, TheManualPageRenders) {
  if (run_output("command -v man").empty()) GTEST_SKIP() << "no man";
  // `col -b` removes the backspace overstriking man may use for bold, which would split the words
  // searched for. Errors join the page, so the last check sees warnings too.
  const std::string page = run_output("MANWIDTH=80 MANPAGER=cat man -l " +
                                      shell_quote((prefix_ / "share/man/man1/zarin.1").string()) +
                                      " 2>&1 | col -b");
  // The newlines on both sides accept a heading only when it stands alone at the left margin: an
  // indented "KEYS" in running text does not count.
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "LINES", "PRINTERS",
                              "KEYS", "FILES", "ENVIRONMENT", "EXIT STATUS"})
    EXPECT_NE(page.find("\n" + std::string(section) + "\n"), std::string::npos) << section;
  for (const char* text : {"--com1 LINE", "--utf8", "--terminfo", "exec:COMMAND", "TERM=zarin", "tcp:HOST:PORT",
                           "|COMMAND", "Ctrl-F8", "Alt-F", "help.dat", "~/.config/zarin/", "COMSPEC"})
    EXPECT_NE(page.find(text), std::string::npos) << text;
  EXPECT_EQ(page.find("TERM=vt102"), std::string::npos) << "an exec: line is told ZARIN's own description";
  EXPECT_EQ(page.find("warning"), std::string::npos) << page;
}

}  // namespace
}  // namespace zarin::test
