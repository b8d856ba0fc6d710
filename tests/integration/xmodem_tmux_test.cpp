// XMODEM the way a user runs it: the real program in tmux on a shell (an exec: line), lrzsz's
// sx or rx typed into that shell, then Ctrl-F3 or Ctrl-F4 with "=c", "=x" or "=k". The file arrives
// padded with 1Ah to whole blocks and the far end ends with success; SIGTERM in the middle of
// a transfer ends the program with the blocks received so far in the file.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "transfer/noisy_line.h"
#include "transfer_tmux.h"

namespace zarin::test {
namespace {

std::string random_file(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string padded(const std::string& data) {
  const std::size_t blocks = (data.size() + 127) / 128;
  return data + std::string(blocks * 128 - data.size(), '\x1A');
}

bool lrzsz_installed() { return !run_output("command -v sx && command -v rx").empty(); }

struct Case {
  const char* name;
  bool to_zarin;         // sx sends to the program; otherwise rx receives from it
  const char* peer;      // the command typed into the shell, before its file name
  const char* option;    // typed after the program's file name
  std::size_t size;
};

class XmodemInTmux : public TransferInTmux {
 protected:
  void SetUp() override {
    TransferInTmux::SetUp();
    if (IsSkipped()) return;
    if (!lrzsz_installed()) GTEST_SKIP() << "lrzsz is not installed";
  }
};

class XmodemCasesInTmux : public XmodemInTmux, public testing::WithParamInterface<Case> {};

TEST_P(XmodemCasesInTmux, TheFileArrivesPaddedAndTheFarEndEndsWithSuccess) {
  const Case& c = GetParam();
  for (const char* f : {"sends.bin", "got.bin", "far.status"}) std::filesystem::remove(dir_ / f);
  const std::string data = random_file(c.size, static_cast<unsigned>(c.size));
  std::ofstream(dir_ / "sends.bin", std::ios::binary) << data;
  TmuxSession p(shell());
  start(p, "shell$");
  const std::string peer_file = c.to_zarin ? "sends.bin" : "got.bin";
  type(p, std::string(c.peer) + " " + peer_file + "; echo $? >far.status");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows(c.to_zarin ? "receive command now" : "ready to receive"); }));
  if (c.to_zarin) {
    answer(p, "C-F3", "Enter Name of the PC File to Receive", std::string("got.bin") + c.option);
  } else {
    answer(p, "C-F4", "Enter Name of the PC File to Transmit", std::string("sends.bin") + c.option);
  }
  ASSERT_TRUE(TmuxSession::wait_until([&] { return !read_file(dir_ / "far.status").empty(); }, 120))
      << "the far end goes on:\n" << p.screen_text();
  EXPECT_EQ(read_file(dir_ / "far.status"), "0\n");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("XMODEM Terminated") && status_shows(p, "ON LINE"); }, 120))
      << p.screen_text();
  EXPECT_FALSE(p.shows("XMODEM Canceled")) << p.screen_text();
  EXPECT_TRUE(read_file(dir_ / "got.bin") == padded(data)) << read_file(dir_ / "got.bin").size() << " bytes";
}

const Case kCases[] = {
    {"SxToCtrlF3Crc", true, "sx -X", "=c", 300'000},
    {"SxToCtrlF3Checksum", true, "sx -X", "=x", 129},
    {"CtrlF4ToRxCrc", false, "rx -X -c", "=x", 300'000},
    {"CtrlF4ToRxChecksum", false, "rx -X", "=x", 129},
    // 1K: the file's tail of 992 bytes comes to a whole 1024 either way it is sent.
    {"SxKToCtrlF3OneK", true, "sx -k", "=k", 300'000},
    {"CtrlF4OneKToRxCrc", false, "rx -c", "=k", 300'000},
};
INSTANTIATE_TEST_SUITE_P(Lrzsz, XmodemCasesInTmux, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// rx typed into the shell answers the EOT as it ends, and its shell's prompt can come before
// the answer (or alone: rx flushes its terminal as it ends, and the answer can go with it). Its
// start character comes at once, before the file name is typed. Five sendings in a row each
// start at once and end with "EOT Transmitted", without an error, with the file arrived whole.
TEST_F(XmodemInTmux, SendingsToRxTypedIntoTheShellEndWithTheEot) {
  const std::string data = random_file(100, 21);
  std::ofstream(dir_ / "sends.bin", std::ios::binary) << data;
  TmuxSession p(shell());
  start(p, "shell$");
  for (int run = 1; run <= 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string got = "got" + std::to_string(run) + ".bin", status = "far" + std::to_string(run) + ".status";
    type(p, "clear; rx -X " + got + "; echo $? >" + status);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("ready to receive " + got); })) << p.screen_text();
    answer(p, "C-F4", "Enter Name of the PC File to Transmit", "sends.bin=x");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return !read_file(dir_ / status).empty(); }, 30)) << p.screen_text();
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("XMODEM Terminated") && status_shows(p, "ON LINE"); }, 30))
        << p.screen_text();
    EXPECT_EQ(read_file(dir_ / status), "0\n");
    EXPECT_TRUE(p.shows("Holding for NAK or CRC Code   -   Checksum mode")) << p.screen_text();
    EXPECT_FALSE(p.shows("Holding for NAK or CRC Code  ** TIMEOUT **")) << p.screen_text();
    EXPECT_TRUE(p.shows("EOT Transmitted")) << p.screen_text();
    EXPECT_FALSE(p.shows("Error")) << p.screen_text();
    EXPECT_FALSE(p.shows("XMODEM Canceled")) << p.screen_text();
    EXPECT_TRUE(read_file(dir_ / got) == padded(data)) << read_file(dir_ / got).size() << " bytes";
  }
}

// "=k" shows the progress box over the top rows while it runs, XMODEM's own lines going on
// below it, the transfer's mark on the status line, and the end line once it is over.
TEST_F(XmodemInTmux, AOneKReceiveShowsTheProgressBoxWhileItRuns) {
  const std::string data = random_file(3'000'000, 24);
  std::ofstream(dir_ / "sends.bin", std::ios::binary) << data;
  TmuxSession p(shell());
  start(p, "shell$");
  type(p, "sx -k sends.bin; echo $? >far.status");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("receive command now"); }));
  answer(p, "C-F3", "Enter Name of the PC File to Receive", "got.bin=k");
  std::vector<std::string> mid;
  ASSERT_TRUE(TmuxSession::wait_until([&] {
    mid = p.screen();
    return mid[2].find(",") != std::string::npos && mid[2].find(" bytes") != std::string::npos;
  }, 60)) << p.screen_text();
  std::string shown;
  for (const std::string& row : mid) shown += row + "\n";
  RecordProperty("mid_transfer", shown);
  EXPECT_NE(mid[0].find("XMODEM-1K receive"), std::string::npos) << shown;
  EXPECT_NE(mid[1].find("File        got.bin"), std::string::npos) << shown;
  EXPECT_NE(mid[3].find("Rate        "), std::string::npos) << shown;
  EXPECT_NE(mid[3].find("/s"), std::string::npos) << shown;
  EXPECT_NE(mid[6].find("Ctrl-X or Ctrl-C cancels"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Received Block"), std::string::npos) << "the lines go on below the box:\n" << shown;
  EXPECT_EQ(shown.substr(0, shown.find("Received Block")).find("Holding for SOH"), shown.find("\nHolding") + 1)
      << "no line in the box's rows:\n" << shown;
  EXPECT_NE(mid[24].find("1K\u2193 "), std::string::npos) << shown;
  ASSERT_TRUE(TmuxSession::wait_until([&] { return !read_file(dir_ / "far.status").empty(); }, 120)) << p.screen_text();
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("XMODEM-1K receive: 1 file, 3.0 MB in "); }, 30))
      << p.screen_text();
  RecordProperty("after", p.screen_text());
  EXPECT_FALSE(p.shows("Ctrl-X or Ctrl-C cancels")) << p.screen_text();
  EXPECT_EQ(p.screen()[24].find("1K"), std::string::npos) << p.screen_text();
  EXPECT_TRUE(read_file(dir_ / "got.bin") == padded(data)) << read_file(dir_ / "got.bin").size() << " bytes";
}

// sx typed into a shell behind a noisy line: the prompt and the command pass whole, the
// transfer's bytes are spoiled (0.1 % and 1 % of them, seeded). A transfer that ends without
// the cancel has the file whole; one that gives up says so.
TEST_F(XmodemInTmux, OnANoisyLineTheFileArrivesWholeOrTheTransferSaysItWasCanceled) {
  if (noise_proxy().empty()) GTEST_SKIP() << "zarin-noise-proxy is not built beside the tests";
  const std::string data = random_file(1024, 31);
  std::ofstream(dir_ / "sends.bin", std::ios::binary) << data;
  for (const double spoiled : {0.001, 0.01}) {
    SCOPED_TRACE(spoiled);
    for (const char* f : {"got.bin", "far.status"}) std::filesystem::remove(dir_ / f);
    const NoisyLine noise{static_cast<unsigned>(spoiled * 10'000), spoiled, "receive command now", true};
    TmuxSession p(command(noise.through() + " env PS1='shell$ ' HISTFILE=/dev/null bash --norc --noprofile -i"));
    start(p, "shell$");
    type(p, "sx -X sends.bin; echo $? >far.status");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("receive command now"); })) << p.screen_text();
    answer(p, "C-F3", "Enter Name of the PC File to Receive", "got.bin=c");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("XMODEM Terminated") && status_shows(p, "ON LINE"); }, 240))
        << p.screen_text();
    const bool canceled = p.shows("XMODEM Canceled");
    std::printf("[ NOISE    ] sx -> the program in tmux, %.1f %% spoiled: %s\n", 100 * spoiled,
                canceled ? "canceled" : "the file arrived");
    if (!canceled) {
      EXPECT_TRUE(read_file(dir_ / "got.bin") == padded(data)) << read_file(dir_ / "got.bin").size() << " bytes";
    }
  }
}

class XmodemKeysInTmux : public TransferInTmux {};

// Ctrl-X while the transmitter waits for the answer to a block is seen at once, and a second
// one cuts the cancel's drains short. The keys go no further: after the block the host gets
// the CAN of each key, the cancel's CAN and its blank, and nothing more.
TEST_F(XmodemKeysInTmux, CtrlXWhileWaitingForAnAnswerIsSeenAtOnceAndReachesNoHost) {
  RecordingHost host(dir_);
  std::ofstream(dir_ / "sends.bin", std::ios::binary) << "data";
  TmuxSession p(command(host.command()));
  start(p);
  p.keys("C-F4");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Enter Name of the PC File to Transmit"); }));
  p.keys("sends.bin=x Enter");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Holding for NAK or CRC Code"); })) << p.screen_text();
  ASSERT_TRUE(host.send("\x15"));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return host.received().size() == 132; })) << p.screen_text();
  p.keys("C-x");
  // Without the look at the keyboard the key waits for ten answer time-outs.
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Aborted from Keyboard"); }, 5)) << p.screen_text();
  p.keys("C-x");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("XMODEM Terminated") && status_shows(p, "ON LINE"); }, 5))
      << p.screen_text();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // what would follow the cancel
  EXPECT_EQ(host.received().substr(132), "\x18\x18\x18 ");
}

TEST_F(XmodemInTmux, SigtermInTheMiddleOfAReceiveKeepsTheBlocksReceived) {
  const std::string data = random_file(3'000'000, 7);
  std::ofstream(dir_ / "sends.bin", std::ios::binary) << data;
  TmuxSession p(shell());
  start(p, "shell$");
  type(p, "sx -X sends.bin");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("receive command now"); }));
  answer(p, "C-F3", "Enter Name of the PC File to Receive", "got.bin=c");
  const std::filesystem::path got = dir_ / "got.bin";
  ASSERT_TRUE(TmuxSession::wait_until([&] { return std::filesystem::exists(got) && std::filesystem::file_size(got) > 100'000; }, 60));
  ASSERT_EQ(kill(p.pane_pid(), SIGTERM), 0);
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.ended(); }));
  EXPECT_TRUE(p.shows("ZARIN Terminated..."));
  const std::string file = read_file(got);
  EXPECT_EQ(file.size() % 128, 0u);
  EXPECT_LT(file.size(), data.size()) << "the transfer ended before the end of the file";
  EXPECT_TRUE(file == data.substr(0, file.size())) << "what was received is in the file, in order";
}

}  // namespace
}  // namespace zarin::test
