// The real program in tmux: the shell key runs a command processor in the terminal and gives the
// terminal screen, its cursor and the line back; a command processor that is not there says
// so; the help key pages round the shipped help and puts the screen back.
#include <gtest/gtest.h>

#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

// Starts the program in tmux with a recording host on its line, opens the shell or the help, and
// checks that the terminal returns to a snapshot. start() takes that snapshot once the host's text
// has arrived and terminal_is_back() compares against it, so start() has to come first. The
// snapshot covers the upper 24 rows; the 25th, which shows ON LINE, is checked apart from them.
constexpr int kEmulationRows = 24;

std::vector<std::string> emulation_rows(TmuxSession& p) {
  std::vector<std::string> rows = p.screen();
  rows.resize(kEmulationRows);
  return rows;
}

// The first line of each page of the shipped help.
std::vector<std::string> shipped_page_titles() {
  // A '$' ends each page and 0x1A ends the text, so "A\r\n..$B\r\n..$\x1A" gives {"A", "B"}. No
  // page may lack its '$', since finding it is what moves the loop on.
  const std::string help = read_file(ZARIN_SOURCE_TREE "/data/help.dat");
  std::vector<std::string> titles;
  for (std::size_t from = 0; from < help.size() && help[from] != '\x1A';) {
    titles.push_back(help.substr(from, help.find('\r', from) - from));
    from = help.find('$', from) + 1;
  }
  return titles;
}

class ShellAndHelpInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = real_program();
    if (binary_.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
    if (run_output("command -v python3").empty()) GTEST_SKIP() << "no python3";
    dir_ = fresh_test_directory("shell-it", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    host_ = std::make_unique<RecordingHost>(dir_);
  }
  void TearDown() override {
    // The session goes first, which kills its tmux server, before the directory the program works
    // in is removed. After a skipped SetUp() dir_ is still empty and nothing is removed.
    session_.reset();
    host_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The program past its banner with the host's text on the screen and the cursor amid it.
  void start(const std::string& comspec) {
    // The fixed PS1 gives the shell a prompt that a test can wait for.
    session_ = std::make_unique<TmuxSession>(
        "cd " + shell_quote(dir_.string()) + " && ZARIN=" + shell_quote(dir_.string() + "/") +
            " COMSPEC=" + shell_quote(comspec) + " PS1='shell> ' " + shell_quote(binary_) +
            " --com1 " + shell_quote("exec:" + host_->command()),
        "zarin-shell");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("Press any key"); })) << "no banner";
    session_->keys("Space");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows(RecordingHost::kReady); }))
        << "the host did not start";
    // The last sequence, row 8 and column 30 counted from 1, is 29,7 in tmux's count from 0.
    // Seeing the cursor there means the text sent before it has been handled, so the snapshot is
    // not taken too early.
    ASSERT_TRUE(host_->send("\x1b[12;1Hthe host's text\r\n\x1b[1mbold\x1b[m line\x1b[8;30H"));
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->cursor() == "29,7\n"; }));
    before_ = emulation_rows(*session_);
    cursor_ = session_->cursor();
  }
  bool terminal_is_back() {
    return TmuxSession::wait_until([&] {
      return emulation_rows(*session_) == before_ && session_->cursor() == cursor_ &&
             session_->row(24).starts_with(U"ON LINE");
    });
  }

  std::string binary_;
  fs::path dir_;
  std::unique_ptr<RecordingHost> host_;
  std::unique_ptr<TmuxSession> session_;
  std::vector<std::string> before_;
  std::string cursor_;
};

TEST_F(ShellAndHelpInTmux, ACommandAndExitGiveTheTerminalAndTheLineBack) {
  start("/bin/sh");
  session_->keys("M-f");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("shell>"); })) << "no shell";
  // Checked without waiting, which works only because the prompt has already been seen.
  EXPECT_FALSE(session_->shows("the host's text")) << "the shell has the terminal to itself";
  // The terminal in its normal modes: line editing, echo, Return as a new line.
  session_->keys(shell_quote("stty -a | tr ' ;' '\\n\\n' | grep -x -e icrnl -e icanon -e echo | tr '\\n' ' '; echo") +
                 " Enter");
  // grep -x matches whole words, so a mode that is off, such as -echo, does not count. The typed
  // command has -e between the names, so this run of words can only be its output.
  EXPECT_TRUE(TmuxSession::wait_until([&] { return session_->shows("icrnl icanon echo"); }));
  session_->keys(shell_quote("echo marker-$((6*7))") + " Enter");
  // The typed line shows $((6*7)) unexpanded, so 42 proves that the shell ran it.
  ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("marker-42"); }));
  session_->keys("exit Enter");
  EXPECT_TRUE(terminal_is_back()) << "the screen and the cursor as they were";
  EXPECT_EQ(host_->received().find("marker"), std::string::npos) << "the shell's keys were its own";

  ASSERT_TRUE(host_->send("received again"));
  EXPECT_TRUE(TmuxSession::wait_until([&] { return session_->shows("received again"); }));
  session_->keys("x");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return host_->received().find('x') != std::string::npos; }))
      << "keys reach the line again";
}

TEST_F(ShellAndHelpInTmux, ACommandProcessorThatIsNotThereGivesError02) {
  start((dir_ / "no-such-shell").string());
  session_->keys("M-f");
  EXPECT_TRUE(TmuxSession::wait_until(
      [&] { return session_->shows("The Command processor could not be loaded. Error 02."); }));
  EXPECT_TRUE(terminal_is_back());
}

TEST_F(ShellAndHelpInTmux, HelpPagesRoundTheShippedHelpAndEscGivesTheScreenBack) {
  const std::vector<std::string> titles = shipped_page_titles();
  // With only two pages the second would also be the last, and going round from the first could
  // not be told from a step forward.
  ASSERT_GE(titles.size(), 3u);
  start("/bin/sh");
  const auto page_shown = [&](std::size_t n) {
    return TmuxSession::wait_until([&] { return session_->screen()[0] == titles[n]; });
  };
  session_->keys("M-h");
  EXPECT_TRUE(page_shown(0)) << "the data directory has none: the program's own help";
  session_->keys("NPage");
  EXPECT_TRUE(page_shown(1));
  session_->keys("PPage");
  EXPECT_TRUE(page_shown(0));
  session_->keys("PPage");
  EXPECT_TRUE(page_shown(titles.size() - 1)) << "PgUp on the first page shows the last";
  session_->keys("NPage");
  EXPECT_TRUE(page_shown(0)) << "PgDn on the last page shows the first";
  session_->keys("Escape");
  EXPECT_TRUE(terminal_is_back());
}

}  // namespace
}  // namespace zarin::test
