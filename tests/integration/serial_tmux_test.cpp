// The real program in tmux with COM1 a pty used as a serial device, the test playing the host
// at its master, and with COM1 a program on a pty: bytes reach the screen, a held screen stops
// the host with one XOFF and releases it with an XON, a far end that goes away is told on the
// screen with the way to get it back and a new one is taken up by itself, and keys typed on a
// dead line beep.
#include <termios.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "serial/pty_device.h"
#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStatusRow = 24;

class SerialInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = real_program();
    if (binary_.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
    dir_ = fresh_test_directory("serial-it", ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    session_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  void start(const std::string& line) {
    session_ = std::make_unique<TmuxSession>(
        "ZARIN=" + dir_.string() + " " + binary_ + " --com1 " + shell_quote(line) + " --com2 /nonexistent/com2",
        "zarin-serial");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("Press any key"); })) << "no banner";
    session_->keys("Space");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return status().starts_with(U"ON LINE  V8.1"); }))
        << "no status line";
  }
  std::u32string status() { return session_->row(kStatusRow); }
  // Waits for the text; on failure the screen is printed.
  bool shows(const std::string& text) {
    if (TmuxSession::wait_until([&] { return session_->shows(text); })) return true;
    std::string all;
    for (const std::string& r : session_->screen()) all += r + "\n";
    ADD_FAILURE() << "not shown: " << text << "\n" << all;
    return false;
  }

  std::string binary_;
  fs::path dir_;
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(SerialInTmux, ADeviceIsSetUpAndCarriesBytesBothWays) {
  PtyDevice device;
  start(device.path());
  const termios t = device.settings();
  EXPECT_EQ(cfgetospeed(&t), B1200);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  device.write("hello from the host\r\n");
  EXPECT_TRUE(shows("hello from the host"));
  session_->keys("abc");
  std::string got;
  TmuxSession::wait_until([&] { return (got += device.read_for(50)).size() >= 3; });
  EXPECT_EQ(got, "abc");
}

TEST_F(SerialInTmux, AHeldScreenStopsTheHostOnceAndReleasesIt) {
  PtyDevice device;
  start(device.path());
  session_->keys("S-F12");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status().substr(35, 3) == U"SCR"; }));
  std::string flood;
  for (int i = 0; i < 40; ++i) flood += "line " + std::to_string(i) + " " + std::string(64, 'x') + "\r\n";
  flood += "end of the flood\r\n";
  device.write(flood);
  std::string flow;
  TmuxSession::wait_until([&] { return (flow += device.read_for(50)).find('\x13') != std::string::npos; });
  flow += device.read_for(1000);
  EXPECT_EQ(flow, "\x13");
  EXPECT_FALSE(session_->shows("end of the flood"));

  session_->keys("S-F12");
  EXPECT_TRUE(shows("end of the flood"));
  TmuxSession::wait_until([&] { return (flow += device.read_for(50)).size() >= 2; });
  EXPECT_EQ(flow, "\x13\x11");
}

TEST_F(SerialInTmux, AFarEndThatGoesAwayIsToldAndANewOneIsTakenUp) {
  PtyDevice device;
  start(device.path());
  device.write("first host\r\n");
  ASSERT_TRUE(shows("first host"));
  device.unplug();
  EXPECT_TRUE(shows("COM1: " + device.path() + ": "));
  EXPECT_EQ(status().substr(59, 10), U"          ") << "no modem signals on a dead line";

  device.plug_in();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // reopened within about a second
  device.write("second host\r\n");
  EXPECT_TRUE(shows("second host"));
  session_->keys("C-F8");
}

// The end is told with the way back; keys typed meanwhile beep, and Alt-R starts the program
// again.
TEST_F(SerialInTmux, AProgramIsTheHostAndItsEndIsTold) {
  start("exec:echo hello from exec; read line; echo got $line");
  EXPECT_TRUE(shows("hello from exec"));
  EXPECT_EQ(status().substr(59, 10), U"DSR CTS CD");
  session_->keys("typed Enter");
  EXPECT_TRUE(shows("got typed"));
  EXPECT_TRUE(shows("COM1: program ended"));
  EXPECT_TRUE(shows("Ctrl-F10 or Alt-R opens the line again."));
  session_->count_bells(dir_ / "bells");
  session_->keys("y");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return session_->bells() >= 1; })) << "a key on a dead line beeps";
  session_->keys("M-r");  // clears the screen, shows the help box and opens the line
  EXPECT_TRUE(TmuxSession::wait_until([&] { return session_->shows("hello from exec") && !session_->shows("got typed"); }))
      << "Alt-R runs the program again";
}

TEST_F(SerialInTmux, AMissingDeviceIsToldAndKeysBeep) {
  start("/nonexistent/ttyUSB9");
  EXPECT_TRUE(shows("COM1: /nonexistent/ttyUSB9: No such file or directory"));
  EXPECT_TRUE(shows("Ctrl-F10 or Alt-R opens the line again."));
  session_->count_bells(dir_ / "bells");
  session_->keys("x");  // refused by the dead line, nothing blocks
  EXPECT_TRUE(TmuxSession::wait_until([&] { return session_->bells() >= 1; })) << "a key on a dead line beeps";
  session_->keys("C-F1");
  EXPECT_TRUE(shows("ZARIN SETUP A"));
}

}  // namespace
}  // namespace zarin::test
