/*
 * Holds the wording of the XMODEM messages in one constant table and looks a message up by using
 * its enumerator as the row index. Each entry keeps the text apart from the breaks before and
 * after it, and the caller shows the three in turn. As the lookup does not search, the table must
 * follow the enumeration exactly, which is checked at compile time.
 */
#include "transfer/xmodem_texts.h"

#include <iterator>

namespace zarin {

namespace {

constexpr std::string_view kNone = "";
constexpr std::string_view kNewLine = "\r\n";
constexpr std::string_view kLfCr = "\n\r";

using T = XmodemText;
// The id serves the order check alone; the lookup returns just the entry.
struct Row {
  T id;
  XmodemTextEntry entry;
};

// A text without a leading break continues the current line: kReceivedBlock, the number 1 and
// kVerified together give "  Received Block    :      1   - Verified". A new text needs its
// enumerator before kCount and its row at the same position.
constexpr Row kRows[] = {
    {T::kReceiveTitle, {kNewLine, "Receive File with XMODEM ver 6.0 (CRC capable)", kNewLine}},
    {T::kTransmitTitle, {kNewLine, "Transmit File with XMODEM ver 6.0 (CRC capable)", kNewLine}},
    {T::kCancelHint, {kNewLine, "TYPE CTRL-X to CANCEL", kNewLine}},
    {T::kSwitching, {kNewLine, "Switching to 8 data bits for XMODEM transfer.", kNewLine}},
    {T::kCrcMode, {kNone, "   -   CRC mode", kNewLine}},
    {T::kChecksumMode, {kNone, "   -   Checksum mode", kNewLine}},
    {T::kHoldingForSoh, {kNewLine, "Holding for SOH", kNone}},
    {T::kHoldingForStart, {kNewLine, "Holding for NAK or CRC Code", kNone}},
    {T::kTimeout, {kNone, "  ** TIMEOUT **  ", kNone}},
    {T::kReceivedBlock, {kNone, "  Received Block    : ", kNone}},
    {T::kTransmittedBlock, {kNewLine, "Transmitted Block : ", kNone}},
    {T::kVerified, {kNone, " - Verified", kNone}},
    {T::kAcked, {kNone, " - ACKed", kNone}},
    {T::kNaked, {kNone, " - NAKed", kNone}},
    {T::kRetransmitting, {kNewLine, "Retransmitting Block", kNone}},
    {T::kCheckError, {kNone, " - Checksum/CRC Error", kNone}},
    {T::kRequestingRetransmission, {kNewLine, "Requesting Retransmission", kNone}},
    {T::kError, {kNewLine, "Error ", kNone}},
    {T::kErrorCountExceeded, {kNewLine, "Error count exceeded", kNone}},
    {T::kEotReceived, {kNewLine, "EOT Received", kNone}},
    {T::kEotTransmitted, {kNewLine, "EOT Transmitted", kNone}},
    {T::kEof, {kNewLine, "EOF", kNone}},
    {T::kCanReceived, {kNewLine, "CAN Code Received", kNone}},
    {T::kAbortedBySender, {kNewLine, "Aborted by Sender", kNone}},
    {T::kAbortedByReceiver, {kNewLine, "Aborted by Receiver", kNone}},
    {T::kAbortedWaitingForStart, {kNewLine, "Aborted by Receiver while waiting for NAK", kNone}},
    {T::kAbortedFromKeyboard, {kNewLine, "Aborted from Keyboard", kNone}},
    {T::kUnableToCopy, {kNewLine, "Unable to Copy Block - Aborting", kNewLine}},
    {T::kSyncError, {kNewLine, "Synchronization Error - Aborting", kNone}},
    {T::kReadError, {kNewLine, "File Read Error - Aborting", kNone}},
    {T::kCanceled, {kNewLine, "XMODEM Canceled - Standby for Termination", kNewLine}},
    {T::kTerminated, {kNewLine, "XMODEM Terminated", kNewLine}},
    {T::kDiskFull, {kLfCr, "Disk full. Receive terminated", kLfCr}},
    {T::kInsertDiskette, {kLfCr, "Insert diskette with received file. Press ENTER to continue....", kNone}},
};

// Rows stand in the order of the enumeration, one for each text.
constexpr bool rows_in_order() {
  for (std::size_t i = 0; i < std::size(kRows); ++i)
    if (kRows[i].id != static_cast<T>(i)) return false;
  // The loop sees only rows that exist, so a missing last row passes it and is caught by this
  // count.
  return std::size(kRows) == static_cast<std::size_t>(T::kCount);
}
static_assert(rows_in_order());

}  // namespace

// The index is not range-checked, so kCount must not be passed; the reference stays valid for the
// whole program.
const XmodemTextEntry& xmodem_text(XmodemText t) { return kRows[static_cast<std::size_t>(t)].entry; }

}  // namespace zarin
