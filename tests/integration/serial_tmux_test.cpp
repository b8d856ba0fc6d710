// The real program in tmux with COM1 a pty used as a serial device, the test playing the host
// at its master, and with COM1 a program on a pty: bytes reach the screen, a held screen stops
// the host with one XOFF and releases it with an XON, a far end that goes away is told on the
// screen with the way to get it back (a pty only by Alt-R, a serial device by itself), keys
// typed on a dead line beep; a host that speaks UTF-8 (--utf8) is shown in the PC's glyphs, its
// malformed bytes as substitutes, and typed characters reach it in UTF-8. A telnet: line to
// ser2net shows the far port's signals; one to a server that never answers holds nothing up.
#include <termios.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/utf8.h"
#include "serial/pty_device.h"
#include "serial/ser2net_server.h"
#include "serial/tcp_listener.h"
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
  void start(const std::string& line, const std::string& options = "") {
    session_ = std::make_unique<TmuxSession>("ZARIN=" + dir_.string() + " " + binary_ + " --com1 " +
                                                 shell_quote(line) + " --com2 /nonexistent/com2 " + options,
                                             "zarin-serial");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("Press any key"); })) << "no banner";
    session_->keys("Space");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return status().starts_with(U"ON LINE  V8.1"); }))
        << "no status line";
  }
  std::u32string status() { return session_->row(kStatusRow); }
  // Holds the screen (Shift-F12), then floods it with 40 long lines and `tail` until the
  // program stops the host; returns what the host received up to the XOFF.
  std::string hold_and_flood(PtyDevice& device, const std::string& tail) {
    session_->keys("S-F12");
    EXPECT_TRUE(TmuxSession::wait_until([&] { return status().substr(35, 3) == U"SCR"; }));
    std::string flood;
    for (int i = 0; i < 40; ++i) flood += "line " + std::to_string(i) + " " + std::string(64, 'x') + "\r\n";
    device.write(flood + tail);
    std::string flow;
    TmuxSession::wait_until([&] { return (flow += device.read_for(50)).find('\x13') != std::string::npos; });
    return flow;
  }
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
  std::string flow = hold_and_flood(device, "end of the flood\r\n");
  flow += device.read_for(1000);
  EXPECT_EQ(flow, "\x13");
  EXPECT_FALSE(session_->shows("end of the flood"));

  session_->keys("S-F12");
  EXPECT_TRUE(shows("end of the flood"));
  TmuxSession::wait_until([&] { return (flow += device.read_for(50)).size() >= 2; });
  EXPECT_EQ(flow, "\x13\x11");
}

// A restart empties the ring; a host it had stopped is told to go on at once.
TEST_F(SerialInTmux, ARestartWithTheHostStoppedLetsItGoOn) {
  PtyDevice device;
  start(device.path());
  std::string flow = hold_and_flood(device, "");
  ASSERT_EQ(flow.find('\x13'), 0u);
  session_->keys("C-F10");  // waits as type-ahead behind the held screen
  session_->keys("S-F12");
  TmuxSession::wait_until([&] { return (flow += device.read_for(50)).size() >= 2; });
  EXPECT_EQ(flow, "\x13\x11");
  device.write("the host goes on\r\n");
  EXPECT_TRUE(shows("the host goes on"));
}

// Automatic XON/XOFF switched off in SETUP B while the host is stopped: the host is told to go
// on, and what is typed reaches it.
TEST_F(SerialInTmux, SwitchingFlowControlOffWithTheHostStoppedLetsItGoOn) {
  PtyDevice device;
  start(device.path());
  std::string flow = hold_and_flood(device, "");
  ASSERT_EQ(flow.find('\x13'), 0u);
  session_->keys("C-F1");  // type-ahead behind the held screen
  session_->keys("S-F12");
  ASSERT_TRUE(shows("ZARIN SETUP A"));
  session_->keys("5");
  ASSERT_TRUE(shows("ZARIN SETUP B"));
  for (int i = 0; i < 13; ++i) session_->keys("Space");
  session_->keys("6");
  session_->keys("Escape");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status().starts_with(U"ON LINE"); }));
  TmuxSession::wait_until([&] { return (flow += device.read_for(50)).size() >= 2; });
  EXPECT_EQ(flow, "\x13\x11");
  session_->keys("abc");
  TmuxSession::wait_until([&] { return (flow += device.read_for(50)).size() >= 5; });
  EXPECT_EQ(flow, "\x13\x11" "abc");
}

// A host that resets the terminal and draws its menu in the same write gets its menu shown.
TEST_F(SerialInTmux, TextRightBehindTheHostsResetIsShown) {
  PtyDevice device;
  start(device.path());
  device.write("old text\r\n");
  ASSERT_TRUE(shows("old text"));
  device.write("\x1b" "cMAIN MENU\r\n1) first\r\n2) second\r\n");
  EXPECT_TRUE(shows("2) second"));
  EXPECT_TRUE(shows("MAIN MENU"));
  EXPECT_TRUE(shows("Press Ctrl F8 to Exit"));
  EXPECT_FALSE(session_->shows("old text"));
}

// The pty's name is the next new terminal's: the program leaves that terminal alone (its
// modes, its input, our keys) until the user installs the port again with Alt-R.
TEST_F(SerialInTmux, APtyThatGoesAwayStaysDeadUntilAltR) {
  PtyDevice device;
  start(device.path());
  device.write("first host\r\n");
  ASSERT_TRUE(shows("first host"));
  device.unplug();
  EXPECT_TRUE(shows("COM1: " + device.path() + ": "));
  EXPECT_TRUE(shows("Ctrl-F10 or Alt-R opens the line again"));
  EXPECT_EQ(status().substr(59, 10), U"          ") << "no modem signals on a dead line";

  device.plug_in();
  const termios before = device.settings();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  session_->keys("keys");
  EXPECT_EQ(device.read_for(500), "") << "our keys do not go into another terminal";
  EXPECT_EQ(device.settings().c_lflag, before.c_lflag) << "its modes are left as they were";
  EXPECT_EQ(status().substr(59, 10), U"          ");

  session_->keys("M-r");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status().substr(59, 10) == U"DSR CTS CD"; }));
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

TEST_F(SerialInTmux, ATelnetLineToSer2netCarriesBytesAndShowsTheFarPortsSignals) {
  if (!ser2net_installed()) GTEST_SKIP() << "ser2net is not installed";
  PtyDevice device;
  Ser2net server(device.path(), {Ser2net::Accepter::kRfc2217});
  start("telnet:" + server.host_port());
  // The pty behind ser2net has no modem signals: none shows, where a raw line shows all.
  EXPECT_TRUE(TmuxSession::wait_until([&] { return status().substr(59, 10) == U"          "; })) << session_->screen()[kStatusRow];
  // Set up at the line's 1200 bit/s once ser2net has it open (at 9600 of its own).
  EXPECT_TRUE(TmuxSession::wait_until([&] {
    const termios t = device.settings();
    return cfgetospeed(&t) == B1200;
  }));
  device.write("hello through ser2net\r\n");
  EXPECT_TRUE(shows("hello through ser2net"));
  session_->keys("abc");
  std::string got;
  TmuxSession::wait_until([&] { return (got += device.read_for(50)).size() >= 3; });
  EXPECT_EQ(got, "abc");
}

TEST_F(SerialInTmux, ASilentTelnetServerHoldsNothingUpAndIsToldOnce) {
  Listener server;
  start(server.line("telnet"));  // banner and status line with the connection made
  ASSERT_GE(server.accept_peer(), 0);
  session_->keys("abc");
  EXPECT_NE(server.read_for(300).find("abc"), std::string::npos);
  EXPECT_TRUE(shows("no answer from the server about port control"));
  session_->keys("C-F1");
  EXPECT_TRUE(shows("ZARIN SETUP A"));
}

TEST_F(SerialInTmux, AUtf8HostsBoxesAndAccentsShowAsThePcsGlyphs) {
  PtyDevice device;
  start(device.path(), "--utf8");
  // What the host sends and what the screen shows: beta is shown by the PC's sharp s.
  const std::u32string rows[][2] = {
      {U"\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510 \u2554\u2550\u2557", {}},
      {U"\u2502d\u00E9j\u00E0 \u00FC\u00F1\u2502 \u2551\u2588\u2551 \u03B1\u03B2\u03C0 \u2264 \u00B0 \u2192\u2190\u2191 \u263A",
       U"\u2502d\u00E9j\u00E0 \u00FC\u00F1\u2502 \u2551\u2588\u2551 \u03B1\u00DF\u03C0 \u2264 \u00B0 \u2192\u2190\u2191 \u263A"},
      {U"\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518 \u255A\u2550\u255D \u2591\u2592\u2593", {}},
  };
  std::string text;
  for (const auto& r : rows) {
    for (char32_t c : r[0]) append_utf8(text, c);
    text += "\r\n";
  }
  device.write("\x1b[H\x1b[2J" + text + "done\r\n");
  ASSERT_TRUE(shows("done"));
  for (int r = 0; r < 3; ++r) {
    const std::u32string& shown = rows[r][1].empty() ? rows[r][0] : rows[r][1];
    EXPECT_EQ(session_->row(r).substr(0, shown.size() + 1), shown + U" ") << "row " << r;
  }
}

// Each malformed input stands on a line of its own between a number and "ok": the substitutes
// and then "ok" intact.
TEST_F(SerialInTmux, AUtf8HostsMalformedBytesShowAsSubstitutesAndLoseNothing) {
  PtyDevice device;
  start(device.path(), "--utf8");
  constexpr char32_t S = U'\u2592';  // the substitute
  struct Case { std::string bytes; std::u32string shown; } cases[] = {
      {"\xA9", {S}},                          // a continuation byte alone
      {"\xC3", {S}},                          // a lead without its continuation
      {"\xE2\x94", {S}},                      // two of three
      {"\xF0\x9F\x98", {S}},                  // three of four
      {"\xC3\xC3\xA9", {S, U'\u00E9'}},       // a lead broken off by a lead
      {"\xC0\xAF", {S, S}},                   // an overlong slash
      {"\xED\xA0\x80", {S, S, S}},            // a surrogate
      {"\xF4\x90\x80\x80", {S, S, S, S}},     // beyond U+10FFFF
      {"\xFF\xFE", {S, S}},                   // bytes that begin nothing
      {"\xC2\x9B" "2J", {S, U'2', U'J'}},     // CSI as UTF-8 acts as nothing
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", {S, S}},  // characters the PC lacks
  };
  std::string text = "\x1b[H\x1b[2J";
  for (std::size_t i = 0; i < std::size(cases); ++i) text += std::to_string(i) + ":" + cases[i].bytes + "ok\r\n";
  device.write(text + "done\r\n");
  ASSERT_TRUE(shows("done"));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::u32string expected = code_points(std::to_string(i) + ":") + cases[i].shown + U"ok";
    EXPECT_EQ(session_->row(static_cast<int>(i)).substr(0, expected.size() + 1), expected + U" ") << "case " << i;
  }
}

TEST_F(SerialInTmux, TypedCharactersReachAUtf8HostInUtf8AndAnyOtherAsPcCodes) {
  struct Case { std::string options, sent; } cases[] = {
      {"--utf8", "\xC3\xA9\xE2\x94\x80\xE2\x82\xAC" "x"},
      {"", "\x82\xC4" "x"},  // the euro sign is refused
  };
  for (const Case& c : cases) {
    PtyDevice device;
    start(device.path(), c.options);
    session_->keys("-l " + shell_quote("\u00E9\u2500\u20AC" "x"));
    std::string got;
    TmuxSession::wait_until([&] { return (got += device.read_for(50)).find('x') != std::string::npos; });
    EXPECT_EQ(got, c.sent) << c.options;
    session_.reset();
  }
}

}  // namespace
}  // namespace zarin::test
