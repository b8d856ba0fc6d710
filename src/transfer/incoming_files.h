// Where a batch receive (YMODEM, ZMODEM) puts the files its sender names. A name from the far
// end is never trusted: it is reduced to its last path component; an empty name, "." and
// "..", and a name with a control character are refused with the reason; an existing file is
// replaced only when the user says so at the capture's overwrite question, and appended to
// only when the sender asks to resume it; nothing is written outside the chosen directory,
// through a symbolic link or into anything but a regular file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/open_file.h"

namespace zarin {

class BeepWait;
class FileSystem;
class LineInput;

// What the sender says of a file it offers.
struct IncomingOffer {
  std::string name;                    // as sent
  std::optional<uint64_t> size;        // bytes, when sent
  std::optional<int64_t> modified;     // seconds since 1970 (UTC), when sent
  bool resume = false;                 // the sender asks to go on from what is on the disk
};

// The receiver's answer to an offer.
struct Incoming {
  enum class Verdict : uint8_t { kWrite, kSkip };
  Verdict verdict = Verdict::kSkip;
  OpenFile file;                // kWrite: open for writing, standing at `offset`
  uint64_t offset = 0;          // bytes kept from an earlier receive (resume), else 0
  std::string name;             // the name the file has in the directory
  std::string reason;           // kSkip: why, for the user
};

class IncomingFiles {
 public:
  IncomingFiles(FileSystem& files, LineInput& line_input, BeepWait& waits)
      : files_(files), line_input_(line_input), waits_(waits) {}
  IncomingFiles(const IncomingFiles&) = delete;
  IncomingFiles& operator=(const IncomingFiles&) = delete;

  // The directory the next offers go into; empty: the current one.
  void choose_directory(std::string directory) { directory_ = std::move(directory); }
  const std::string& directory() const { return directory_; }
  // Decides on an offer and opens its file; may ask the user (overwrite).
  Incoming accept(const IncomingOffer& offer);
  // The file received: cut to the offered size when one was sent (no padding kept), its
  // modification time set when one was sent, closed. False when the disk failed.
  bool finish(Incoming& incoming, const IncomingOffer& offer);

 private:
  FileSystem& files_;
  [[maybe_unused]] LineInput& line_input_;
  [[maybe_unused]] BeepWait& waits_;
  std::string directory_;
};

}  // namespace zarin
