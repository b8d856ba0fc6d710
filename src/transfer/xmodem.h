// XMODEM with 128-byte blocks, checksum or CRC-16, and with 1024-byte ones (1K mode), both
// ways: the receiver that the receive front end hands a created file to, and the transmitter
// that the transmit front end hands an opened file to, with the operations and the transfer
// state the two directions share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/open_file.h"
#include "transfer/transfer_session.h"
#include "transfer/xmodem_protocol.h"
#include "transfer/xmodem_texts.h"

namespace zarin {

class BeepWait;
class Clock;
class Emulator;
class Keyboard;
class LineInput;
class Screen;
class Serial;
class Settings;
class StatusLine;
class TransferProgress;
class Waiting;

class Xmodem : public TransferSession {
 public:
  Xmodem(Clock& clock, Keyboard& keyboard, Settings& settings, Emulator& emulator, Screen& screen,
         StatusLine& status, Serial& serial, LineInput& line_input, BeepWait& waits, Waiting& waiting,
         TransferProgress& progress)
      : TransferSession(clock, keyboard, settings, status, serial, waiting),
        emulator_(emulator),
        screen_(screen),
        line_input_(line_input),
        waits_(waits),
        progress_(progress) {}

  // The file has been created empty; option is the letter after "=" ("c" or "C": CRC mode,
  // "k" or "K": CRC mode taking 1024-byte blocks as well, any other: checksum). The "RCV" mark
  // is shown and the label reads "LOCAL  "; the receiver closes the file and clears the mark
  // when it ends. In 1K mode the progress box shows the transfer of `name` as well.
  void xmodem_receive(OpenFile file, uint8_t option, std::string_view name = {});
  // The file is open for reading; the label reads "LOCAL  ". option "k" or "K" sends 1024-byte
  // blocks to a receiver that asks for CRC (one that asks for the checksum gets 128-byte
  // blocks); any other letter leaves the choice to the receiver's start character alone. With
  // "k" the progress box shows the transfer of `name` (of `size` bytes) as well.
  void xmodem_transmit(OpenFile file, uint8_t option = 0, std::string_view name = {},
                       std::optional<uint64_t> size = std::nullopt);

  // The shared operations (xmodem_shared.cpp). Every wait of a transfer reads through
  // read_byte_until, which looks at the keyboard all the while: a Ctrl-X there (after the
  // keyboard check has sent CAN and said so) leaves the wait as a KeyboardAbort, which the
  // phase of the transfer that waited turns into its abort.
  // The next received byte (also summed and fed to the CRC), or none when `seconds` have run out.
  std::optional<uint8_t> xmodem_read_byte(int seconds);
  void xmodem_send(uint8_t b);
  // Reads until the line has been silent for `seconds`, for no longer in all than drain_seconds.
  void xmodem_drain(int seconds);
  // Counts an error on the current block; true when the limit is reached.
  bool xmodem_count_error();
  // True when the user cancelled with Ctrl-X or Ctrl-C (CAN is then sent); Ctrl-F8 ends the
  // program. The key is read in any case.
  bool xmodem_check_keyboard();
  void xmodem_cancel();
  // The line at 8 data bits, no parity, one stop bit for the transfer, and back after it.
  void xmodem_line_8bit();
  void xmodem_line_restore();
  void xmodem_show_number(uint16_t value);

  // The transfer state, one set for whichever direction runs.
  uint8_t crc_mode = 0;
  uint8_t one_k_mode = 0;  // 1024-byte blocks: taken (receiver) or sent (transmitter)
  uint8_t xmodem_aborted = 0;
  uint8_t block_number = 0;
  uint16_t block_count = 0;
  uint8_t running_checksum = 0;
  uint16_t crc_register = 0;
  uint8_t first_block_pending = 0;
  // A batch protocol above shows its own progress: when set, the texts go to it instead of
  // the screen (and the block numbers to none).
  std::function<void(XmodemText)> texts_to;

 private:
  // YMODEM is XMODEM's blocks with a block 0 before each file: it runs them through these.
  friend class Ymodem;

  enum class Outcome : uint8_t { kGood, kEnd, kAbort };
  // kGone: the receiver ended without an answer to the EOT (see wait_for_answer).
  enum class Answer : uint8_t { kAck, kNak, kAbort, kGone };
  struct KeyboardAbort {};
  // The next received byte, or none (with the time-out text) once `wait` has run out with
  // nothing waiting, or `whole` (a wait in all, over several reads) has run out whatever is
  // waiting. While bytes keep coming, `whole` is looked at on every kTakesPerLook-th of them.
  std::optional<uint8_t> read_byte_until(SecondsCountdown& wait, SecondsCountdown* whole = nullptr);
  static constexpr unsigned kTakesPerLook = 32;
  unsigned takes_ = 0;
  // xmodem_drain's wait in all: its own and the time the longest block of the mode takes at
  // the line's speed.
  int drain_seconds(int seconds);
  // The cancel's drain: a Ctrl-X ends it (false).
  bool drain_unless_cancelled(int seconds);
  void show(XmodemText t);
  // Says why the transfer is given up, and marks it so.
  void give_up(XmodemText why) {
    show(why);
    xmodem_aborted = 1;
    stop_reason_ = xmodem_text(why).text;
  }
  // Why the progress box's transfer stopped, for its end line.
  std::string_view stop_reason() const { return stop_reason_.empty() ? kCancelled : stop_reason_; }
  static constexpr std::string_view kOneKProtocol = "XMODEM-1K";
  static constexpr std::string_view kCancelled = "Cancelled";
  // The same bytes as xmodem_send one at a time: summed, fed to the CRC, and sent.
  void xmodem_send_run(const uint8_t* data, std::size_t n);

  // Receiving (xmodem_receive.cpp). Where a received byte leads: back to "Holding for SOH",
  // to the reject (drain, NAK, error), to a fresh start (the previous block came again), or to
  // the block's outcome.
  enum class Step : uint8_t { kHold, kReject, kRestart, kGood, kEnd, kAbort };
  Outcome receive_block();
  Outcome receive_block_waiting();
  Step first_byte(uint8_t b);
  Step receive_after_start(std::size_t data_bytes);
  bool check_bytes_good();
  void show_check_error();
  Step confirm_eot();
  bool reject_block();
  bool write_block(OpenFile& file);
  void close_received_file(OpenFile& file, bool after_failed_write);

  // Transmitting (xmodem_transmit.cpp).
  Outcome wait_for_start();
  std::optional<uint8_t> read_start_character();
  std::optional<uint8_t> start_character_before();
  Outcome send_file(OpenFile& file);
  Outcome send_eot();
  enum class BlockRead : uint8_t { kBlock, kEnd, kFailed };
  BlockRead read_next_block(OpenFile& file);
  BlockRead read_next_one_k_block(OpenFile& file);
  // The block numbered block_number, sent again on NAK until it is acknowledged; false when
  // the transfer is given up.
  bool send_until_acknowledged();
  void send_block();
  Answer wait_for_answer(bool eot = false);
  bool asks_for_first_block(int seven) const;
  bool is_answer(uint8_t b) const;

  Emulator& emulator_;
  Screen& screen_;
  LineInput& line_input_;
  BeepWait& waits_;
  TransferProgress& progress_;
  std::string_view stop_reason_;
  // The bytes of the file in the block being sent (the rest of a short one is filler).
  std::size_t block_data_ = 0;
  bool acknowledged_any_ = false;  // transmitter: the receiver has acknowledged something
  // The block being received or sent: its first block_bytes_ bytes.
  std::array<uint8_t, xmodem::kLongBlockBytes> block_{};
  std::size_t block_bytes_ = xmodem::kBlockBytes;
  // 1K transmitter: the tail of the file under 1024 bytes, going out in 128-byte blocks.
  std::array<uint8_t, xmodem::kLongBlockBytes> tail_{};
  std::size_t tail_at_ = 0;
  std::size_t tail_end_ = 0;
};

}  // namespace zarin
