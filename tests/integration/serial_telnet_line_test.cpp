// telnet:HOST:PORT as COM1 against a server the test plays byte by byte: the offers, the far
// port set up once port control is agreed, break, modem signals, flow control and purge as
// COM-port commands, IAC both ways, and servers that refuse, say nothing or go away.
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/line_link.h"
#include "platform/linux/line_port.h"
#include "serial/real_line.h"
#include "serial/tcp_listener.h"

namespace zarin::test {
namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

constexpr int kIac = 0xFF, kWill = 0xFB, kWont = 0xFC, kDo = 0xFD, kDont = 0xFE, kSb = 0xFA, kSe = 0xF0;
constexpr int kBinary = 0, kSga = 3, kComPort = 44;

std::string com(int code, std::initializer_list<int> value) {
  std::string s = bytes({kIac, kSb, kComPort, code});
  for (int v : value) s += v == kIac ? bytes({kIac, kIac}) : bytes({v});
  return s + bytes({kIac, kSe});
}

const std::string kOffer = bytes({kIac, kWill, kBinary, kIac, kDo, kBinary, kIac, kWill, kSga, kIac, kDo, kSga, kIac, kWill, kComPort});
const std::string kAgree = bytes({kIac, kDo, kBinary, kIac, kWill, kBinary, kIac, kDo, kSga, kIac, kWill, kSga, kIac, kDo, kComPort});
// The line's setting at install: 1200 bit/s, eight bits, no parity, one stop bit.
const std::string kSetUp = com(1, {0, 0, 0x04, 0xB0}) + com(2, {8}) + com(3, {1}) + com(4, {1}) + com(5, {1}) +
                           com(5, {14}) + com(11, {0xF0}) + com(5, {8}) + com(5, {11});

void say(Listener& server, const std::string& s) {
  ASSERT_EQ(write(server.peer(), s.data(), s.size()), static_cast<ssize_t>(s.size()));
}

// A line on a server that has read the offers and given these answers.
struct AnsweredLine {
  Listener server;
  RealLine line;
  explicit AnsweredLine(const std::string& answers, const std::string& speed = "") : line(server.line("telnet") + speed) {
    EXPECT_GE(server.accept_peer(), 0);
    EXPECT_EQ(server.read_for(200), kOffer);
    say(server, answers);
  }
};

// One whose server agreed to everything and had the far port set up.
struct AgreedLine : AnsweredLine {
  AgreedLine() : AnsweredLine(kAgree) { EXPECT_EQ(server.read_for(200), kSetUp); }
};

TEST(SerialTelnetLine, OffersAndSetsTheFarPortUpOnceAgreed) {
  AgreedLine a;
  // Setup's new line setting, taken by a re-initialisation of the live line: 9600, even
  // parity, two stop bits, seven bits.
  a.line.sys().settings().record().line_setting = 0xFE;
  a.line.serial().serial_release();
  a.line.serial().serial_install();
  EXPECT_EQ(a.server.read_for(200), com(1, {0, 0, 0x25, 0x80}) + com(2, {7}) + com(3, {3}) + com(4, {2}) +
                                        com(5, {8}) + com(5, {11}));
  EXPECT_EQ(a.line.port().take_notice(), "");
}

TEST(SerialTelnetLine, ASpeedAfterTheHostPortWinsOverTheSetting) {
  AnsweredLine a(bytes({kIac, kDo, kComPort}), "@115200");
  EXPECT_EQ(a.server.read_for(200).substr(0, 10), com(1, {0, 1, 0xC2, 0}));
}

TEST(SerialTelnetLine, DataPassesWithIacDoubledOnTheWireOnly) {
  AgreedLine a;
  a.line.serial().set_transparent_receive(true);  // NUL kept
  say(a.server, "a" + bytes({kIac, kIac, kIac, kSb, 99, 1, kIac, kSe}) + "b" + bytes({kIac, 241}) + "c\r" + bytes({0}));
  EXPECT_EQ(a.line.take_until(std::string("c\r\0", 3)), std::string("a\xFF" "bc\r\0", 6));  // binary: CR NUL stays
  const uint8_t block[] = {1, 0xFF, 0xFF, 2, '\r', 0};
  a.line.serial().serial_send_data_bytes(block, sizeof block);
  EXPECT_EQ(a.server.read_for(200), bytes({1, kIac, kIac, kIac, kIac, 2, '\r', 0}));
}

TEST(SerialTelnetLine, WithoutBinaryCrIsSentAsCrNul) {
  AnsweredLine a(bytes({kIac, kDont, kBinary, kIac, kWont, kBinary, kIac, kDo, kComPort}));
  a.server.read_for(200);
  say(a.server, "x\r" + bytes({0}) + "y");
  EXPECT_EQ(a.line.take_until("y"), "x\ry");
  a.line.serial().serial_send_byte('\r');
  a.line.serial().serial_send_byte('\n');
  EXPECT_EQ(a.server.read_for(200), bytes({'\r', 0, '\n'}));
}

TEST(SerialTelnetLine, BreakIsOnThenOffAndModemSignalsFollowTheFarPort) {
  AgreedLine a;
  a.line.serial().send_break();
  EXPECT_EQ(a.server.read_for(200), com(5, {5}) + com(5, {6}));

  // Until the far port says, the signals are up as on a raw connection; then they are its own.
  EXPECT_EQ(a.line.serial().modem_status() & 0xF0, kMsrCd | kMsrDsr | kMsrCts);
  say(a.server, com(107, {0x30}));
  ASSERT_TRUE(a.line.wait_until([&] { return (a.line.port().modem_status() & 0xF0) == (kMsrDsr | kMsrCts); }));
  say(a.server, com(107, {0xB0}));
  uint8_t status = 0;
  ASSERT_TRUE(a.line.wait_until([&] { return ((status = a.line.port().modem_status()) & 0xF0) == 0xB0; }));
  EXPECT_EQ(status & 0x0F, kMsrDeltaCd);
}

TEST(SerialTelnetLine, TheServerPausesAndResumesWhatIsSent) {
  AgreedLine a;
  say(a.server, com(108, {}));
  ASSERT_TRUE(a.line.wait_until([&] { return !a.line.port().transmitter_ready(); }));
  a.line.port().write_byte('p');
  EXPECT_EQ(a.server.read_for(200), "");
  say(a.server, com(109, {}));
  EXPECT_EQ(a.server.read_for(300), "p");
  EXPECT_TRUE(a.line.port().transmitter_ready());
}

TEST(SerialTelnetLine, AFlushOfTheRingPurgesWhatTheFarPortHolds) {
  AgreedLine a;
  a.line.serial().rx_flush();
  EXPECT_EQ(a.server.read_for(200), com(12, {1}));
}

TEST(SerialTelnetLine, AServerThatRefusesPortControlStillCarriesBytesAndIsToldOnce) {
  AnsweredLine a(bytes({kIac, kDo, kBinary, kIac, kWill, kBinary, kIac, kDont, kComPort}));
  EXPECT_EQ(a.line.wait_notice(), "COM1: " + a.server.line("telnet") + ": the server has no port control (RFC 2217)." +
                                      std::string(kWithoutPortControl));
  EXPECT_EQ(a.line.port().take_notice(), "");
  a.line.serial().send_break();
  a.line.serial().serial_send_byte(0xFF);
  EXPECT_EQ(a.server.read_for(200), bytes({kIac, kIac}));
  EXPECT_EQ(a.line.serial().modem_status() & 0xF0, kMsrCd | kMsrDsr | kMsrCts);
}

TEST(SerialTelnetLine, ASilentServerHoldsNothingUpAndIsToldAfterAWhile) {
  Listener server;
  RealLine line(server.line("telnet"));  // returns at once: nothing is waited for
  ASSERT_GE(server.accept_peer(), 0);
  line.serial().serial_send_byte('x');
  EXPECT_EQ(server.read_for(200), kOffer + "x");
  EXPECT_EQ(line.port().take_notice(), "");
  EXPECT_EQ(line.wait_notice(), "COM1: " + server.line("telnet") +
                                    ": no answer from the server about port control (RFC 2217)." + std::string(kWithoutPortControl));
  EXPECT_EQ(line.port().take_notice(), "");
  say(server, "late");
  EXPECT_EQ(line.take_until("late"), "late");
}

TEST(SerialTelnetLine, AClosedConnectionIsADeadLineAndAnInstallNegotiatesAgain) {
  AgreedLine a;
  a.server.hang_up();
  EXPECT_EQ(a.line.wait_notice(), "COM1: connection closed" + std::string(kReopenHint));
  EXPECT_TRUE(a.line.port().line_dead());
  EXPECT_EQ(a.line.serial().modem_status() & 0xF0, 0);

  a.line.serial().serial_release();
  a.line.serial().serial_install();
  ASSERT_GE(a.server.accept_peer(), 0);
  EXPECT_EQ(a.server.read_for(200), kOffer);
  say(a.server, kAgree);
  EXPECT_EQ(a.server.read_for(200), kSetUp);
  say(a.server, "again");
  EXPECT_EQ(a.line.take_until("again"), "again");
}

// The socket takes what it has room for, an escape's first half without its second at times:
// every byte counted as taken goes out whole, and none twice.
TEST(SerialTelnetLine, PartialWritesNeitherSplitNorLoseAnEscape) {
  Listener server;
  const std::unique_ptr<LineLink> link = make_telnet_link(server.line("telnet").substr(7));
  ASSERT_EQ(link->open(0x83), "");
  link->raise_dtr_rts();  // as an install does
  ASSERT_GE(server.accept_peer(), 0);
  EXPECT_EQ(server.read_for(200), kOffer);
  say(server, kAgree);
  pollfd in{link->fd(), POLLIN, 0};
  ASSERT_EQ(poll(&in, 1, 2000), 1);
  uint8_t answers[256];
  RxChunk chunk;
  link->decode(answers, static_cast<std::size_t>(read(link->fd(), answers, sizeof answers)), chunk);

  constexpr std::size_t kTotal = 8 << 20;
  std::string got;
  std::thread far([&] { got = server.read_for(1000); });
  const std::vector<uint8_t> iacs(65536, 0xFF);
  std::size_t taken = 0;
  while (taken < kTotal) {
    const ssize_t n = link->write_some(iacs.data(), std::min(iacs.size(), kTotal - taken));
    if (n > 0) {
      taken += static_cast<std::size_t>(n);
    } else {
      pollfd out{link->fd(), POLLOUT, 0};
      poll(&out, 1, 100);
      link->flush_output();
    }
  }
  while (!link->output_drained()) {
    pollfd out{link->fd(), POLLOUT, 0};
    poll(&out, 1, 100);
  }
  far.join();
  ASSERT_EQ(got.substr(0, kSetUp.size()), kSetUp);
  const std::string data = got.substr(kSetUp.size());
  EXPECT_EQ(data.size(), 2 * kTotal);
  EXPECT_EQ(data.find_first_not_of('\xFF'), std::string::npos);
}

TEST(SerialTelnetLine, ABadLineIsTold) {
  RealLine bad("telnet:nohostport");
  EXPECT_EQ(bad.port().take_notice(), "COM1: telnet:nohostport: expected telnet:HOST:PORT" + std::string(kReopenHint));
  RealLine speed("telnet:127.0.0.1:1@12345");
  EXPECT_EQ(speed.port().take_notice(), "COM1: telnet:127.0.0.1:1@12345: no such speed" + std::string(kReopenHint));
}

}  // namespace
}  // namespace zarin::test
