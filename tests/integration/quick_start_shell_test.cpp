// The quick start's setting: the user's own shell on an exec: line, in a UTF-8 locale. What the
// shell and its programs print (an en dash, a check mark, a dialog box, a manual page) is
// plain ASCII and the line-drawing set chosen by the description, so no stray byte stops the
// keyboard with an XOFF or leaves the screen in line-drawing characters.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <memory>
#include <string>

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
    // As zarin-shell starts it, with the user in a UTF-8 locale.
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

}  // namespace
}  // namespace zarin::test
