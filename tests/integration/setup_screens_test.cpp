// The real program in tmux: setup over a screen of host text and back, storing the user memory,
// a speed change reaching the serial device, and Ctrl-F8.
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

// Drives the real program in tmux with keystrokes and judges it by its screen rows, its stored
// params.dat or the speed set on a pty. Screen changes lag behind the keys, so tests wait for the
// row that proves one step before they send a key that depends on it. The fixture gives each test
// a directory holding a small host script and the program's stored data; all but the speed test
// run that script as COM1.
bool row_starts(TmuxSession& p, int row, const std::string& start) {
  return TmuxSession::wait_until([&] { return p.screen()[row].rfind(start, 0) == 0; });
}

class SetupInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = real_program();
    if (binary_.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
    dir_ = fresh_test_directory("setup-it", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    host_ = dir_ / "host.sh";
    // Thirty lines and a prompt overfill the 24 rows, so the prompt ends up on row 23, and with no
    // newline the cursor stays behind it. The final sleep keeps the program on the line from
    // ending during the test. The temporary stream closes with the statement, so the script is
    // complete before it is run.
    std::ofstream(host_) << "sleep 1\n"
                            "i=1; while [ $i -le 30 ]; do echo \"host line $i of some text\"; i=$((i+1)); done\n"
                            "printf 'prompt> '\n"
                            "exec sleep 600\n";
  }
  void TearDown() override {
    // After a skip dir_ is still empty and there is nothing to remove.
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::string command(const std::string& options) {
    // The options go in unquoted, so a caller quotes each value that the shell could split, as
    // exec_host does.
    return "ZARIN=" + shell_quote(dir_.string()) + " " + shell_quote(binary_) + " " + options;
  }
  std::string exec_host() { return "--com1 " + shell_quote("exec:sh " + host_.string()); }

  // Past the banner, with the host's text on the screen.
  void start(TmuxSession& p) {
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Press any key"); })) << "no banner";
    p.keys("Enter");
  }

  std::string binary_;
  fs::path dir_;
  fs::path host_;
};

// Keeps rows 0 to 23, the host's text, and leaves the status row below them out of the comparison.
std::vector<std::string> emulation_rows(std::vector<std::string> rows) {
  rows.resize(24);
  return rows;
}

void setup_and_back(TmuxSession& p) {
  ASSERT_TRUE(row_starts(p, 23, "prompt>")) << "no host text";
  const std::vector<std::string> before = emulation_rows(p.screen());
  const std::string cursor = p.cursor();

  p.keys("C-F1");
  ASSERT_TRUE(row_starts(p, 0, "ZARIN SETUP A"));
  EXPECT_EQ(p.screen()[22].substr(0, 9), "        T");
  p.keys("5");
  ASSERT_TRUE(row_starts(p, 0, "ZARIN SETUP B"));
  EXPECT_EQ(p.screen()[23], " 1 X100 2 0X11 3 0000 4 1100 5 00XX 6 0100 7 XX10");
  // After two Tabs, 6 flips the first switch of group 2, so 0X11 becomes 1X11 on row 23.
  p.keys("Tab Tab");
  p.keys("6");  // margin bell on
  ASSERT_TRUE(row_starts(p, 23, " 1 X100 2 1X11"));
  p.keys("Escape");
  // The repaint may arrive in pieces, so the rows are polled until they match, and only then is
  // the cursor compared.
  ASSERT_TRUE(TmuxSession::wait_until([&] { return emulation_rows(p.screen()) == before; }));
  EXPECT_EQ(p.cursor(), cursor);
}

TEST_F(SetupInTmux, SetupComesBackToTheTerminalAsItWas) {
  TmuxSession p(command(exec_host()));
  start(p);
  setup_and_back(p);
}

TEST_F(SetupInTmux, MonochromeSetupComesBackToTheTerminalAsItWas) {
  TmuxSession p(command("--mono " + exec_host()));
  start(p);
  setup_and_back(p);
}

TEST_F(SetupInTmux, ShiftSStoresExactlyTheChangedBytes) {
  TmuxSession p(command(exec_host()));
  start(p);
  const fs::path params = dir_ / "params.dat";
  // Waiting for the full 165 bytes, offsets 00h to A4h, keeps a half-written file from becoming
  // the baseline.
  ASSERT_TRUE(TmuxSession::wait_until([&] { return read_file(params).size() == 165; })) << "no params.dat";
  const std::string created = read_file(params);

  p.keys("C-F1");
  ASSERT_TRUE(row_starts(p, 0, "ZARIN SETUP A"));
  p.keys("5");
  ASSERT_TRUE(row_starts(p, 0, "ZARIN SETUP B"));
  p.keys("Tab Tab");
  p.keys("6");  // margin bell, offset 04h
  p.keys("5");
  ASSERT_TRUE(row_starts(p, 0, "ZARIN SETUP A"));
  p.keys("L");  // turnaround character, offset A4h
  p.keys("S");
  ASSERT_TRUE(row_starts(p, 22, "New USER MEMORY File Created"));
  // The message gives way to the ruler again; Escape is sent only after that.
  ASSERT_TRUE(row_starts(p, 22, "        T"));
  p.keys("Escape");

  const std::string stored = read_file(params);
  ASSERT_EQ(stored.size(), 165u);
  std::vector<int> changed;
  for (int i = 0; i < 165; ++i)
    if (stored[i] != created[i]) changed.push_back(i);
  // Comparing the whole list also catches a byte that was changed without being asked for; A4h is
  // 164, the last byte of the file.
  EXPECT_EQ(changed, (std::vector<int>{0x04, 0xA4}));
  EXPECT_EQ(stored[0x04], 1);
  EXPECT_EQ(stored[0xA4], '%');
}

TEST_F(SetupInTmux, ASpeedChangeReachesTheDevice) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  TmuxSession p(command(std::string("--com1 ") + name));
  start(p);
  // The settings belong to the terminal, not to a descriptor, so the test's own slave end sees
  // what the program sets through the name.
  auto speed = [&] {
    termios t{};
    tcgetattr(slave, &t);
    return cfgetospeed(&t);
  };
  EXPECT_TRUE(TmuxSession::wait_until([&] { return speed() == B1200; })) << "installed at the setup's speed";
  p.keys("C-F1");
  ASSERT_TRUE(row_starts(p, 0, "ZARIN SETUP A"));
  // The 5 moves on to SETUP B, where the 7 steps the speed from 1200 to 2400.
  p.keys("57");
  ASSERT_TRUE(row_starts(p, 20, " P=8N1    T/R=2400"));
  p.keys("Escape");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return speed() == B2400; }));
  close(slave);
  close(master);
}

TEST_F(SetupInTmux, CtrlF8EndsTheProgram) {
  TmuxSession p(command(exec_host()));
  start(p);
  // With the prompt shown the host is in its long sleep, so the end that follows comes from the
  // key and not from the host.
  ASSERT_TRUE(row_starts(p, 23, "prompt>"));
  p.keys("C-F8");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return p.ended(); }));
  EXPECT_TRUE(p.shows("ZARIN Terminated..."));
}

}  // namespace
}  // namespace zarin::test
