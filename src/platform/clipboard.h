// The user's clipboard, as far as the terminal the program runs in lets it be set.
#pragma once

#include <string_view>

namespace zarin {

class Clipboard {
 public:
  // Offers text (code page 437, lines separated by LF) to the clipboard. Whether it arrives
  // is the user's terminal's choice; nothing comes back.
  virtual void copy_to_clipboard(std::string_view text) = 0;

 protected:
  ~Clipboard() = default;
};

}  // namespace zarin
