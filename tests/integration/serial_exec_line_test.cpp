// exec:COMMAND as COM1: a real program on a pty is the host, started when the port is first
// installed; the line ends with the program and an install starts it again.
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/linux/line_port.h"
#include "serial/real_line.h"

namespace zarin::test {
namespace {

TEST(SerialExecLine, RunsTheProgramAsTheHost) {
  RealLine line("exec:echo hello; cat");
  EXPECT_NE(line.take_until("hello\r\n").find("hello\r\n"), std::string::npos);
  EXPECT_EQ(line.serial().modem_status() & 0xF0, kMsrCd | kMsrDsr | kMsrCts);
  for (char c : std::string("typed\r")) line.serial().serial_send_byte(static_cast<uint8_t>(c));
  // The pty echoes what it is given, then cat gives it back.
  EXPECT_EQ(line.take_until("typed\r\ntyped\r\n"), "typed\r\ntyped\r\n");
}

// The program is told ZARIN's own description, the one for the auto wrap in force when it
// starts, found beside the program; the character type is plain ASCII, whatever the user's
// locale says, and the user's other categories stay.
TEST(SerialExecLine, TheProgramSeesZarinOf24By80AndAnAsciiCharacterType) {
  setenv("LANG", "C.UTF-8", 1);
  setenv("LC_MESSAGES", "C.UTF-8", 1);
  unsetenv("LC_ALL");
  struct Case { uint8_t auto_wrap; const char* term; const char* margins; } cases[] = {
      {0, "zarin-nam", "no-am"},
      {1, "zarin", "am"},
  };
  for (const Case& c : cases) {
    RealLine line(
        "exec:echo term=$TERM; stty size; locale charmap; echo messages=$LC_MESSAGES; "
        "if tput am; then echo am; else echo no-am; fi; echo done",
        false);
    line.sys().settings().record().auto_wrap = c.auto_wrap;
    line.serial().serial_install();  // the program starts here: what it says first must stay
    const std::string got = line.take_until("done\r\n");
    EXPECT_NE(got.find(std::string("term=") + c.term + "\r\n"), std::string::npos) << got;
    EXPECT_NE(got.find("24 80\r\n"), std::string::npos) << got;
    EXPECT_NE(got.find("ANSI_X3.4-1968\r\n"), std::string::npos) << got;
    EXPECT_NE(got.find("messages=C.UTF-8\r\n"), std::string::npos) << got;
    EXPECT_NE(got.find(std::string("\n") + c.margins + "\r\n"), std::string::npos)
        << "tput reads the compiled entry: " << got;
  }
}

TEST(SerialExecLine, TheLineEndsWithTheProgramAndAnInstallRunsItAgain) {
  RealLine line("exec:echo bye");
  EXPECT_EQ(line.take_until("bye\r\n"), "bye\r\n");
  EXPECT_EQ(line.wait_notice(), "COM1: program ended" + std::string(kReopenHint));
  EXPECT_EQ(line.serial().modem_status() & 0xF0, 0);
  line.serial().serial_send_byte('x');  // dropped
  line.serial().rx_flush();  // before the install: the program may speak at once
  line.serial().serial_release();
  line.serial().serial_install();
  EXPECT_EQ(line.take_until("bye\r\n"), "bye\r\n");
}

TEST(SerialExecLine, ReleaseAndInstallKeepARunningProgram) {
  RealLine line("exec:echo pid $$; cat");
  const std::string first = line.take_until("\r\n");
  line.serial().serial_release();
  line.serial().serial_install();
  line.serial().serial_send_byte('q');
  line.serial().serial_send_byte('\r');
  EXPECT_EQ(line.take_until("q\r\nq\r\n"), "q\r\nq\r\n");
  EXPECT_EQ(line.port().take_notice(), "");
  EXPECT_NE(first.find("pid "), std::string::npos);
}

TEST(SerialExecLine, ShutdownEndsTheProgram) {
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  {
    RealLine line("exec:echo pid $$; exec sleep 30");
    const std::string got = line.take_until("\r\n");
    ASSERT_EQ(got.rfind("pid ", 0), 0u) << got;
    pid = std::stoi(got.substr(4));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_NE(kill(pid, 0), 0) << "the program is gone and reaped";
}

TEST(SerialExecLine, AFloodFromTheProgramArrivesWhole) {
  RealLine line("exec:seq 1 20000");
  std::string expected;
  for (int i = 1; i <= 20000; ++i) expected += std::to_string(i) + "\r\n";
  std::string got;
  line.wait_until(
      [&] {
        while (!line.serial().rx_empty()) got.push_back(static_cast<char>(line.serial().rx_take()));
        return got.size() >= expected.size();
      },
      10000);
  // XON/XOFF reach the program's terminal, which stops and starts its output.
  EXPECT_EQ(got.size(), expected.size());
  const auto diff = std::mismatch(got.begin(), got.end(), expected.begin());
  EXPECT_EQ(diff.first - got.begin(), static_cast<long>(got.size()))
      << "differs from " << testing::PrintToString(std::string(diff.first, got.end()).substr(0, 30)) << " vs "
      << testing::PrintToString(std::string(diff.second, expected.end()).substr(0, 30));
}

// The program writes and ends while nothing is taken: what the receiver read before the end is
// handed over whole once the ring has room again, and only then is the line taken as ended.
TEST(SerialExecLine, WhatWasReadBeforeTheProgramEndedArrivesWhole) {
  RealLine line("exec:head -c 3000 /dev/zero | tr '\\0' x");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(line.take_until(std::string(3000, 'x'), 3000), std::string(3000, 'x'));
  EXPECT_EQ(line.wait_notice(), "COM1: program ended" + std::string(kReopenHint));
}

TEST(SerialExecLine, XoffStopsTheProgramsOutputAndXonStartsIt) {
  RealLine line("exec:read go; echo late");
  line.serial().serial_send_byte(kXoff);
  for (char c : std::string("go\r")) line.serial().serial_send_byte(static_cast<uint8_t>(c));
  EXPECT_EQ(line.take_until("late", 500).find("late"), std::string::npos);
  line.serial().serial_send_byte(kXon);
  EXPECT_NE(line.take_until("late").find("late"), std::string::npos);
}

TEST(SerialExecLine, AProgramInRawModeGetsXonAndXoffAsData) {
  RealLine line("exec:stty raw -echo; echo ready; head -c 2 | od -An -tx1");
  line.take_until("ready");
  line.serial().serial_send_data_byte(kXoff);
  line.serial().serial_send_data_byte(kXon);
  EXPECT_NE(line.take_until("13 11").find("13 11"), std::string::npos);
}

}  // namespace
}  // namespace zarin::test
