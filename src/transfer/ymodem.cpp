// What the two directions share: the XMODEM texts taken as progress, the batch's start and end.
#include "transfer/ymodem.h"

#include "transfer/transfer_progress.h"
#include "transfer/xmodem.h"

namespace zarin {

namespace {

using T = XmodemText;

enum class Role : uint8_t { kProblem, kCounted, kReason };
struct TextRole {
  XmodemText text;
  Role role;
  std::string_view says;
};
// The XMODEM texts a batch passes on; the rest (the block-by-block news) it leaves to the box.
constexpr TextRole kTextRoles[] = {
    {T::kTimeout, Role::kProblem, "time-out"},
    {T::kCheckError, Role::kProblem, "check error"},
    {T::kError, Role::kCounted, "block refused"},
    {T::kErrorCountExceeded, Role::kReason, "too many errors"},
    {T::kCanReceived, Role::kReason, "cancelled by the far end"},
    {T::kAbortedFromKeyboard, Role::kReason, "cancelled from the keyboard"},
    {T::kSyncError, Role::kReason, "blocks out of order"},
    {T::kReadError, Role::kReason, "file read error"},
    {T::kAbortedWaitingForStart, Role::kReason, "the receiver did not start"},
    {T::kUnableToCopy, Role::kReason, "the sender stopped"},
};

constexpr std::string_view kProtocol = "YMODEM";
constexpr std::string_view kInterrupted = "interrupted";

}  // namespace

void Ymodem::take_text(XmodemText t) {
  for (const TextRole& r : kTextRoles) {
    if (r.text != t) continue;
    switch (r.role) {
      case Role::kProblem:
        problem_ = r.says;
        break;
      case Role::kCounted:
        progress_.error(problem_.empty() ? r.says : problem_);
        problem_ = {};
        break;
      case Role::kReason:
        if (why_.empty()) why_ = r.says;
        break;
    }
    return;
  }
}

void Ymodem::file_failed(std::string_view what) {
  progress_.error(what);
  all_whole_ = false;
}

Ymodem::Running::Running(Ymodem& y, bool receiving) : y_(y) {
  y_.why_.clear();
  y_.problem_ = {};
  y_.all_whole_ = true;
  y_.xmodem_.texts_to = [&y](XmodemText t) { y.take_text(t); };
  y_.progress_.begin(kProtocol, receiving);
}

// A restart or the orderly end unwinding through the batch ends it on the progress too.
Ymodem::Running::~Running() {
  if (!ended_) end(kInterrupted);
}

void Ymodem::Running::end(std::string_view why) {
  ended_ = true;
  y_.xmodem_.texts_to = nullptr;
  y_.progress_.end(why);
}

}  // namespace zarin
