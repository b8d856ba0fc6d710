// The XMODEM modes as the user chooses them at the Ctrl-F3 and Ctrl-F4 prompts: "=k" receives
// and sends 1024-byte blocks, "=c" and "=x" stay with 128-byte ones.
#include <gtest/gtest.h>

#include "xmodem_fixture.h"
#include "xmodem_peers.h"

namespace zarin::test {
namespace {

// Types the answer and its Enter ahead, then polls once: the prompt and the whole transfer run
// inside that one call. Peers, their hooks and the file to send must therefore be in place before
// it, and the callers check results as soon as it returns.
void answer_prompt(XmodemSim& s, PcKey key, const std::string& typed) {
  s.sim.keyboard.press_extended(key);
  s.sim.keyboard.type(typed + "\r");
  s.sys.keys.poll_keyboard();
}

TEST(XmodemPrompts, TheLetterAfterEqualsChoosesTheBlocksReceived) {
  struct Case {
    const char* typed;
    bool long_blocks_taken;
  };
  // The letter counts in either case. With "=c" the sender's long blocks are refused.
  const Case kCases[] = {{"in.bin=k", true}, {"in.bin=K", true}, {"in.bin=c", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    XmodemSim s;
    // 2,178 bytes go as 1024 + 1024 + 128 + 128, so the long blocks and the short tail are both
    // covered, and the file ends up 2,304 bytes long.
    const std::string data = random_bytes(2 * 1024 + 130, 31);
    // Declared after s so that it is destroyed first: its destructor still unhooks itself from the
    // port in s.
    SimSender sender(s, data);
    sender.block_sizes = one_k_sizes(data.size());
    answer_prompt(s, PcKey::kCtrlF3, c.typed);
    // The sender takes this from the first start character it hears, so it also shows that the
    // system asked with "C" and not NAK.
    EXPECT_EQ(sender.crc, true);
    if (c.long_blocks_taken) {
      EXPECT_EQ(s.file(kReceived), padded(data));
      EXPECT_TRUE(sender.eot_acked);
      EXPECT_TRUE(s.shows(" - Verified\nXMODEM Terminated\n")) << s.screen();
    } else {
      // The very first block is a long one, so nothing is ever written.
      EXPECT_EQ(s.file(kReceived), "");
      EXPECT_TRUE(s.shows("Unable to Copy Block - Aborting")) << s.screen();
    }
  }
}

TEST(XmodemPrompts, TheLetterAfterEqualsChoosesTheBlocksSent) {
  struct Case {
    const char* typed;
    bool crc;                // the receiver asks for CRC
    std::size_t first_size;  // of the first block's data
  };
  // "=k" alone does not give long blocks: a receiver that starts with NAK gets 128-byte ones. The
  // last row shows CRC going with short blocks.
  const Case kCases[] = {
      {"out.bin=k", true, 1024}, {"out.bin=K", true, 1024}, {"out.bin=k", false, 128}, {"out.bin=x", true, 128},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.typed) + (c.crc ? ", CRC" : ", checksum"));
    XmodemSim s;
    // 1,224 bytes pad to 1,280 either way: 1024 + 2 × 128, or 10 × 128. One expected file fits
    // each row.
    const std::string data = random_bytes(1024 + 200, 32);
    s.put_file(kToSend, data);
    SimReceiver receiver(s, c.crc);
    answer_prompt(s, PcKey::kCtrlF4, c.typed);
    EXPECT_EQ(receiver.data, padded(data));
    ASSERT_FALSE(receiver.packets.empty());
    // Header, data and check bytes: 1029 for a long block with CRC, 133 for a short one with CRC,
    // 132 with the checksum.
    EXPECT_EQ(receiver.packets[0].size(), 3 + c.first_size + (c.crc ? 2 : 1));
    EXPECT_EQ(receiver.eots, 1);
    EXPECT_TRUE(s.shows("EOT Transmitted - ACKed - Verified\nXMODEM Terminated\n")) << s.screen();
  }
}

// "=k" shows the progress box while it runs and its end line after; "=c" and "=x" neither.
TEST(XmodemPrompts, OneKModeShowsTheProgressBoxBothWays) {
  struct Case {
    const char* typed;
    bool receive;
    bool box;
    // Stops before the elapsed time, which is not compared; unused where no box is expected.
    const char* end_line;
  };
  const Case kCases[] = {
      {"in.bin=k", true, true, "XMODEM-1K receive: 1 file, 3.2 kB in "},
      {"in.bin=c", true, false, ""},
      {"out.bin=k", false, true, "XMODEM-1K send: 1 file, 3.2 kB in "},
      {"out.bin=x", false, false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    XmodemSim s;
    const std::string data = random_bytes(3 * 1024 + 100, 33);
    std::string box_mid_transfer;
    // Has to be called from a peer's hook, while the transfer is still running: the box is gone
    // once answer_prompt returns.
    const auto look = [&] {
      box_mid_transfer = s.row(progress_box::kTop + 1) + "\n" + s.row(progress_box::kTop + 2);
    };
    if (c.receive) {
      SimSender sender(s, data);
      // 3,172 bytes are 1024 × 3 + 128, or 24 + 1 short blocks. The + 1 holds only because the
      // size is no multiple of 128.
      sender.block_sizes = c.box ? one_k_sizes(data.size()) : std::vector<std::size_t>(data.size() / 128 + 1, 128);
      sender.line = [&](std::size_t index, int, const std::string& packet) {
        s.sim.clock.advance_us(200'000);
        // Index 2 is sent only after two blocks were acknowledged.
        if (index == 2) look();
        return packet;
      };
      answer_prompt(s, PcKey::kCtrlF3, c.typed);
      EXPECT_TRUE(sender.eot_acked);
    } else {
      s.put_file(kToSend, data);
      SimReceiver receiver(s, true);
      receiver.answer = [&](std::size_t arrival, bool good) {
        s.sim.clock.advance_us(200'000);
        // The third block has arrived here but its ACK is not out yet, so two are through.
        if (arrival == 2) look();
        return std::string(1, static_cast<char>(good ? xmodem::kAck : xmodem::kNak));
      };
      answer_prompt(s, PcKey::kCtrlF4, c.typed);
      EXPECT_EQ(receiver.data, padded(data));
    }
    if (c.box) {
      EXPECT_NE(box_mid_transfer.find(c.receive ? "File        in.bin" : "File        out.bin"), std::string::npos)
          << box_mid_transfer;
      // Two blocks are through; the box shows them, or one if its last draw came in between.
      const bool one = box_mid_transfer.find(c.receive ? "Done        1,024 bytes" : "Done        1,024 of 3,172 bytes  32%") != std::string::npos;
      // 2,048 of 3,172 is 64.6 %, shown cut down and not rounded. A receive has no total or
      // percentage, as XMODEM does not send the file's size.
      const bool two = box_mid_transfer.find(c.receive ? "Done        2,048 bytes" : "Done        2,048 of 3,172 bytes  64%") != std::string::npos;
      EXPECT_TRUE(one || two) << box_mid_transfer;
      EXPECT_TRUE(s.shows(std::string("XMODEM Terminated\n") + c.end_line)) << s.screen();
    } else {
      EXPECT_EQ(box_mid_transfer.find("File "), std::string::npos) << box_mid_transfer;
      EXPECT_FALSE(s.shows("XMODEM-1K")) << s.screen();
    }
    EXPECT_FALSE(s.sys.progress.running());
    EXPECT_EQ(s.sys.term().scroll_top, 0);
  }
}

// Ctrl-C cancels a 1K receive as Ctrl-X does, and the end line says that it stopped.
TEST(XmodemPrompts, CtrlCOrCtrlXStopsAOneKReceiveWithItsEndLine) {
  for (const char* key : {"\x03", "\x18"}) {
    SCOPED_TRACE(key[0] == 3 ? "Ctrl-C" : "Ctrl-X");
    XmodemSim s;
    const std::string data = random_bytes(8 * 1024, 34);
    SimSender sender(s, data);
    sender.block_sizes = one_k_sizes(data.size());
    sender.line = [&](std::size_t index, int, const std::string& packet) {
      // The key comes after three acknowledged blocks of eight, and the fourth still goes out, so
      // the cancel meets a line with data on it.
      if (index == 3) s.sim.keyboard.type(key);
      return packet;
    };
    answer_prompt(s, PcKey::kCtrlF3, "in.bin=k");
    EXPECT_FALSE(sender.eot_acked);
    EXPECT_GT(sender.cans_heard, 0);
    EXPECT_TRUE(s.shows("XMODEM-1K receive stopped: ")) << s.screen();
    EXPECT_FALSE(s.sys.progress.running());
  }
}

}  // namespace
}  // namespace zarin::test
