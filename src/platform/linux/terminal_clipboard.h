// The clipboard on the linux platform: the user's terminal's own, set with a control sequence
// written between the presenter's frames.
#pragma once

#include "platform/clipboard.h"
#include "platform/linux/clipboard_sequence.h"
#include "platform/linux/presenter.h"

namespace zarin {

class TerminalClipboard : public Clipboard {
 public:
  explicit TerminalClipboard(Presenter& presenter) : presenter_(presenter) {}
  void copy_to_clipboard(std::string_view text) override {
    presenter_.write_to_terminal(clipboard_sequence(text));
  }

 private:
  Presenter& presenter_;
};

}  // namespace zarin
