// The real program in tmux against a host that acts as a Hayes modem (echo, "OK" to AT
// commands, "CONNECT" to a dial command, "OK" to "+++"): the dialing directory dials what was
// typed into it and hangs up, and a macro edited on its screen goes out on Alt-F1.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

// The modem script prints this after it has set raw mode and opened both logs, so bytes sent once
// it is on the screen are recorded. The text must match the one in the script.
constexpr const char* kModemReady = "modem ready";

// The modem: every byte it gets is recorded, with the time it came (CLOCK_MONOTONIC, as the
// test's steady clock), and echoed.
constexpr const char* kHayesModem = R"(import os, sys, time, tty
tty.setraw(0)
record = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_APPEND)
times = open(sys.argv[2], "a", buffering=1)
os.write(1, b"modem ready\r\n")
command = b""
pluses = 0
while True:
    data = os.read(0, 1024)
    if not data:
        break
    for b in data:
        os.write(record, bytes([b]))
        times.write("%.6f %d\n" % (time.monotonic(), b))
        os.write(1, bytes([b]))
        if b == 0x2B:
            pluses += 1
            if pluses == 3:
                os.write(1, b"\r\nOK\r\n")
                pluses = 0
                command = b""
            continue
        pluses = 0
        if b == 13:
            text = command.strip().upper()
            command = b""
            if text.startswith(b"ATD"):
                os.write(1, b"\r\nCONNECT 1200\r\n")
            elif text.startswith(b"AT"):
                os.write(1, b"\r\nOK\r\n")
        else:
            command += bytes([b])
)";

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One line of the "times" log, such as "12.345678 65". The byte is a decimal number, so it is read
// as an int, not a char.
struct Arrival {
  double at;
  int byte;
};

class ListKeysInTmux : public ::testing::Test {
 protected:
  // TearDown also runs after a skip or a failed assertion here, so it must cope with an empty dir_
  // and a null session_.
  void SetUp() override {
    const std::string binary = real_program();
    if (binary.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
    if (run_output("command -v python3").empty()) GTEST_SKIP() << "no python3";
    // Short: a ZARIN= value of more than 64 characters is not taken.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Twelve characters still tell the tests apart: TheDirectory, AMacroEdited, AnUmlautType.
    dir_ = fresh_test_directory("lists", test.substr(0, 12));
    ASSERT_LE(dir_.string().size(), 64u);
    std::ofstream(dir_ / "modem.py") << kHayesModem;
    // The order matters to the script: argv[1] is the raw bytes, argv[2] the arrival times.
    const std::string modem = "exec:python3 " + (dir_ / "modem.py").string() + " " +
                              (dir_ / "received").string() + " " + (dir_ / "times").string();
    session_ = std::make_unique<TmuxSession>(
        "ZARIN=" + shell_quote(dir_.string()) + " " + shell_quote(binary) + " --com1 " + shell_quote(modem),
        "zarin-lists");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows("Press any key"); })) << "no banner";
    session_->keys("Space");
    // The first start creates params.dat, dialer.dat and macro.dat, two seconds each.
    ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->shows(kModemReady); }, 20)) << "no modem";
    ASSERT_TRUE(TmuxSession::wait_until([&] { return fs::exists(dir_ / "macro.dat"); }, 20));
    ASSERT_TRUE(row_starts(24, "ON LINE"));
  }
  // The session ends before its directory goes, since the modem keeps both logs open there.
  void TearDown() override {
    session_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  bool row_starts(int row, const std::string& start) {
    return TmuxSession::wait_until([&] { return session_->screen()[row].rfind(start, 0) == 0; });
  }
  std::string received() { return read_file(dir_ / "received"); }
  // Compares the whole log since the modem started, not just what came since the last call. The
  // wait ends once enough bytes are there; the comparison then reads the log again, so a wrong or
  // extra byte fails.
  bool received_is(const std::string& bytes) {
    return TmuxSession::wait_until([&] { return received().size() >= bytes.size(); }) && received() == bytes;
  }
  // The modem logs one line per byte in the order received, so entry i here is the time of byte i
  // in received().
  std::vector<Arrival> arrivals() {
    std::vector<Arrival> out;
    std::istringstream in(read_file(dir_ / "times"));
    Arrival a;
    while (in >> a.at >> a.byte) out.push_back(a);
    return out;
  }

  fs::path dir_;
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(ListKeysInTmux, TheDirectoryDialsWhatWasTypedAndHangsUp) {
  TmuxSession& p = *session_;
  p.keys("C-F9");
  ASSERT_TRUE(row_starts(0, "ZARIN Dialing Directory"));
  // The name field is 20 columns wide and filled with dashes, and the dial command follows it.
  // Typing "Ann" leaves 17 dashes, so ATDT stays in its column.
  EXPECT_EQ(p.screen()[12], "--------------------ATDT");
  p.keys("Ann Tab 555-1234");
  ASSERT_TRUE(row_starts(12, "Ann-----------------ATDT555-1234"));
  p.keys("F1");
  // The hyphen of 555-1234 is shown in the directory but not sent: 11 characters and a carriage
  // return make 12 bytes.
  EXPECT_TRUE(received_is("ATDT5551234\r")) << received();
  EXPECT_TRUE(TmuxSession::wait_until([&] { return p.shows("CONNECT 1200"); })) << "the modem's answer";
  EXPECT_TRUE(p.shows("ATDT5551234")) << "its echo";
  EXPECT_TRUE(row_starts(24, "ON LINE"));

  p.keys("C-F9");
  ASSERT_TRUE(row_starts(0, "ZARIN Dialing Directory"));
  EXPECT_EQ(p.screen()[12], "Ann-----------------ATDT555-1234") << "the edit stays in memory";
  // Taken before the key is pressed, so the time tmux needs to deliver F5 adds to the first pause
  // measured below.
  const double f5 = now_seconds();
  p.keys("F5");
  // 12 bytes of dialing, 3 of "+++" and 5 of "ATH0\r" make 20. The pauses alone take four seconds,
  // hence the longer patience.
  EXPECT_TRUE(TmuxSession::wait_until([&] { return received().size() >= 20; }, 10));
  EXPECT_EQ(received(), "ATDT5551234\r+++ATH0\r");
  EXPECT_TRUE(row_starts(24, "Phone line ON Hook (hang up)."));
  const std::vector<Arrival> got = arrivals();
  ASSERT_EQ(got.size(), 20u);
  // Byte 12 is the first plus, byte 14 the last and byte 15 the A of ATH0.
  EXPECT_GE(got[12].at - f5, 2.0) << "two silent seconds before +++";
  EXPECT_GE(got[15].at - got[14].at, 2.0) << "and two after it";
  // This pause can have an upper limit because the modem timed both of its ends; the first pause
  // starts on the test's side.
  EXPECT_LT(got[15].at - got[14].at, 3.0);
  p.keys("Escape");
  ASSERT_TRUE(row_starts(24, "ON LINE"));
  EXPECT_TRUE(TmuxSession::wait_until([&] { return p.shows("ATH0"); })) << "the answers shown after the editor";
}

TEST_F(ListKeysInTmux, AMacroEditedOnItsScreenGoesOutOnAltF1) {
  TmuxSession& p = *session_;
  p.keys("M-k");
  ASSERT_TRUE(row_starts(0, "ZARIN Macro Keys"));
  // The tilde is stored as typed and goes out as a carriage return, so "ATZ~" reaches the modem as
  // "ATZ\r".
  p.keys(shell_quote("ATZ~"));
  p.keys("C-x");
  p.keys("F4");
  ASSERT_TRUE(row_starts(24, "New Macro Key File written to disk."));
  const std::string file = read_file(dir_ / "macro.dat");
  ASSERT_EQ(file.size(), 720u);
  // Ctrl-X is stored as 18h right after the text. It is not sent when the macro is played.
  EXPECT_EQ(file.substr(20, 5), "ATZ~\x18");
  p.keys("Escape");
  ASSERT_TRUE(row_starts(24, "ON LINE"));
  p.keys("M-F1");
  EXPECT_TRUE(received_is("ATZ\r")) << received();
  EXPECT_TRUE(TmuxSession::wait_until([&] { return p.shows("OK"); })) << "the modem's answer";
}

// Each umlaut is two bytes in UTF-8 but one PC code in the file and on the line: ü is 81h and ß is
// E1h.
TEST_F(ListKeysInTmux, AnUmlautTypedIntoAMacroIsStoredAndSentAsTheKeySendsIt) {
  TmuxSession& p = *session_;
  p.keys("M-k");
  ASSERT_TRUE(row_starts(0, "ZARIN Macro Keys"));
  p.count_bells(dir_ / "bells");
  p.keys(shell_quote("grüß~"));
  p.keys("C-x");
  // Waits for the edited text to appear before F4 saves it.
  ASSERT_TRUE(TmuxSession::wait_until([&] { return session_->screen()[12].find("grüß~") != std::string::npos; }))
      << p.screen_text();
  p.keys("F4");
  ASSERT_TRUE(row_starts(24, "New Macro Key File written to disk."));
  EXPECT_EQ(read_file(dir_ / "macro.dat").substr(20, 6), "gr\x81\xE1~\x18") << "the PC codes";
  EXPECT_EQ(p.bells(), 0);
  p.keys("Escape");
  ASSERT_TRUE(row_starts(24, "ON LINE"));
  p.keys("M-F1");
  EXPECT_TRUE(received_is("gr\x81\xE1\r")) << received();
  p.keys(shell_quote("ü"));
  // The log still holds the macro's five bytes, so the single key adds only the last 81h.
  EXPECT_TRUE(received_is("gr\x81\xE1\r\x81")) << "what the same key sends to the host";
}

}  // namespace
}  // namespace zarin::test
