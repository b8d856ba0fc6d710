// The YMODEM transmitter: for each file, on the receiver's "C", block 0 with its name (the
// last part of its path), size, time and mode; on the next "C" its data in 1024-byte blocks
// (128-byte ones for the tail, or all of them for a receiver that asks for the checksum) and
// EOT; after the last file, the empty block 0.
#include <algorithm>
#include <array>

#include "display/status_line.h"
#include "frame/waiting.h"
#include "platform/files.h"
#include "transfer/incoming_files.h"
#include "transfer/transfer_progress.h"
#include "transfer/xmodem.h"
#include "transfer/ymodem.h"
#include "transfer/ymodem_header.h"

namespace zarin {

namespace {
constexpr std::string_view kCannotOpen = ": cannot be opened";
constexpr int kLastAnswerSeconds = 1;
constexpr int kLastBlockTries = 3;
constexpr int kLongBlockTries = 2;
}  // namespace

bool Ymodem::ymodem_transmit(const std::vector<std::string>& paths) {
  Xmodem& x = xmodem_;
  Running running(*this, false);
  Xmodem::TransferLine line(x);
  status_.set_label_online();
  x.crc_mode = 0;
  x.one_k_mode = 0;
  x.block_count = 0;
  x.running_checksum = 0;
  x.error_count = 0;
  x.xmodem_aborted = 0;
  Step step = Step::kNext;
  for (const std::string& path : paths) {
    step = send_file(path);
    if (step == Step::kAbort) break;
  }
  if (step != Step::kAbort && !send_end_of_batch()) step = Step::kAbort;
  if (step == Step::kAbort) x.xmodem_cancel();
  line.restore();
  running.end(why_);
  return step != Step::kAbort && all_whole_;
}

Ymodem::Step Ymodem::send_file(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const DosResult<int> opened = files_.open(path, OpenMode::kRead);
  const DosResult<FileFacts> facts = opened.ok() ? files_.file_facts(opened.value) : DosResult<FileFacts>{};
  OpenFile file = opened.ok() ? OpenFile(files_, opened.value) : OpenFile();
  if (!opened.ok() || !facts.ok()) {
    file_failed(shown_name(name) + std::string(kCannotOpen));
    return Step::kNext;
  }
  if (!send_block_zero(ymodem::block_zero(name, facts.value))) return Step::kAbort;
  progress_.file(shown_name(name), facts.value.size);
  const bool whole = send_data(file, facts.value.size);
  progress_.file_done(whole);
  if (!whole) all_whole_ = false;
  return whole ? Step::kNext : Step::kAbort;
}

// On the receiver's start character; a receiver that asks for the checksum gets 128-byte
// blocks.
bool Ymodem::send_block_zero(const std::vector<uint8_t>& block) {
  Xmodem& x = xmodem_;
  if (x.wait_for_start() != Xmodem::Outcome::kGood) return false;
  x.one_k_mode = x.crc_mode;
  x.block_number = 0;
  x.error_count = 0;
  x.acknowledged_any_ = false;  // a receiver that missed block 0 asks for it with "C" again
  const std::size_t n = x.crc_mode == 1 ? block.size() : xmodem::kBlockBytes;
  std::copy_n(block.begin(), n, x.block_.begin());
  x.block_bytes_ = n;
  return x.send_until_acknowledged();
}

// Every file has been acknowledged by now. A receiver typed into a shell ends as it answers
// the empty block 0, and the answer can go with its terminal: an ACK, or what is no answer
// (the shell's prompt) ends the batch, and so does silence after a few tries (the line may
// have lost the block, or the receiver its answer), without a cancel, which would only go to
// the shell.
bool Ymodem::send_end_of_batch() {
  Xmodem& x = xmodem_;
  if (x.wait_for_start() != Xmodem::Outcome::kGood) return false;
  const std::vector<uint8_t> block = ymodem::end_of_batch();
  std::copy_n(block.begin(), xmodem::kBlockBytes, x.block_.begin());
  x.block_bytes_ = xmodem::kBlockBytes;
  x.block_number = 0;
  x.error_count = 0;
  for (int silent = 0; silent < kLastBlockTries;) {
    x.send_block();
    std::optional<uint8_t> answer;
    try {
      answer = x.xmodem_read_byte(kLastAnswerSeconds);
    } catch (const Xmodem::KeyboardAbort&) {
      return false;
    }
    if (answer && *answer != xmodem::kNak && *answer != xmodem::kCrcStart) return true;
    if (!answer) ++silent;
    if (x.xmodem_count_error()) return false;
  }
  return true;
}

// A long block the line spoils kLongBlockTries times goes again as eight short ones, which a
// noisy line lets through far more often, and so does the rest of the file.
bool Ymodem::send_next_block() {
  Xmodem& x = xmodem_;
  const auto next = [&x] {
    ++x.block_count;
    ++x.block_number;
    x.error_count = 0;
    x.xmodem_aborted = 0;
  };
  next();
  if (x.block_bytes_ != xmodem::kLongBlockBytes) return x.send_until_acknowledged();
  for (int tries = 0; tries < kLongBlockTries; ++tries) {
    x.send_block();
    const Xmodem::Answer a = x.wait_for_answer();
    if (a == Xmodem::Answer::kAck) return true;
    if (a == Xmodem::Answer::kAbort) return false;
  }
  x.one_k_mode = 0;
  std::array<uint8_t, xmodem::kLongBlockBytes> long_block{};
  std::copy_n(x.block_.begin(), xmodem::kLongBlockBytes, long_block.begin());
  x.block_bytes_ = xmodem::kBlockBytes;
  for (std::size_t at = 0; at < xmodem::kLongBlockBytes; at += xmodem::kBlockBytes) {
    if (at != 0) next();
    std::copy_n(long_block.begin() + static_cast<std::ptrdiff_t>(at), xmodem::kBlockBytes, x.block_.begin());
    if (!x.send_until_acknowledged()) return false;
  }
  return true;
}

bool Ymodem::send_data(OpenFile& file, uint64_t size) {
  Xmodem& x = xmodem_;
  if (x.wait_for_start() != Xmodem::Outcome::kGood) return false;
  x.tail_at_ = x.tail_end_ = 0;
  x.acknowledged_any_ = false;  // the first data block may be asked for with "C" again
  x.block_number = 0;
  uint64_t done = 0;
  for (;;) {
    status_.status_update_clock_modem();
    x.waiting_.pump();
    if (x.xmodem_check_keyboard()) return false;
    const Xmodem::BlockRead read = x.one_k_mode == 1 ? x.read_next_one_k_block(file) : x.read_next_block(file);
    if (read == Xmodem::BlockRead::kFailed) return false;
    if (read == Xmodem::BlockRead::kEnd) break;
    const std::size_t bytes = x.block_bytes_;
    if (!send_next_block()) return false;
    done = std::min<uint64_t>(done + bytes, size);
    progress_.advance(done);
  }
  return x.send_eot() != Xmodem::Outcome::kAbort;
}

}  // namespace zarin
