// The user's own shell on an exec: line, the user in a UTF-8 locale. Without --utf8 what the
// shell and its programs print (an en dash, a check mark, a dialog box, a manual page) is
// plain ASCII and the line-drawing set chosen by the description, so no stray byte stops the
// keyboard with an XOFF or leaves the screen in line-drawing characters. The quick start
// itself (zarin-shell) gives a UTF-8 locale --utf8, in the directory it was run from.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <memory>
#include <string>
#include <system_error>

#include "emulator/charsets.h"
#include "platform/cp437_unicode.h"
#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

constexpr int kEmulationRows = 24;
constexpr int kStatusRow = 24;
constexpr int kXoffColumn = 41;

class QuickStartShell : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = real_program();
    if (binary_.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
    for (const char* tool : {"bash", "dialog", "man"})
      if (run_output(std::string("command -v ") + tool).empty()) GTEST_SKIP() << "no " << tool;
    if (run_output("man -w bash 2>/dev/null").empty()) GTEST_SKIP() << "no manual page of bash";
    dir_ = fresh_test_directory("quick-start", "shell");
    // The program without --utf8, with the user in a UTF-8 locale.
    session_ = std::make_unique<TmuxSession>(
        "cd " + shell_quote(dir_.string()) + " && HOME=" + shell_quote(dir_.string()) +
            " LANG=C.UTF-8 LC_ALL= ZARIN=" + shell_quote(dir_.string() + "/") +
            " " + binary_ + " --com1 " + shell_quote("exec:PS1='ready$ ' exec bash --norc --noprofile -i"),
        "zarin-quick");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("Press any key"); })) << "no banner";
    session_->keys("Space");
    ASSERT_TRUE(shows("ready$"));
  }
  void TearDown() override {
    session_.reset();
    // The shell and its programs write their history files into the directory as they end.
    std::error_code ec;
    for (int i = 0; i < 50 && !dir_.empty(); ++i) {
      fs::remove_all(dir_, ec);
      if (!ec) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  bool shows(const std::string& text, int seconds = 15) {
    if (TmuxSession::wait_until([&] { return session_->shows(text); }, seconds)) return true;
    ADD_FAILURE() << "not shown: " << text << "\n" << screen_text();
    return false;
  }
  void command(const std::string& line) {
    session_->keys(shell_quote(line));
    session_->keys("Enter");
  }
  std::string screen_text() {
    std::string all;
    for (const std::string& r : session_->screen()) all += r + "\n";
    return all;
  }
  // The row that begins with `start`, or empty.
  std::u32string printed_row(const std::string& start) {
    const std::u32string wanted = code_points(start);
    for (int r = 0; r < kEmulationRows; ++r) {
      const std::u32string row = session_->row(r);
      if (row.starts_with(wanted)) return row;
    }
    return {};
  }
  // A glyph that only the line-drawing set puts on the screen (box lines, the diamond, ...).
  static bool line_drawing_glyph(char32_t c) {
    for (uint8_t b : line_drawing_table)
      if (b >= 0x80 && cp437_to_unicode(b) == c) return true;
    return false;
  }

  std::string binary_;
  fs::path dir_;
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(QuickStartShell, UnicodeTextADialogBoxAndAManualPageLeaveTheKeyboardAndTheScreenSound) {
  command("locale charmap; printf 'en dash \\u2013 check \\u2713\\n'");
  EXPECT_TRUE(shows("ANSI_X3.4-1968"));
  EXPECT_TRUE(TmuxSession::wait_until([&] { return !printed_row("en dash ").empty(); })) << screen_text();
  for (char32_t c : printed_row("en dash ")) EXPECT_LT(c, 0x80u) << "the shell prints plain ASCII\n" << screen_text();

  command("dialog --msgbox 'Hello from dialog' 6 30");
  ASSERT_TRUE(shows("Hello from dialog"));
  ASSERT_TRUE(shows("\u250c")) << "the box is drawn with ZARIN's line-drawing characters";
  session_->keys("Enter");
  ASSERT_TRUE(shows("ready$"));

  command("man bash");
  ASSERT_TRUE(shows("BASH(1)"));
  session_->keys("q");

  command("clear; echo lqk-xmj-done");
  ASSERT_TRUE(shows("lqk-xmj-done")) << "the keyboard still reaches the shell";
  EXPECT_NE(session_->row(kStatusRow)[kXoffColumn], U'X') << "no XOFF from the host";
  for (int r = 0; r < kEmulationRows; ++r)
    for (char32_t c : session_->row(r)) EXPECT_FALSE(line_drawing_glyph(c)) << "row " << r << "\n" << screen_text();
}

// The quick start as a user runs it: zarin-shell from a directory of the user's, in a repository
// whose build stands ready. A UTF-8 locale is kept by the shell, whose UTF-8 output ZARIN
// decodes, so a check mark does not stop the keyboard with its 93h; any other locale is the
// program's plain ASCII. The data files go to the user's configuration directory.
class QuickStartScript : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = real_program();
    if (binary_.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
    if (run_output("command -v bash").empty()) GTEST_SKIP() << "no bash";
    static int count = 0;  // a short directory, so that its name fits a line of the screen
    dir_ = fresh_test_directory("qs", std::to_string(++count));
    const fs::path repo = dir_ / "repo";
    fs::create_directories(repo / "scripts");
    fs::create_directories(repo / "build");
    fs::create_directories(dir_ / "work");
    fs::copy_file(ZARIN_SOURCE_TREE "/zarin-shell", repo / "zarin-shell");
    std::ofstream(repo / "scripts/build") << "#!/bin/sh\nexit 0\n";  // the build is done
    fs::create_symlink(binary_, repo / "build/zarin");
    std::ofstream(dir_ / "shell") << "#!/bin/sh\nPS1='ready$ ' exec bash --norc --noprofile -i\n";
    for (const fs::path& p : {repo / "zarin-shell", repo / "scripts/build", dir_ / "shell"})
      fs::permissions(p, fs::perms::owner_all);
  }
  void TearDown() override {
    session_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  // zarin-shell by a relative name from the directory "work", with `locale` the user's.
  void start(const std::string& locale) {
    session_ = std::make_unique<TmuxSession>(
        "unset LC_ALL LC_CTYPE LANG ZARIN XDG_CONFIG_HOME; export " + locale + " HOME=" +
            shell_quote((dir_ / "home").string()) + " SHELL=" + shell_quote((dir_ / "shell").string()) +
            "; cd " + shell_quote((dir_ / "work").string()) + " && ../repo/zarin-shell",
        "zarin-quick-script");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("Press any key"); }))
        << session_->screen_text();
    session_->keys("Space");
    ASSERT_TRUE(shows("ready$"));
  }
  bool shows(const std::string& text) {
    if (TmuxSession::wait_until([&] { return session_->shows(text); })) return true;
    ADD_FAILURE() << "not shown: " << text << "\n" << session_->screen_text();
    return false;
  }
  void command(const std::string& line) {
    session_->keys(shell_quote(line));
    session_->keys("Enter");
  }

  std::string binary_;
  fs::path dir_;
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(QuickStartScript, AUtf8LocaleIsKeptAndACheckMarkLeavesTheKeyboardWorking) {
  start("LANG=C.UTF-8");
  command("locale charmap; printf '\\342\\234\\223 checked\\n'");
  EXPECT_TRUE(shows("UTF-8")) << "the shell keeps the user's locale";
  EXPECT_TRUE(shows("\u2592 checked")) << "decoded: a character the PC lacks is the shaded block";
  command("echo typed-after-$((6*7))");
  EXPECT_TRUE(shows("typed-after-42")) << "the keyboard still reaches the shell";
  EXPECT_NE(session_->row(kStatusRow)[kXoffColumn], U'X') << "no XOFF from the host";
}

TEST_F(QuickStartScript, TheShellStartsWhereItWasRunAndTheDataFilesAreTheUsers) {
  start("LC_ALL=C");
  command("locale charmap; pwd");
  EXPECT_TRUE(shows("ANSI_X3.4-1968")) << "no UTF-8 locale: the program's plain ASCII";
  EXPECT_TRUE(shows((dir_ / "work").string())) << "the directory the user ran it from";
  EXPECT_TRUE(fs::exists(dir_ / "home/.config/zarin/params.dat"));
  EXPECT_FALSE(fs::exists(dir_ / "work/params.dat"));
  EXPECT_FALSE(fs::exists(dir_ / "repo/params.dat"));
}

}  // namespace
}  // namespace zarin::test
