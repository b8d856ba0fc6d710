// The part of the --help text that lists the keys a terminal cannot send the way the PC
// keyboard does, and what to type for them instead. Kept with the key decoder's bindings.
#pragma once

#include <string_view>

namespace zarin {

// ---- Alternative key bindings: edit this list together with the key decoder. ----
inline constexpr std::string_view kAlternativeKeysHelp =
    "Keys a terminal cannot send as the PC keyboard does (Ctrl-PrtSc, Scroll Lock ...):\n"
    "  none bound yet.\n";
// ---- End of the alternative key bindings. ----

}  // namespace zarin
