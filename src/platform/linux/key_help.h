// The part of the --help text that lists the keys a terminal cannot send the way the PC
// keyboard does, and what to type for them instead. Kept with the key decoder's bindings.
#pragma once

#include <string_view>

namespace zarin {

// ---- Alternative key bindings: edit this list together with the key decoder. ----
inline constexpr std::string_view kAlternativeKeysHelp =
    "Keys a terminal cannot send as the PC keyboard does:\n"
    "  Shift-F12    Scroll Lock: holds the screen output (SCR in the status line)\n"
    "               until pressed again\n"
    "  Ctrl-F12     Ctrl-PrtSc: auto print on or off\n"
    "  Ctrl-Space   Ctrl-2 (NUL), where Ctrl-2 sends nothing\n";
// ---- End of the alternative key bindings. ----

}  // namespace zarin
