// ZMODEM both ways: the receiver that takes a sender's files into a directory (through
// IncomingFiles, which decides on every name), and the transmitter that sends a list of files,
// with what the two directions share: the reader of frames that waits through the one wait,
// the sending of frames in large pieces, the abort, and the progress reports.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/open_file.h"
#include "transfer/transfer_session.h"
#include "transfer/zmodem_frames.h"

namespace zarin {

class BeepWait;
class FileSystem;
class IncomingFiles;
class TransferProgress;
struct Incoming;
struct IncomingOffer;

class Zmodem : public TransferSession {
 public:
  Zmodem(Clock& clock, Keyboard& keyboard, Settings& settings, StatusLine& status, Serial& serial, Waiting& waiting,
         FileSystem& files, IncomingFiles& incoming, TransferProgress& progress, BeepWait& waits)
      : TransferSession(clock, keyboard, settings, status, serial, waiting),
        files_(files),
        incoming_(incoming),
        progress_(progress),
        waits_(waits) {}

  // Receives the files a sender offers into `directory` (empty: the current one). It starts
  // by saying what it can do (ZRINIT), so a sender's ZRQINIT already taken is answered too.
  void zmodem_receive(const std::string& directory);
  // Sends the files, each under the last part of its path.
  void zmodem_transmit(const std::vector<std::string>& paths);

  // How the last session ended: empty when in order, else why it stopped.
  const std::string& failure() const { return failure_; }
  // Files the last session moved whole.
  unsigned files_done() const { return files_done_; }

 private:
  enum class Got : uint8_t { kHeader, kData, kBadHeader, kBadData, kCancel, kTimeout };
  // A session's outcome so far; kFailed with failure_ set.
  enum class Step : uint8_t { kGood, kSkipped, kFailed };
  struct KeyboardAbort {};

  // zmodem_session.cpp: the frame reader and writer, the abort.
  // The next event, or kTimeout once `wait` has run out with nothing coming (or only garbage).
  Got next(SecondsCountdown& wait);
  // The next event, or kTimeout after `seconds` in which nothing came, or several times as
  // long with only garbage.
  Got next(int seconds);
  // What has come without waiting for more: an event, or none.
  std::optional<Got> poll();
  Got got(ZmodemDecoder::Event e);
  void send_hex(const ZmodemHeader& h);
  void send_binary(const ZmodemHeader& h);
  void send_out();
  // Runs a session's phase: a Ctrl-X or Ctrl-C in it, or five CANs, ends the session with the
  // abort sent (eight CANs, eight backspaces) and the reason kept.
  void run_session(bool receiving, const std::function<bool()>& phase);
  void send_abort();
  bool fail(std::string why);
  // Counts an error of the running phase; false (failed) at the limit.
  bool error(std::string_view what);

  // zmodem_receive.cpp.
  bool receive_files();
  Step receive_file(uint8_t zf0);
  Step receive_data(Incoming& in);
  bool write_out(Incoming& in);
  void send_position(uint8_t type);
  void take_over_and_out();

  // zmodem_transmit.cpp.
  bool wait_for_receiver();
  enum class Answer : uint8_t { kHeader, kAgain, kWaitOn, kFailed };
  Answer receiver_answer(std::string_view waited_for);
  Step send_file(const std::string& path);
  Step offer_file(OpenFile& file, const std::string& name, uint32_t size, uint32_t& start);
  uint32_t file_crc(OpenFile& file, uint32_t bytes);
  Step stream(OpenFile& file, uint32_t start);
  Step send_from(OpenFile& file, uint32_t& position);
  void shorten_subpackets();
  void receiver_at(uint32_t position);
  bool end_session();

  FileSystem& files_;
  IncomingFiles& incoming_;
  TransferProgress& progress_;
  BeepWait& waits_;

  // Frames go to the line once this much is ready.
  static constexpr std::size_t kSendPiece = 256 * 1024;
  ZmodemEncoder encoder_;
  ZmodemDecoder decoder_;
  std::vector<uint8_t> out_;   // frames on their way to the line
  std::vector<uint8_t> disk_;  // received data on its way to the file
  std::vector<uint8_t> read_;  // the file's next bytes to send
  uint32_t position_ = 0;      // receiver: bytes of the file good so far
  bool crc32_ = false;         // transmitter: the receiver takes CRC-32 frames
  uint32_t window_ = 0;        // transmitter: the receiver's buffer, 0 for a stream
  std::size_t subpacket_ = 0;  // transmitter: the data in each subpacket
  bool noisy_ = false;         // transmitter: the receiver asked for data again in this file
  uint32_t receiver_at_ = 0;   // transmitter: the furthest position the receiver asked for
  unsigned looks_ = 0;
  bool took_ = false;  // poll took bytes
  bool far_end_cancelled_ = false;
  unsigned files_done_ = 0;
  std::string failure_;
};

}  // namespace zarin
