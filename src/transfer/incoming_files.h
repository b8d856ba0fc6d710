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
#include <string_view>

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

// Why an offer is refused, for the user.
namespace incoming_text {
inline constexpr std::string_view kNoName = "no file name";
inline constexpr std::string_view kControlInName = "a control character in the name";
inline constexpr std::string_view kNoDirectory = "the directory cannot be opened";
inline constexpr std::string_view kLink = "the name is a symbolic link";
inline constexpr std::string_view kNotAFile = "the name is no regular file";
inline constexpr std::string_view kKept = "the file exists and is kept";
inline constexpr std::string_view kCannotCreate = "the file cannot be created";
}  // namespace incoming_text

// The receiver's answer to an offer.
struct Incoming {
  enum class Verdict : uint8_t { kWrite, kSkip };
  Verdict verdict = Verdict::kSkip;
  OpenFile file;                // kWrite: open for writing, standing at `offset`
  uint64_t offset = 0;          // bytes kept from an earlier receive (resume), else 0
  std::string name;             // the name the file has in the directory
  std::string reason;           // kSkip: why, for the user (with the name as shown_name has it)
};

// A name as it may be shown: its control characters as "?".
std::string shown_name(std::string_view name);

class IncomingFiles {
 public:
  IncomingFiles(FileSystem& files, LineInput& line_input, BeepWait& waits)
      : files_(files), line_input_(line_input), waits_(waits) {}
  IncomingFiles(const IncomingFiles&) = delete;
  IncomingFiles& operator=(const IncomingFiles&) = delete;

  // The directory the next offers go into; empty: the current one. False when it is none (or
  // cannot be opened). It is opened anew for each offer, and the file made in it by its name.
  bool choose_directory(std::string directory);
  const std::string& directory() const { return directory_; }
  // Decides on an offer and opens its file; may ask the user (overwrite).
  Incoming accept(const IncomingOffer& offer);
  // The file received: cut to the offered size when one was sent (no padding kept), its
  // modification time set when one was sent, closed. False when the disk failed or the file
  // is shorter than the size offered (it is never made up to it).
  bool finish(Incoming& incoming, const IncomingOffer& offer);

 private:
  FileSystem& files_;
  LineInput& line_input_;
  BeepWait& waits_;
  std::string directory_;
};

}  // namespace zarin
