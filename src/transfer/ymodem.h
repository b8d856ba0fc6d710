// YMODEM batch transfers both ways, on XMODEM's blocks (1024-byte ones with CRC-16, 128-byte
// ones for a tail), its checks, retries, time-outs and cancel: before each file a block 0 with
// its name, exact size and modification time; after the last an empty one. The receiver puts
// the files where IncomingFiles lets it, cut to their size and with their time; both show
// their progress through TransferProgress.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/xmodem_texts.h"

namespace zarin {

class FileSystem;
class IncomingFiles;
class OpenFile;
class StatusLine;
class TransferProgress;
class Xmodem;

// The letter after "=" at the prompts that chooses YMODEM.
constexpr bool chooses_ymodem(uint8_t option) { return option == 'y' || option == 'Y'; }

class Ymodem {
 public:
  Ymodem(Xmodem& xmodem, IncomingFiles& incoming, TransferProgress& progress, FileSystem& files,
         StatusLine& status)
      : xmodem_(xmodem), incoming_(incoming), progress_(progress), files_(files), status_(status) {}
  Ymodem(const Ymodem&) = delete;
  Ymodem& operator=(const Ymodem&) = delete;

  // Takes the files the sender offers into the directory IncomingFiles has chosen, until the
  // sender's empty block 0. A file refused there is taken and dropped, so that the batch goes
  // on. True when the batch ended in order with every file it offered whole.
  bool ymodem_receive();
  // Sends the files at `paths` (a name that cannot be opened is left out, and said so). True
  // when the receiver acknowledged all of them.
  bool ymodem_transmit(const std::vector<std::string>& paths);

 private:
  enum class Step : uint8_t { kNext, kEnd, kAbort };
  // Receiving (ymodem_receive.cpp).
  Step receive_file();
  // Transmitting (ymodem_transmit.cpp).
  Step send_file(const std::string& path);
  bool send_block_zero(const std::vector<uint8_t>& block);
  bool send_end_of_batch();
  bool send_data(OpenFile& file, uint64_t size);
  bool send_next_block();

  // A batch from its start on the progress to its end there; the XMODEM texts are taken for
  // as long as it runs, also when a restart unwinds through it.
  class Running {
   public:
    Running(Ymodem& y, bool receiving);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    // The batch has ended: why, or empty when in order.
    void end(std::string_view why);

   private:
    Ymodem& y_;
    bool ended_ = false;
  };
  // An XMODEM text: a problem goes to the progress as an error once it is counted, and the
  // first reason for giving up is kept for the end.
  void take_text(XmodemText t);
  // Says `what`, and the batch is not complete.
  void file_failed(std::string_view what);

  Xmodem& xmodem_;
  IncomingFiles& incoming_;
  TransferProgress& progress_;
  FileSystem& files_;
  StatusLine& status_;
  std::string why_;               // the reason the batch stopped, empty while it goes on
  bool all_whole_ = true;         // every file so far complete
  std::string_view problem_;      // the last problem the blocks ran into
};

}  // namespace zarin
