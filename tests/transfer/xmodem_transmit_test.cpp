// The XMODEM transmitter against a scripted receiver on the sim line: good transfers in both
// modes, the answers it may get, the error limit, CAN, Ctrl-X, a receiver that never starts,
// and a file that cannot be read.
#include <gtest/gtest.h>

#include "faulty_files.h"
#include "xmodem_fixture.h"
#include "xmodem_peers.h"

namespace zarin::test {
namespace {

constexpr std::size_t kWrappingSize = 257 * xmodem::kBlockBytes;

std::string one(uint8_t b) { return std::string(1, static_cast<char>(b)); }

TEST(XmodemTransmit, SendsTheFileInTheModeTheReceiverAsksFor) {
  for (const bool crc : {true, false}) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{128}, std::size_t{130}, kWrappingSize}) {
      SCOPED_TRACE(std::string(crc ? "CRC, " : "checksum, ") + std::to_string(size) + " bytes");
      XmodemSim s;
      s.sys.settings().record().auto_xon_xoff = 1;  // XON and XOFF bytes of the file go out all the same
      std::string data = random_bytes(size, static_cast<unsigned>(size) + 1);
      if (size >= 2) data.replace(0, 2, "\x11\x13");
      SimReceiver receiver(s, crc);
      std::string at_block_256;
      receiver.answer = [&](std::size_t arrival, bool good) {
        if (arrival == 255) s.sim.machine.at(kPeerLatencyUs / 2, [&] { at_block_256 = s.screen(); });
        return one(good ? xmodem::kAck : xmodem::kNak);
      };
      s.transmit(data);

      EXPECT_EQ(receiver.data, padded(data));
      EXPECT_EQ(receiver.packets.size(), padded(data).size() / 128);
      for (const std::string& p : receiver.packets) EXPECT_EQ(p.size(), crc ? 133u : 132u);
      EXPECT_EQ(receiver.eots, 1);
      EXPECT_EQ(receiver.cans, 0);
      EXPECT_TRUE(s.shows("EOF\nEOT Transmitted - ACKed - Verified\nXMODEM Terminated\n")) << s.screen();
      EXPECT_EQ(s.status_label(), "ON LINE  V8.1");
      EXPECT_TRUE(s.sim.serial.ports[0].was_locked_on_write);
      if (size < kWrappingSize) {
        EXPECT_TRUE(s.shows(std::string("Holding for NAK or CRC Code") + (crc ? "   -   CRC mode" : "   -   Checksum mode")))
            << s.screen();
      } else {
        EXPECT_EQ(receiver.packets[255][1], '\0');
        EXPECT_EQ(receiver.packets[255][2], '\xFF');
        EXPECT_NE(at_block_256.find("Transmitted Block :    256\n"), std::string::npos) << at_block_256;
      }
    }
  }
}

// In 1K mode a CRC receiver gets 1024-byte STX blocks for each whole 1024 bytes of the file and
// the tail in 128-byte SOH blocks; a receiver that asks for the checksum gets 128-byte blocks
// only, as without 1K mode.
TEST(XmodemTransmit, InOneKModeSendsLongBlocksAndTheTailInShortOnes) {
  const std::size_t kSizes[] = {0, 1, 1023, 1024, 1025, 3 * 1024 + 300, 256 * 1024 + 5};
  for (const uint8_t option : {uint8_t{'k'}, uint8_t{'K'}}) {
    for (const bool crc : {true, false}) {
      for (const std::size_t size : kSizes) {
        SCOPED_TRACE(std::string(1, static_cast<char>(option)) + (crc ? ", CRC, " : ", checksum, ") +
                     std::to_string(size) + " bytes");
        XmodemSim s;
        const std::string data = random_bytes(size, static_cast<unsigned>(size) + 5);
        SimReceiver receiver(s, crc);
        s.transmit(data, nullptr, option);

        EXPECT_EQ(receiver.data, padded(data));
        const std::vector<std::size_t> sizes =
            crc ? one_k_sizes(size) : std::vector<std::size_t>(padded(data).size() / 128, 128);
        ASSERT_EQ(receiver.packets.size(), sizes.size());
        for (std::size_t i = 0; i < sizes.size(); ++i) {
          const std::string& p = receiver.packets[i];
          EXPECT_EQ(p.size(), 3 + sizes[i] + (crc ? 2 : 1)) << "block " << i;
          EXPECT_EQ(p[0], sizes[i] == 1024 ? xmodem::kStx : xmodem::kSoh) << "block " << i;
          EXPECT_EQ(static_cast<uint8_t>(p[1]), static_cast<uint8_t>(i + 1)) << "block " << i;
        }
        EXPECT_EQ(receiver.eots, 1);
        EXPECT_EQ(receiver.cans, 0);
        if (sizes.size() < 20) {
          EXPECT_TRUE(s.shows(crc ? "   -   CRC mode" : "   -   Checksum mode")) << s.screen();
        }
        EXPECT_TRUE(s.shows("EOF\nEOT Transmitted - ACKed - Verified\nXMODEM Terminated\n")) << s.screen();
      }
    }
  }
}

// A NAKed long block goes again whole, and the file's long and short blocks keep their turn.
TEST(XmodemTransmit, ANakedLongBlockGoesAgainWhole) {
  XmodemSim s;
  SimReceiver receiver(s, true);
  receiver.answer = [](std::size_t arrival, bool good) {
    return one(good && arrival != 1 ? xmodem::kAck : xmodem::kNak);
  };
  const std::string data = random_bytes(2 * 1024 + 200, 15);
  s.transmit(data, nullptr, 'k');
  EXPECT_EQ(receiver.data, padded(data));
  ASSERT_EQ(receiver.packets.size(), 5u);
  EXPECT_EQ(receiver.packets[1], receiver.packets[2]);
  EXPECT_EQ(receiver.packets[2].size(), 1029u);
  EXPECT_TRUE(s.shows("Transmitted Block :      2\nError      1   - NAKed\nRetransmitting Block\n"
                      "Transmitted Block :      2   - ACKed - Verified"))
      << s.screen();
}

// What the receiver answers a block (or EOT) with, and what the transmitter does about it.
TEST(XmodemTransmit, ActsOnTheReceiversAnswers) {
  struct Case {
    const char* name;
    uint8_t block;                           // the block whose sendings get block_answers
    std::vector<std::string> block_answers;  // to its sendings, in turn; then ACK
    std::vector<std::string> eot_answers;    // to the EOTs, in turn; then ACK
    std::size_t sendings;                    // of that block
    int eots;
    const char* shown;
  };
  const std::string ack = one(xmodem::kAck), nak = one(xmodem::kNak), c_again = one(xmodem::kCrcStart);
  const Case kCases[] = {
      {"NAK, then ACK", 1, {nak}, {}, 2, 1, "Transmitted Block :      1\nError      1   - NAKed\nRetransmitting Block\nTransmitted Block :      1   - ACKed - Verified"},
      {"86h is ACK", 1, {"\x86"}, {}, 1, 1, "Transmitted Block :      1   - ACKed - Verified"},
      {"95h is NAK", 1, {"\x95"}, {}, 2, 1, " - NAKed\nRetransmitting Block"},
      {"a stray byte is an error, not a NAK", 1, {"Z" + ack}, {}, 1, 1, "Transmitted Block :      1\nError      1   - ACKed - Verified"},
      {"NAK after EOT", 1, {}, {nak}, 1, 2, "EOT Transmitted\nError      1\nEOT Transmitted - ACKed - Verified"},
      // A CRC receiver that did not get the first block asks with "C" again.
      {"C again for the first block", 1, {c_again}, {}, 2, 1, "Transmitted Block :      1\nError      1   - NAKed\nRetransmitting Block"},
      {"C after an acknowledged block is a stray byte", 2, {c_again + ack}, {}, 1, 1, "Transmitted Block :      2\nError      1   - ACKed - Verified"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    XmodemSim s;
    SimReceiver receiver(s, true);
    std::size_t sendings = 0;
    receiver.answer = [&](std::size_t arrival, bool) {
      if (receiver.packets[arrival][1] != static_cast<char>(c.block)) return ack;
      const std::size_t n = sendings++;
      return n < c.block_answers.size() ? c.block_answers[n] : ack;
    };
    receiver.answer_eot = [&](int n) { return n < static_cast<int>(c.eot_answers.size()) ? c.eot_answers[n] : ack; };
    const std::string data = random_bytes(200, 3);
    s.transmit(data);
    EXPECT_EQ(receiver.data, padded(data));
    EXPECT_EQ(sendings, c.sendings);
    EXPECT_EQ(receiver.eots, c.eots);
    EXPECT_TRUE(s.shows(c.shown)) << s.screen();
  }
}

TEST(XmodemTransmit, TenErrorsOnABlockEndTheTransfer) {
  XmodemSim s;
  SimReceiver receiver(s, false);
  receiver.answer = [](std::size_t, bool) { return one(xmodem::kNak); };
  s.transmit(random_bytes(300, 4));
  EXPECT_EQ(receiver.packets.size(), 10u);
  EXPECT_TRUE(s.shows("Error     10\nError count exceeded\nAborted by Receiver" + kCancelTail)) << s.screen();
  EXPECT_EQ(receiver.cans, 1);
  EXPECT_EQ(s.sent().back(), ' ');
}

// The EOT phase counts on from the errors of the last block.
TEST(XmodemTransmit, TheEotGoesOnCountingTheLastBlocksErrors) {
  XmodemSim s;
  SimReceiver receiver(s, true);
  receiver.answer = [](std::size_t arrival, bool) { return one(arrival < 9 ? xmodem::kNak : xmodem::kAck); };
  receiver.answer_eot = [](int) { return one(xmodem::kNak); };
  s.transmit(random_bytes(100, 5));
  EXPECT_EQ(receiver.packets.size(), 10u);
  EXPECT_EQ(receiver.eots, 1);
  EXPECT_TRUE(s.shows("EOT Transmitted\nError     10\nError count exceeded\nAborted by Receiver" + kCancelTail)) << s.screen();
}

// A time-out is an error too, but the block goes again only on a NAK.
TEST(XmodemTransmit, AReceiverThatFallsSilentIsWaitedForTenTimes) {
  XmodemSim s;
  SimReceiver receiver(s, true);
  receiver.answer = [](std::size_t, bool) { return std::string(); };
  s.transmit(random_bytes(100, 6));
  EXPECT_EQ(receiver.packets.size(), 1u);
  EXPECT_TRUE(s.shows("  ** TIMEOUT **\nError     10\nError count exceeded\nAborted by Receiver" + kCancelTail)) << s.screen();
}

TEST(XmodemTransmit, CanFromTheReceiverEndsTheTransfer) {
  struct Case {
    const char* name;
    bool at_start;
    const char* shown;
  };
  const Case kCases[] = {
      {"while waiting for the start", true, "Holding for NAK or CRC Code\nCAN Code Received\nAborted by Receiver while waiting for NAK"},
      {"after a block", false, "Transmitted Block :      2\nCAN Code Received"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    XmodemSim s;
    std::optional<SimReceiver> receiver;
    receiver.emplace(s, true, c.at_start ? std::nullopt : std::optional<uint64_t>(0));
    if (c.at_start) receiver->send_later(one(xmodem::kCan));
    receiver->answer = [](std::size_t arrival, bool) { return one(arrival == 1 ? xmodem::kCan : xmodem::kAck); };
    s.transmit(random_bytes(500, 7));
    EXPECT_TRUE(s.shows(c.shown + kCancelTail)) << s.screen();
    EXPECT_EQ(receiver->packets.size(), c.at_start ? 0u : 2u);
  }
}

TEST(XmodemTransmit, CtrlXEndsTheTransferAndTellsTheReceiver) {
  struct Case {
    const char* name;
    bool at_start;
    const char* shown;
  };
  const Case kCases[] = {
      {"while waiting for the start", true, "Holding for NAK or CRC Code\nAborted from Keyboard\nAborted by Receiver while waiting for NAK"},
      {"while waiting for an answer", false, "Transmitted Block :      2\nAborted from Keyboard"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    XmodemSim s;
    SimReceiver receiver(s, false, c.at_start ? std::nullopt : std::optional<uint64_t>(0));
    if (c.at_start) s.sim.machine.at(500'000, [&] { s.sim.keyboard.type("\x18"); });
    receiver.answer = [&](std::size_t arrival, bool) {
      if (arrival == 1) s.sim.keyboard.type("\x18");
      return one(xmodem::kAck);
    };
    s.transmit(random_bytes(600, 8));
    EXPECT_TRUE(s.shows(c.shown + kCancelTail)) << s.screen();
    EXPECT_EQ(receiver.cans, 2);
    EXPECT_EQ(receiver.packets.size(), c.at_start ? 0u : 2u);
  }
}

// Ctrl-X while the transmitter waits for an answer is seen at once, and the key goes no
// further: after it the receiver gets the key's CAN, the cancel's CAN and its blank, nothing more.
TEST(XmodemTransmit, CtrlXWhileWaitingForAnAnswerIsSeenAtOnce) {
  XmodemSim s;
  SimReceiver receiver(s, true);
  uint64_t key_at = 0;
  receiver.answer = [&](std::size_t, bool) {
    key_at = s.sim.clock.now_us + 2 * kUsPerSecond;
    s.sim.machine.at(2 * kUsPerSecond, [&] { s.sim.keyboard.type("\x18"); });
    return std::string();  // no answer
  };
  s.transmit("data");
  ASSERT_NE(key_at, 0u);
  const std::vector<uint64_t> cans = receiver.times_of(xmodem::kCan);
  ASSERT_FALSE(cans.empty());
  EXPECT_GE(cans.front(), key_at);
  EXPECT_LE(cans.front(), key_at + kUsPerSecond);
  std::string after_key;
  for (const auto& [at, b] : receiver.heard)
    if (at >= key_at) after_key += static_cast<char>(b);
  EXPECT_EQ(after_key, "\x18\x18 ");
  EXPECT_TRUE(s.sim.keyboard.keys.empty());
  EXPECT_TRUE(s.shows("Transmitted Block :      1\nAborted from Keyboard" + kCancelTail)) << s.screen();
}

// A receiver that never stops asking (NAK, or "C" for the first block) ends the transfer at
// the error limit, and the cancel's drains end within their time in all; a key typed while
// they drain is seen within a second.
TEST(XmodemTransmit, AReceiverThatNeverStopsAskingHoldsNoWait) {
  constexpr uint64_t kKeyAfterUs = 3 * kUsPerSecond;  // in the first drain of the cancel
  for (const std::string& storm : {one(xmodem::kNak), one(xmodem::kCrcStart)}) {
    for (const TypedKey& key : kKeysDuringATransfer) {
      SCOPED_TRACE(std::string(storm == "C" ? "C" : "NAK") + ", " + key.name);
      XmodemSim s;
      SimReceiver receiver(s, storm == "C", std::nullopt);
      receiver.answer = [](std::size_t, bool) { return std::string(); };
      const uint64_t started = s.sim.clock.now_us;
      EndlessSender far(receiver, s, storm, started + 1000 * kUsPerSecond);
      if (key.press) s.sim.machine.at(kKeyAfterUs, [&] { key.press(s.sim.keyboard); });
      // No blank in the block: the cancel's last byte is the only one.
      const bool program_ended = s.ends_program([&] { s.transmit("data"); });
      const uint64_t ended = s.sim.clock.now_us;
      const uint64_t key_at = started + kKeyAfterUs;
      EXPECT_TRUE(s.sim.keyboard.keys.empty());
      const std::vector<uint64_t> blanks = receiver.times_of(xmodem::kBlank);
      if (!key.press) {
        EXPECT_TRUE(s.shows("Error count exceeded\nAborted by Receiver" + kCancelTail)) << s.screen();
        ASSERT_EQ(blanks.size(), 1u);
        EXPECT_LE(blanks.front() - started, 16 * kUsPerSecond);  // two drains of six to seven
      } else if (!program_ended) {
        EXPECT_TRUE(s.shows("Aborted from Keyboard\nXMODEM Canceled - Standby for Termination\n\nXMODEM Terminated"))
            << s.screen();
        ASSERT_EQ(blanks.size(), 1u);
        EXPECT_GE(blanks.front(), key_at);
        EXPECT_LE(blanks.front(), key_at + kUsPerSecond);
      } else {
        EXPECT_STREQ(key.name, "Ctrl-F8");
        EXPECT_LE(ended, key_at + kUsPerSecond);
      }
    }
  }
}

// The receiver's shell can speak before the receiver's answer to the EOT (the receiver ends
// as it answers): what is no answer is read over. A receiver that ends without answering has
// had every block acknowledged: the transfer ends without errors and without a cancel, which
// would only reach its shell.
TEST(XmodemTransmit, TextBeforeTheAnswerToTheEotIsReadOver) {
  struct Case {
    const char* name;
    std::string after_eot;
    const char* shown;
  };
  const std::string prompt = "\x1b[?2004hshell$ ";
  const Case kCases[] = {
      {"the prompt, then ACK", prompt + one(xmodem::kAck), "EOT Transmitted - ACKed - Verified\nXMODEM Terminated\n"},
      {"the prompt alone", prompt, "EOT Transmitted  ** TIMEOUT **\nXMODEM Terminated\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    XmodemSim s;
    SimReceiver receiver(s, false);
    receiver.answer_eot = [&](int) { return c.after_eot; };
    const std::string data = random_bytes(300, 13);
    s.transmit(data);
    EXPECT_EQ(receiver.data, padded(data));
    EXPECT_EQ(receiver.eots, 1);
    EXPECT_EQ(receiver.cans, 0);
    EXPECT_TRUE(s.shows(c.shown)) << s.screen();
    EXPECT_FALSE(s.shows("Error")) << s.screen();
    EXPECT_EQ(s.status_label(), "ON LINE  V8.1");
  }
}

// What the far end's shell and program print before the start character (the command's
// echo, the prompt, the program's banner) uses up no start attempts: only time does.
TEST(XmodemTransmit, TextBeforeTheStartCharacterIsReadOver) {
  XmodemSim s;
  SimReceiver receiver(s, true, 3 * kUsPerSecond);
  receiver.send_later(std::string(300, 'x') + "\r\n$ rx -X -c got.bin\r\nrx: ready to receive got.bin\r\n");
  const std::string data = random_bytes(300, 12);
  s.transmit(data);
  EXPECT_EQ(receiver.data, padded(data));
  EXPECT_EQ(receiver.cans, 0);
  EXPECT_TRUE(s.shows("Holding for NAK or CRC Code   -   CRC mode")) << s.screen();
}

// A receiver typed into a shell asks at once, before its user has chosen the file: the
// emulator shows its start character. That request, when it was the last thing received and
// is younger than the receiver's wait for an answer, starts the transfer at once.
TEST(XmodemTransmit, AStartCharacterShownJustBeforeStartsTheTransferAtOnce) {
  struct Case {
    const char* name;
    std::string shown;         // what the emulator interpreted before the transfer
    uint64_t seconds_since;    // from then to the transfer's start
    bool at_once;
  };
  const Case kCases[] = {
      {"\"C\" just before", "$ rx -X -c got.bin\r\nrx: ready to receive got.bin\r\nC", 5, true},
      {"NAK just before", "rx: ready to receive got.bin\r\n\x15", 5, true},
      {"\"C\" too long ago", "rx: ready to receive got.bin\r\nC", 11, false},
      {"text after the \"C\"", "C\r\n$ ", 1, false},
  };
  constexpr uint64_t kStartsAfterUs = 3 * kUsPerSecond;  // the receiver's own next request
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    XmodemSim s;
    s.host(c.shown);
    s.drain();
    s.sim.clock.advance_us(c.seconds_since * kUsPerSecond);
    const bool crc = c.shown.back() == 'C';
    SimReceiver receiver(s, crc, kStartsAfterUs);
    const uint64_t started = s.sim.clock.now_us;
    const std::string data = random_bytes(300, 14);
    s.transmit(data);
    EXPECT_EQ(receiver.data, padded(data));
    const std::vector<uint64_t> sohs = receiver.times_of(xmodem::kSoh);
    ASSERT_FALSE(sohs.empty());
    if (c.at_once) {
      EXPECT_LT(sohs.front() - started, kUsPerSecond);
      EXPECT_TRUE(s.shows(std::string("Holding for NAK or CRC Code") + (crc ? "   -   CRC mode" : "   -   Checksum mode")))
          << s.screen();
    } else {
      EXPECT_GE(sohs.front() - started, kStartsAfterUs);
    }
  }
}

// A far end that chatters without asking is given up on all the same, after the attempts' time
// (its chatter ends before the cancel's drain would wait for it for ever).
TEST(XmodemTransmit, EndlessTextBeforeTheStartEndsAfterTheAttempts) {
  XmodemSim s;
  SimReceiver receiver(s, true, std::nullopt);
  std::function<void()> chatter = [&] {
    receiver.send_later("noise ");
    if (s.sim.clock.now_us < 200 * kUsPerSecond) s.sim.machine.at(100000, chatter);
  };
  chatter();
  const uint64_t started = s.sim.clock.now_us;
  s.transmit("data");
  ASSERT_FALSE(receiver.times_of(xmodem::kCan).empty());
  EXPECT_GE(receiver.times_of(xmodem::kCan).front() - started, 80 * kUsPerSecond);
  EXPECT_TRUE(s.shows("Aborted by Receiver while waiting for NAK")) << s.screen();
}

TEST(XmodemTransmit, AReceiverThatNeverStartsIsWaitedForEightyTimes) {
  XmodemSim s;
  SimReceiver receiver(s, true, std::nullopt);
  const uint64_t started = s.sim.clock.now_us;
  s.transmit("data");
  ASSERT_FALSE(receiver.times_of(xmodem::kCan).empty());
  const uint64_t gave_up = receiver.times_of(xmodem::kCan).front();
  const std::string screen = s.screen();
  EXPECT_TRUE(s.shows("Holding for NAK or CRC Code  ** TIMEOUT **\nAborted by Receiver while waiting for NAK" + kCancelTail))
      << screen;
  // 80 waits of one to two seconds, then the first drain of five to six.
  EXPECT_GE(gave_up - started, 85 * kUsPerSecond);
  EXPECT_LE(gave_up - started, 167 * kUsPerSecond);
}

// A file that cannot be read to its end is not sent as if it ended there.
TEST(XmodemTransmit, AReadErrorAbortsTheTransfer) {
  XmodemSim s;
  FaultyFiles files(s.sim.platform.files);
  files.read_room = 200;
  SimReceiver receiver(s, true);
  s.transmit(random_bytes(600, 9), &files);
  EXPECT_EQ(receiver.packets.size(), 1u);
  EXPECT_EQ(receiver.eots, 0);
  EXPECT_EQ(receiver.cans, 1);
  EXPECT_TRUE(s.shows("File Read Error - Aborting" + kCancelTail)) << s.screen();
  EXPECT_FALSE(s.shows("EOF"));
}

}  // namespace
}  // namespace zarin::test
