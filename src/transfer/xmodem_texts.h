// What the transfers tell the user, written at the emulator's cursor so that it scrolls like
// host output: each text with the line breaks it stands between.
#pragma once

#include <cstdint>
#include <string_view>

namespace zarin {

enum class XmodemText : uint8_t {
  kReceiveTitle,
  kTransmitTitle,
  kCancelHint,
  kSwitching,
  kCrcMode,
  kChecksumMode,
  kHoldingForSoh,
  kHoldingForStart,
  kTimeout,
  kReceivedBlock,
  kTransmittedBlock,
  kVerified,
  kAcked,
  kNaked,
  kRetransmitting,
  kCheckError,
  kRequestingRetransmission,
  kError,
  kErrorCountExceeded,
  kEotReceived,
  kEotTransmitted,
  kEof,
  kCanReceived,
  kAbortedBySender,
  kAbortedByReceiver,
  kAbortedWaitingForStart,
  kAbortedFromKeyboard,
  kUnableToCopy,
  kSyncError,
  kReadError,
  kCanceled,
  kTerminated,
  kDiskFull,
  kInsertDiskette,
  kCount
};

struct XmodemTextEntry {
  std::string_view before;
  std::string_view text;
  std::string_view after;
};

const XmodemTextEntry& xmodem_text(XmodemText t);

}  // namespace zarin
