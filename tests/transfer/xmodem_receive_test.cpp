// The XMODEM receiver against a scripted sender on the sim line: good transfers in both modes,
// spoiled blocks, a repeated block, a block out of sequence, CAN, Ctrl-X, a sender that never
// starts, a full disk and a close that fails.
#include <gtest/gtest.h>

#include <algorithm>

#include "faulty_files.h"
#include "xmodem_fixture.h"
#include "xmodem_peers.h"

namespace zarin::test {
namespace {

constexpr uint8_t kCrcOption = 'c';
constexpr uint8_t kChecksumOption = 'x';
constexpr std::size_t kWrappingSize = 257 * xmodem::kBlockBytes;  // block 256 goes as number 0

TEST(XmodemReceive, GetsTheFilePaddedToWholeBlocksInBothModes) {
  struct Case {
    uint8_t option;
    std::size_t size;
  };
  constexpr Case kCases[] = {
      {kCrcOption, 0}, {kCrcOption, 1},   {kCrcOption, 128},   {kCrcOption, 130},   {'C', kWrappingSize},
      {'x', 0},        {kChecksumOption, 1}, {'X', 128},       {kChecksumOption, 130}, {'t', kWrappingSize},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("option " + std::string(1, static_cast<char>(c.option)) + ", " + std::to_string(c.size) + " bytes");
    XmodemSim s;
    s.sys.settings().record().transparent_receive = 1;  // 0 after the transfer, whatever it was
    const std::string data = random_bytes(c.size, static_cast<unsigned>(c.size));
    SimSender sender(s, data);
    std::string at_block_257;
    bool transparent_during = true;
    sender.line = [&](std::size_t index, int, const std::string& packet) {
      transparent_during = transparent_during && s.sys.settings().record().transparent_receive == 1;
      if (index == 256) at_block_257 = s.screen();
      return packet;
    };
    s.receive(c.option);

    const bool crc = c.option == 'c' || c.option == 'C';
    EXPECT_EQ(sender.crc, crc);
    EXPECT_EQ(s.file(kReceived), padded(data));
    EXPECT_TRUE(sender.eot_acked);
    EXPECT_EQ(sender.cans_heard, 0);
    EXPECT_TRUE(transparent_during);
    EXPECT_EQ(s.sys.settings().record().transparent_receive, 0);
    if (c.size < kWrappingSize) {
      EXPECT_TRUE(s.shows(crc ? "   -   CRC mode" : "   -   Checksum mode"));
    }
    EXPECT_TRUE(s.shows("EOT Received\n")) << s.screen();
    EXPECT_TRUE(s.shows(" - Verified\nXMODEM Terminated\n")) << s.screen();
    EXPECT_EQ(s.capture_mark(), "   ");
    EXPECT_EQ(s.status_label(), "ON LINE  V8.1");
    EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 1);
    if (c.size == kWrappingSize) {
      EXPECT_NE(at_block_257.find("  Received Block    :    256   - Verified"), std::string::npos) << at_block_257;
    }
  }
}

// In 1K mode the receiver asks for CRC and takes 1024-byte and 128-byte blocks as they come,
// each written in its turn: the file is the sent blocks, the last one's filler included.
TEST(XmodemReceive, InOneKModeTakesLongAndShortBlocksInTheirTurn) {
  struct Case {
    const char* name;
    std::size_t size;
    std::vector<std::size_t> sizes;  // empty: 1024 while so many are left, then 128
  };
  const Case kCases[] = {
      {"empty", 0, {}},
      {"1 byte", 1, {}},
      {"1023 bytes: eight short blocks", 1023, {}},
      {"1024 bytes: one long block", 1024, {}},
      {"1025 bytes: a long block and a short one", 1025, {}},
      {"long blocks and a 128-byte tail", 3 * 1024 + 300, {}},
      {"short and long blocks mixed", 2304, {128, 1024, 128, 1024}},
      {"a last long block filled up", 1500, {1024, 1024}},
      {"block numbers past 255", 256 * 1024 + 5, {}},
  };
  for (const uint8_t option : {uint8_t{'k'}, uint8_t{'K'}}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(1, static_cast<char>(option)) + ", " + c.name);
      XmodemSim s;
      const std::string data = random_bytes(c.size, static_cast<unsigned>(c.size) + 3);
      SimSender sender(s, data);
      sender.block_sizes = c.sizes.empty() ? one_k_sizes(c.size) : c.sizes;
      s.receive(option);

      std::string expected = data;
      std::size_t total = 0;
      for (const std::size_t n : sender.block_sizes) total += n;
      expected.resize(total, static_cast<char>(xmodem::kFiller));
      EXPECT_EQ(sender.crc, true);
      EXPECT_EQ(s.file(kReceived), expected);
      EXPECT_TRUE(sender.eot_acked);
      EXPECT_EQ(sender.cans_heard, 0);
      EXPECT_FALSE(s.shows("Error")) << s.screen();
      EXPECT_TRUE(s.shows(" - Verified\nXMODEM Terminated\n")) << s.screen();
      EXPECT_EQ(s.capture_mark(), "   ");
    }
  }
}

// A long block spoiled on its first sending is refused as a short one is, and taken whole
// when it comes again; without 1K mode a long block is no block at all.
TEST(XmodemReceive, ASpoiledLongBlockIsRefusedAndTakenWhenItComesAgain) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> spoil;
    const char* shown;
  };
  const Case kCases[] = {
      {"bad CRC", [](std::string& p) { p[p.size() - 1] = static_cast<char>(p[p.size() - 1] ^ 0x01); },
       "  Received Block    :      2   - Checksum/CRC Error\nRequesting Retransmission"},
      {"bad data", [](std::string& p) { p[900] = static_cast<char>(p[900] ^ 0x10); },
       "  Received Block    :      2   - Checksum/CRC Error\nRequesting Retransmission"},
      {"a data byte lost", [](std::string& p) { p.erase(700, 1); }, " - Checksum/CRC Error\nRequesting Retransmission"},
      {"wrong complement", [](std::string& p) { p[2] = static_cast<char>(p[2] ^ 0x04); }, "Holding for SOH  ** TIMEOUT **\nError      1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    XmodemSim s;
    const std::string data = random_bytes(3 * 1024 + 10, 21);
    SimSender sender(s, data);
    sender.block_sizes = one_k_sizes(data.size());
    sender.line = [&](std::size_t index, int attempt, const std::string& packet) {
      std::string p = packet;
      if (index == 1 && attempt == 0) c.spoil(p);
      return p;
    };
    s.receive('k');
    EXPECT_EQ(s.file(kReceived), padded(data));
    EXPECT_TRUE(sender.eot_acked);
    EXPECT_TRUE(s.shows(c.shown)) << s.screen();
    EXPECT_TRUE(s.shows("Error      1\n")) << s.screen();
    EXPECT_FALSE(s.shows("Error      2\n")) << s.screen();
  }
}

TEST(XmodemReceive, WithoutOneKModeALongBlockIsRefused) {
  XmodemSim s;
  const std::string data = random_bytes(2048, 22);
  SimSender sender(s, data);
  sender.block_sizes = one_k_sizes(data.size());
  s.receive(kCrcOption);
  EXPECT_EQ(s.file(kReceived), "");
  EXPECT_TRUE(s.shows("Error count exceeded\nUnable to Copy Block - Aborting\n" + kCancelTail)) << s.screen();
  EXPECT_FALSE(s.shows("Received Block")) << s.screen();
}

// A block spoiled on its first sending is answered with NAK and taken when it comes again.
TEST(XmodemReceive, ASpoiledBlockIsRefusedAndTakenWhenItComesAgain) {
  struct Case {
    const char* name;
    uint8_t option;
    std::function<void(std::string&)> spoil;
    int most_seconds;     // from the block's arrival to the NAK
    bool counted;         // "Received Block" shown: the check bytes arrived
    bool check_error;     // " - Checksum/CRC Error" shown
  };
  const Case kCases[] = {
      {"wrong complement", kCrcOption, [](std::string& p) { p[2] = static_cast<char>(p[2] ^ 0x01); }, 2, false, false},
      {"bad checksum", kChecksumOption, [](std::string& p) { p.back() = static_cast<char>(p.back() ^ 0x40); }, 2, true, true},
      {"bad CRC", kCrcOption, [](std::string& p) { p[p.size() - 2] = static_cast<char>(p[p.size() - 2] ^ 0x01); }, 2, true, true},
      {"bad data", kCrcOption, [](std::string& p) { p[40] = static_cast<char>(p[40] ^ 0x80); }, 2, true, true},
      // The last check byte is waited for (two to three seconds), then the silence.
      {"a data byte lost", kChecksumOption, [](std::string& p) { p.erase(50, 1); }, 5, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    XmodemSim s;
    const std::string data = random_bytes(3 * 128, 7);
    SimSender sender(s, data);
    uint64_t spoiled_at = 0;
    std::string before_retry;
    sender.line = [&](std::size_t index, int attempt, const std::string& packet) {
      std::string p = packet;
      if (index == 1 && attempt == 0) {
        c.spoil(p);
        spoiled_at = s.sim.clock.now_us + kPeerLatencyUs;
      }
      if (index == 1 && attempt == 1) s.sim.machine.at(kPeerLatencyUs / 2, [&] { before_retry = s.screen(); });
      return p;
    };
    s.receive(c.option);

    EXPECT_EQ(s.file(kReceived), padded(data));
    EXPECT_TRUE(sender.eot_acked);
    const std::vector<uint64_t> naks = sender.times_of(xmodem::kNak);
    const auto answer = std::find_if(naks.begin(), naks.end(), [&](uint64_t t) { return t > spoiled_at; });
    ASSERT_NE(answer, naks.end());
    // The answer waits for the line to be silent for one to two seconds.
    const uint64_t waited = *answer - spoiled_at;
    EXPECT_GE(waited, 1 * kUsPerSecond);
    EXPECT_LE(waited, static_cast<uint64_t>(c.most_seconds) * kUsPerSecond);
    EXPECT_NE(before_retry.find("Error      1\n"), std::string::npos) << before_retry;
    const bool counted = before_retry.find("  Received Block    :      2  ") != std::string::npos;
    const bool check_error = before_retry.find(" - Checksum/CRC Error\nRequesting Retransmission") != std::string::npos;
    EXPECT_EQ(counted, c.counted) << before_retry;
    EXPECT_EQ(check_error, c.check_error) << before_retry;
  }
}

TEST(XmodemReceive, ARepeatedBlockIsAcknowledgedAndWrittenOnce) {
  XmodemSim s;
  const std::string data = random_bytes(3 * 128, 11);
  SimSender sender(s, data);
  sender.repeat_after_ack = {0, 2};
  s.receive(kCrcOption);
  EXPECT_EQ(s.file(kReceived), data);
  // Three blocks, two of them again, and the EOT.
  EXPECT_EQ(sender.times_of(xmodem::kAck).size(), 6u);
  EXPECT_FALSE(s.shows("Error"));
}

TEST(XmodemReceive, NulBytesBeforeABlockAreSkippedWithoutAnError) {
  XmodemSim s;
  const std::string data = random_bytes(2 * 128, 12);
  SimSender sender(s, data);
  sender.line = [](std::size_t index, int, const std::string& packet) {
    return index == 1 ? std::string(3, '\0') + packet : packet;
  };
  s.receive(kCrcOption);
  EXPECT_EQ(s.file(kReceived), data);
  EXPECT_TRUE(sender.times_of(xmodem::kNak).size() == 1) << "only the first EOT's";
  EXPECT_FALSE(s.shows("Error"));
}

// The number byte 04h of a block whose SOH the line lost is not the end of the file: the
// sender is asked for EOT again, and the block then comes again.
TEST(XmodemReceive, AnEotThatTheSenderDoesNotRepeatIsNotTheEnd) {
  for (const uint8_t option : {kCrcOption, kChecksumOption}) {
    XmodemSim s;
    const std::string data = random_bytes(6 * 128, 13);
    SimSender sender(s, data);
    sender.line = [](std::size_t index, int attempt, const std::string& packet) {
      return index == 3 && attempt == 0 ? packet.substr(1) : packet;  // block 4 without its SOH
    };
    s.receive(option);
    EXPECT_EQ(s.file(kReceived), data);
    EXPECT_TRUE(sender.eot_acked);
    EXPECT_EQ(sender.eots_sent, 2);
  }
}

TEST(XmodemReceive, ABlockOutOfSequenceEndsTheTransfer) {
  XmodemSim s;
  const std::string data = random_bytes(4 * 128, 14);
  SimSender sender(s, data);
  sender.line = [&](std::size_t index, int, const std::string& packet) {
    return index == 1 ? xmodem_packet(3, block_data(data, 2), true) : packet;
  };
  s.receive(kCrcOption);
  EXPECT_EQ(s.file(kReceived), data.substr(0, 128));
  EXPECT_TRUE(s.shows("Synchronization Error - Aborting" + kCancelTail)) << s.screen();
  EXPECT_EQ(sender.cans_heard, 1);
  EXPECT_EQ(s.sent().substr(s.sent().size() - 2), "\x18 ");
  EXPECT_EQ(s.capture_mark(), "   ");
  EXPECT_EQ(s.sys.settings().record().transparent_receive, 0);
}

TEST(XmodemReceive, CanFromTheSenderEndsTheTransfer) {
  XmodemSim s;
  const std::string data = random_bytes(4 * 128, 15);
  SimSender sender(s, data);
  sender.line = [](std::size_t index, int, const std::string& packet) { return index == 2 ? "\x18" : packet; };
  s.receive(kChecksumOption);
  EXPECT_EQ(s.file(kReceived), data.substr(0, 256));
  EXPECT_TRUE(s.shows("Holding for SOH\nCAN Code Received\nAborted by Sender" + kCancelTail)) << s.screen();
}

TEST(XmodemReceive, CtrlXEndsTheTransferAndTellsTheSender) {
  XmodemSim s;
  const std::string data = random_bytes(6 * 128, 16);
  SimSender sender(s, data);
  sender.line = [&](std::size_t index, int, const std::string& packet) {
    if (index == 2) {
      s.sim.keyboard.press_extended(PcKey::kF1);  // ignored
      s.sim.keyboard.type("a\x18");
    }
    return packet;
  };
  s.receive(kCrcOption);
  // The key is seen as it is typed, before the third block has come.
  EXPECT_EQ(s.file(kReceived), data.substr(0, 2 * 128));
  EXPECT_TRUE(s.shows("Holding for SOH\nAborted from Keyboard\nUnable to Copy Block - Aborting\n" + kCancelTail)) << s.screen();
  EXPECT_EQ(sender.cans_heard, 2);  // the key's and the cancel sequence's
  EXPECT_TRUE(s.sim.keyboard.keys.empty());
}

// A far end that never stops sending holds no wait for ever: each reject's drain and each of
// the cancel's drains end within their time in all, and a key typed meanwhile is seen within
// a second.
TEST(XmodemReceive, AFarEndThatNeverStopsSendingHoldsNoWait) {
  struct Stream {
    const char* name;
    std::string bytes;
  };
  const Stream kStreams[] = {{"a stray byte", "x"}, {"a NAK storm", "\x15"}, {"an endless C", "C"}};
  constexpr uint64_t kKeyAfterUs = 3'500'000;  // in the middle of a reject's drain
  for (const Stream& stream : kStreams) {
    for (const TypedKey& key : kKeysDuringATransfer) {
      SCOPED_TRACE(std::string(stream.name) + ", " + key.name);
      XmodemSim s;
      SimSender sender(s, "never sent");
      sender.silent = true;
      const uint64_t started = s.sim.clock.now_us;
      EndlessSender far(sender, s, stream.bytes, started + 1000 * kUsPerSecond);
      if (key.press) s.sim.machine.at(kKeyAfterUs, [&] { key.press(s.sim.keyboard); });
      const bool program_ended = s.ends_program([&] { s.receive(kCrcOption); });
      const uint64_t ended = s.sim.clock.now_us;
      const uint64_t key_at = started + kKeyAfterUs;
      EXPECT_TRUE(s.sim.keyboard.keys.empty());
      if (!key.press) {
        EXPECT_TRUE(s.shows("Error count exceeded\nUnable to Copy Block - Aborting\n" + kCancelTail)) << s.screen();
        // Ten rejects of two to three seconds, and two drains of six to seven.
        EXPECT_LE(ended - started, 45 * kUsPerSecond);
      } else if (!program_ended) {
        EXPECT_TRUE(s.shows("Aborted from Keyboard\nUnable to Copy Block - Aborting\n" + kCancelTail)) << s.screen();
        const std::vector<uint64_t> cans = sender.times_of(xmodem::kCan);
        ASSERT_FALSE(cans.empty());
        EXPECT_GE(cans.front(), key_at);
        EXPECT_LE(cans.front(), key_at + kUsPerSecond);
      } else {
        EXPECT_STREQ(key.name, "Ctrl-F8");
        EXPECT_LE(ended, key_at + kUsPerSecond);
      }
    }
  }
}

// The start character goes again after each wait for a block and the silence before the
// answer; the tenth attempt ends the transfer. The status clock runs meanwhile.
TEST(XmodemReceive, ASenderThatNeverAnswersIsAskedTenTimesMore) {
  for (const uint8_t option : {kCrcOption, kChecksumOption}) {
    XmodemSim s;
    s.sys.settings().record().show_clock = 1;
    SimSender sender(s, "never sent");
    sender.silent = true;
    std::string clock_shown, clock_true;
    s.sim.machine.at(30 * kUsPerSecond + 500'000, [&] {
      clock_shown = s.row_text(kStatusRow).substr(50, 8);
      const DosTime t = s.sim.clock.time_of_day();
      char text[16];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
      clock_true = text;
    });
    s.receive(option);
    const uint8_t start = option == kCrcOption ? xmodem::kCrcStart : xmodem::kNak;
    const std::vector<uint64_t> starts = sender.times_of(start);
    ASSERT_EQ(starts.size(), 11u);
    for (std::size_t i = 1; i < starts.size(); ++i) {
      EXPECT_GE(starts[i] - starts[i - 1], 11 * kUsPerSecond);
      EXPECT_LE(starts[i] - starts[i - 1], 13 * kUsPerSecond);
    }
    EXPECT_TRUE(s.shows("Error     10\nError count exceeded\nUnable to Copy Block - Aborting\n" + kCancelTail)) << s.screen();
    EXPECT_TRUE(s.shows("XMODEM Terminated")) << s.screen();
    EXPECT_EQ(clock_shown, clock_true);
    EXPECT_EQ(s.sys.settings().record().transparent_receive, 0);
  }
}

TEST(XmodemReceive, AFullDiskEndsTheTransferKeepingTheBlocksWritten) {
  XmodemSim s;
  FaultyFiles files(s.sim.platform.files);
  files.write_room = 2 * 128 + 5;
  const std::string data = random_bytes(5 * 128, 17);
  SimSender sender(s, data);
  s.receive(kCrcOption, &files);
  EXPECT_EQ(s.file(kReceived), data.substr(0, 2 * 128)) << "whole blocks, no part of the third";
  EXPECT_TRUE(s.shows("Disk full. Receive terminated\n" + kCancelTail)) << s.screen();
  EXPECT_EQ(files.closes, 1);
  EXPECT_EQ(s.capture_mark(), "   ");
  EXPECT_EQ(s.status_label(), "ON LINE  V8.1");
}

TEST(XmodemReceive, AFailingCloseAsksForTheDiskette) {
  XmodemSim s;
  FaultyFiles files(s.sim.platform.files);
  files.close_failures = 1;
  const std::string data = random_bytes(128, 18);
  SimSender sender(s, data);
  s.sim.machine.at(30 * kUsPerSecond, [&] { s.sim.keyboard.type("\r"); });  // long after the end
  s.receive(kCrcOption, &files);
  EXPECT_EQ(s.file(kReceived), data);
  EXPECT_TRUE(s.shows("Insert diskette with received file. Press ENTER to continue....\n")) << s.screen();
  EXPECT_EQ(s.capture_mark(), "   ");
  EXPECT_TRUE(s.shows("XMODEM Terminated")) << s.screen();
}

}  // namespace
}  // namespace zarin::test
