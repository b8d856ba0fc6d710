// The real program in tmux with a program on a pty as its host: a capture of the host's output
// ended by Ctrl-F3, a capture the program's end closes (SIGTERM after a burst and in the middle
// of a flood), an upload to a host that stores and echoes what it reads, Ctrl-F2 there and
// back, and a capture whose file may not grow (a file size limit) ending as a full disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "transfer_tmux.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

constexpr char kCtrlZ = '\x1A';

// text, then Ctrl-Z up to the end of its last 128-byte record.
std::string records(const std::string& text) {
  const std::size_t size = text.size() / 128 * 128 + 128;
  return text + std::string(size - text.size(), kCtrlZ);
}

// The captured text: the file without the Ctrl-Z filling its last record.
std::string captured_text(const std::string& file) {
  const std::size_t end = file.find_last_not_of(kCtrlZ);
  return end == std::string::npos ? std::string() : file.substr(0, end + 1);
}


std::string numbered_lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + " of the host's output\r\n";
  return s;
}

// A host that says `ready`, records every byte it reads to the file named first on its command
// line, and answers each read with `answer`, a Python expression of the bytes read (`data`);
// `setup` runs before the first read.
std::string storing_host(const std::string& ready, const std::string& answer, const std::string& setup = "") {
  return "import os, sys, tty\ntty.setraw(0)\nos.write(1, b\"" + ready +
         "\\r\\n\")\nrecord = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_APPEND)\n" + setup +
         "\nwhile True:\n    data = os.read(0, 4096)\n    if not data:\n        break\n"
         "    os.write(record, data)\n    os.write(1, " + answer + ")\n";
}

TEST_F(TransferInTmux, CtrlF3EndsACaptureOfTheHostsOutput) {
  RecordingHost host(dir_);
  TmuxSession p(command(host.command()));
  start(p);
  start_capture(p, "cap.txt");
  const std::string body = numbered_lines(1, 60) + "\x1b[1mbold\x1b[0m and \xe9\x07\r\n\tprompt> ";
  ASSERT_TRUE(host.send("the rest of the line the capture began in\r\n" + body));
  ASSERT_TRUE(last_row_shows(p, "        prompt>"));
  p.keys("C-F3");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return !status_shows(p, "RCV"); }));
  EXPECT_EQ(read_file(dir_ / "cap.txt"), records(body));
  EXPECT_EQ(host.received(), "") << "the user's capture tells the host nothing";
}

TEST_F(TransferInTmux, AnEndingSignalInTheMiddleOfACaptureLeavesEveryReceivedByteInTheFile) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    fs::remove(dir_ / "cap.txt");
    fs::remove(dir_ / "received");
    RecordingHost host(dir_);
    TmuxSession p(command(host.command()));
    start(p);
    start_capture(p, "cap.txt");
    // The last bytes fill no record: only the close writes them.
    const std::string body = numbered_lines(1, 1500) + "END OF THE BURST";
    ASSERT_TRUE(host.send("\r\n" + body));
    ASSERT_TRUE(last_row_shows(p, "END OF THE BURST"));
    ASSERT_EQ(kill(p.pane_pid(), sig), 0);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.ended(); }));
    EXPECT_TRUE(p.shows("ZARIN Terminated..."));
    EXPECT_EQ(read_file(dir_ / "cap.txt"), records(body));
  }
}

TEST_F(TransferInTmux, ACaptureOutlivesTheLineItCameFrom) {
  const std::string body = numbered_lines(1, 500) + "the host's last words";
  std::ofstream(dir_ / "body.txt", std::ios::binary) << body;
  write_host("once.sh", "stty raw -echo\nprintf 'once ready\\r\\n'\nhead -c 1 >/dev/null\nprintf '\\r\\n'\ncat " +
                            shell_quote((dir_ / "body.txt").string()) + "\n");
  TmuxSession p(command("sh " + (dir_ / "once.sh").string()));
  start(p, "once ready");
  start_capture(p, "cap.txt");
  p.keys("g");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("program ended"); })) << "the line stays up";
  EXPECT_TRUE(status_shows(p, "RCV"));
  p.keys("C-F8");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.ended(); }));
  EXPECT_EQ(read_file(dir_ / "cap.txt"), records(body));
}

TEST_F(TransferInTmux, SigtermDuringAFloodLeavesAnUnbrokenRunOfWhatWasReceived) {
  write_host("flood.py", R"(import os, sys, tty
tty.setraw(0)
os.write(1, b"flood ready\r\n")
os.read(0, 1)
i = 0
while True:
    os.write(1, b"%08d\r\n" % i)
    i += 1
)");
  TmuxSession p(command("python3 " + (dir_ / "flood.py").string()));
  start(p, "flood ready");
  start_capture(p, "cap.txt");
  p.keys("g");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return fs::exists(dir_ / "cap.txt") && fs::file_size(dir_ / "cap.txt") > 200'000; }));
  ASSERT_EQ(kill(p.pane_pid(), SIGTERM), 0);
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.ended(); }));
  const std::string file = read_file(dir_ / "cap.txt");
  ASSERT_EQ(file.size() % 128, 0u);
  const std::string text = captured_text(file);
  // Whole lines counting up from the first one after the line the capture began in, then
  // the beginning of the next line.
  const int first = std::stoi(text.substr(0, 8));
  const std::size_t lines = text.size() / 10;
  std::string expected;
  for (std::size_t n = 0; n <= lines; ++n) {
    char line[16];
    std::snprintf(line, sizeof line, "%08d\r\n", first + static_cast<int>(n));
    expected += line;
  }
  EXPECT_GT(lines, 20'000u);
  EXPECT_TRUE(expected.compare(0, text.size(), text) == 0) << "a hole or a changed byte in the capture";
}

// SIGKILL gives the program no chance to write anything: what it had shown a tenth of a second
// before must be in the file already, under a flood and under a host that never pauses long.
TEST_F(TransferInTmux, WhatWasShownATenthOfASecondBeforeASigkillIsInTheCapture) {
  write_host("lines.py", R"(import os, sys, time, tty
tty.setraw(0)
os.write(1, b"lines ready\r\n")
os.read(0, 1)
pause = float(sys.argv[1])
i = 0
while True:
    os.write(1, b"%08d %.6f\r\n" % (i, time.monotonic()))
    i += 1
    if pause:
        time.sleep(pause)
)");
  const struct {
    const char* name;
    const char* pause;
  } hosts[] = {{"a flood", "0"}, {"a line every 2 ms", "0.002"}};
  for (const auto& h : hosts) {
    SCOPED_TRACE(h.name);
    fs::remove(dir_ / "cap.txt");
    TmuxSession p(command("python3 " + (dir_ / "lines.py").string() + " " + h.pause));
    start(p, "lines ready");
    start_capture(p, "cap.txt");
    p.keys("g");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto looked = std::chrono::steady_clock::now();
    const std::vector<std::string> rows = p.screen();
    std::this_thread::sleep_until(looked + std::chrono::milliseconds(100));
    ASSERT_EQ(kill(p.pane_pid(), SIGKILL), 0);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.ended(); }));
    // The last whole line shown: a number and a time with its six decimals.
    std::string last;
    for (int r = 0; r < 24; ++r) {
      const std::string& row = rows[static_cast<std::size_t>(r)];
      const std::size_t dot = row.find('.');
      if (row.size() > 9 && row[8] == ' ' && dot != std::string::npos && row.size() == dot + 7) last = row;
    }
    ASSERT_FALSE(last.empty()) << "no line of the host's shown";
    const std::string file = read_file(dir_ / "cap.txt");
    EXPECT_NE(file.find(last + "\r\n"), std::string::npos)
        << "line " << last.substr(0, 8) << " was shown; the file ends with "
        << file.substr(file.size() > 60 ? file.size() - 60 : 0);
    // Whole lines counting up from the first one after the line the capture began in.
    ASSERT_GE(file.size(), 9u);
    const int first = std::stoi(file.substr(0, 8));
    std::size_t at = 0;
    for (int n = first; file.find("\r\n", at) != std::string::npos; ++n) {
      char number[16];
      std::snprintf(number, sizeof number, "%08d ", n);
      ASSERT_EQ(file.compare(at, 9, number), 0) << "a hole in the capture at byte " << at;
      at = file.find("\r\n", at) + 2;
    }
  }
}

TEST_F(TransferInTmux, AnUploadArrivesByteExactWithCrForCrLf) {
  write_host("store.py", storing_host("store ready", "data"));  // the echo the terminal shows while it sends
  std::string text, expected;
  for (int i = 0; text.size() < 100 * 1024; ++i) {
    const std::string line = "interface gi0/" + std::to_string(i) + " description uplink number " +
                             std::to_string(i * 7) + " !$%&/()=?";
    text += line + "\r\n";
    expected += line + "\r";
  }
  std::ofstream(dir_ / "config.txt", std::ios::binary) << text;
  TmuxSession p(command("python3 " + (dir_ / "store.py").string() + " " + (dir_ / "stored").string()));
  start(p, "store ready");
  p.keys("C-F4");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Enter Name of the PC File to Transmit"); }));
  p.keys(shell_quote("~/config.txt") + " Enter");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Should a CTRL-Z be transmitted?"); }, 60));
  p.keys("n Enter");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return read_file(dir_ / "stored").size() >= expected.size(); }));
  EXPECT_EQ(read_file(dir_ / "stored"), expected);
  EXPECT_TRUE(p.shows("Transmission Started"));
  EXPECT_FALSE(p.shows("Transmission Canceled"));
  const std::string last_line = expected.substr(expected.rfind('\r', expected.size() - 2) + 1, 30);
  EXPECT_TRUE(p.shows(last_line)) << "the host's echo is shown";
}

// Linux text has LF alone at its line ends; it goes out with CR for each, as CR LF text does.
// The host answers each CR with the prompt "$", the turnaround a text upload waits for.
TEST_F(TransferInTmux, AnUploadOfLinuxTextKeepsItsLineEnds) {
  write_host("prompts.py", storing_host("prompting host ready", R"(b"\r\n$" * data.count(b"\r"))"));
  const std::string text = "one\ntwo\r\nthree\n\nfour";
  const std::string sent = "one\rtwo\rthree\r\rfour";
  std::ofstream(dir_ / "linux.txt", std::ios::binary) << text;
  TmuxSession p(command("python3 " + (dir_ / "prompts.py").string() + " " + (dir_ / "got").string()));
  start(p, "prompting host ready");
  // A text upload from Ctrl-F4; then a plain one the host asks for, which ends with Ctrl-Z.
  p.keys("C-F4");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Enter Name of the PC File to Transmit"); }));
  p.keys("linux.txt=t Enter");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return read_file(dir_ / "got").size() >= sent.size(); }));
  EXPECT_EQ(read_file(dir_ / "got"), sent);
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status_shows(p, "ON LINE"); }));
  p.keys("C-F4");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Enter Name of the PC File to Transmit"); }));
  p.keys("linux.txt Enter");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Should a CTRL-Z be transmitted?"); }));
  p.keys("y Enter");
  const std::string both = sent + sent + "\x1a";
  EXPECT_TRUE(TmuxSession::wait_until([&] { return read_file(dir_ / "got").size() >= both.size(); }));
  EXPECT_EQ(read_file(dir_ / "got"), both);
}

TEST_F(TransferInTmux, AnUploadStartedUnderTheHostsXoffSendsEveryByteOnceTheXonComes) {
  const std::string text = "the first byte and all after it";
  std::ofstream(dir_ / "up.txt", std::ios::binary) << text;
  RecordingHost host(dir_);
  TmuxSession p(command(host.command()));
  start(p);
  p.count_bells(dir_ / "bells");
  ASSERT_TRUE(host.send("\x13"));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.screen()[24].substr(41, 1) == "X"; })) << "no XOFF mark";
  p.keys("C-F4");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Enter Name of the PC File to Transmit"); }));
  p.keys("up.txt=t Enter");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Transmission Started"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(host.received(), "") << "held while the host's XOFF is in force";
  ASSERT_TRUE(host.send("\x11"));
  EXPECT_TRUE(TmuxSession::wait_until([&] { return host.received().size() >= text.size(); }));
  EXPECT_EQ(host.received(), text);
  EXPECT_EQ(p.bells(), 0) << "no byte refused";
}

// The host asks for another transfer as soon as the upload's first bytes reach it.
TEST_F(TransferInTmux, TheHostsRequestForATransferDuringAnUploadIsRefused) {
  write_host("asks.py", storing_host("asking host ready", R"(requests.pop() if requests else b"")",
                                     "requests = [sys.argv[2].encode()]"));
  std::string text;  // no line ends: a text upload then never waits for the host
  while (text.size() < 20'000) text += "words of the file that is sent " + std::to_string(text.size()) + " ";
  std::ofstream(dir_ / "up.txt", std::ios::binary) << text;
  for (const std::string request : {"\x1b[?22h", "\x1b[?21h"}) {
    SCOPED_TRACE(request.substr(1));
    fs::remove(dir_ / "got");
    TmuxSession p(command("python3 " + (dir_ / "asks.py").string() + " " + (dir_ / "got").string() + " " +
                          shell_quote(request)));
    start(p, "asking host ready");
    p.keys("C-F4");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Enter Name of the PC File to Transmit"); }));
    p.keys("up.txt=t Enter");
    EXPECT_TRUE(TmuxSession::wait_until([&] { return read_file(dir_ / "got").size() > text.size(); }))
        << p.screen_text();
    std::string got = read_file(dir_ / "got");
    const std::size_t em = got.find('\x19');
    EXPECT_NE(em, std::string::npos) << "the refusal";
    if (em != std::string::npos) got.erase(em, 1);
    EXPECT_TRUE(got == text) << "the file's bytes alone, in order: " << got.size() << " bytes of " << text.size();
    EXPECT_TRUE(TmuxSession::wait_until([&] { return status_shows(p, "ON LINE"); }));
    EXPECT_FALSE(p.shows("Enter Name of the PC File to Receive"));
    EXPECT_FALSE(status_shows(p, "RCV"));
  }
}

TEST_F(TransferInTmux, CtrlF2GoesToADirectoryAndBack) {
  fs::create_directory(dir_ / "sub");
  RecordingHost host(dir_);
  TmuxSession p(command(host.command()));
  start(p);
  p.keys("C-F2");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Enter new default directory"); }));
  EXPECT_TRUE(p.shows(">" + dir_.string()));
  p.keys("sub Enter");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Default directory is now"); }));
  EXPECT_TRUE(p.shows(">" + (dir_ / "sub").string()));
  EXPECT_TRUE(p.shows(" bytes free"));

  // A capture now lands in the new directory; the data files stay where they were.
  start_capture(p, "here.txt");
  p.keys("C-F3");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return !status_shows(p, "RCV"); }));
  EXPECT_TRUE(fs::exists(dir_ / "sub" / "here.txt"));
  p.keys("C-F10");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Press Ctrl F8 to Exit"); }));
  EXPECT_FALSE(fs::exists(dir_ / "sub" / "params.dat"));

  p.keys("C-F2");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Enter new default directory"); }));
  p.keys(".. Enter");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Default directory is now"); }));
  const std::vector<std::string> rows = p.screen();
  bool back = false;
  for (std::size_t r = 0; r + 1 < rows.size(); ++r)
    if (rows[r].rfind("Default directory is now", 0) == 0) back = rows[r + 1] == ">" + dir_.string();
  EXPECT_TRUE(back);
  p.keys("C-F8");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return p.ended(); }));
}

TEST_F(TransferInTmux, AFileThatMayNotGrowEndsTheCaptureAsAFullDisk) {
  constexpr int kLimit = 4096;  // room for the data files, not for the capture
  RecordingHost host(dir_);
  TmuxSession p(command(host.command(), file_size_limit(kLimit)));
  start(p);
  start_capture(p, "cap.txt");
  const std::string fits = numbered_lines(1, 90);
  ASSERT_LT(fits.size(), static_cast<std::size_t>(kLimit));
  ASSERT_TRUE(host.send("\r\n" + fits));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return read_file(dir_ / "cap.txt").size() >= fits.size() / 128 * 128; }));
  // Past the limit with bytes that do not scroll the screen, so that the message stays.
  std::string resets;
  while (resets.size() < 2 * kLimit) resets += "\x1b[0m";
  ASSERT_TRUE(host.send(resets));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Disk full. Receive terminated"); }));
  EXPECT_TRUE(TmuxSession::wait_until([&] { return !status_shows(p, "RCV"); }));
  EXPECT_EQ(read_file(dir_ / "cap.txt"), (fits + resets).substr(0, kLimit)) << "what fitted is kept";

  ASSERT_TRUE(host.send("\r\nstill working"));
  EXPECT_TRUE(last_row_shows(p, "still working"));
  p.keys("x");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return host.received() == "x"; })) << "keys still reach the host";
  p.keys("C-F8");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return p.ended(); }));
  EXPECT_TRUE(p.shows("ZARIN Terminated..."));
}

}  // namespace
}  // namespace zarin::test
