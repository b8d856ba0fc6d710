// The control sequence that sets the clipboard of the user's terminal (OSC 52), for terminals
// that take it: xterm with its window operations allowed, tmux with set-clipboard on.
#pragma once

#include <string>
#include <string_view>

namespace zarin {

// ESC ] 52 ; c ; the text in UTF-8 as base64 ; BEL. The text is code page 437 with LF
// between lines; each PC character becomes the one it shows.
std::string clipboard_sequence(std::string_view cp437_text);

}  // namespace zarin
