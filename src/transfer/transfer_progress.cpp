// A first form that keeps the counts only; the box, the status line and the end line follow.
#include "transfer/transfer_progress.h"

namespace zarin {

void TransferProgress::begin(std::string_view, bool) {
  running_ = true;
  errors_ = 0;
}
void TransferProgress::file(std::string_view, std::optional<uint64_t>, uint64_t) {}
void TransferProgress::advance(uint64_t) {}
void TransferProgress::error(std::string_view) { ++errors_; }
void TransferProgress::file_done(bool) {}
void TransferProgress::end(std::string_view) { running_ = false; }
std::string TransferProgress::summary() const { return std::string(); }

}  // namespace zarin
