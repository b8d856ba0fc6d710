// The shell key: the user's command processor run in the terminal the program runs in, and the
// terminal screen back as it was when it ends.
#pragma once

#include <string>
#include <string_view>

namespace zarin {

class BeepWait;
class FrameSetUp;
class Machine;
class Screen;
class Serial;
struct StartUpFacts;
class StatusLine;
class TextVideo;

namespace shell_text {
// "00" is replaced by the DOS error code in two decimal digits.
inline constexpr std::string_view kCannotLoad = "The Command processor could not be loaded. Error 00.";
}  // namespace shell_text

inline constexpr unsigned kShellErrorHundredths = 200;

// The error text for a DOS error code.
std::string shell_error_text(unsigned error);

void dos_shell(TextVideo& video, Machine& machine, StartUpFacts& facts, Screen& screen, StatusLine& status,
               Serial& serial, BeepWait& waits, FrameSetUp& frame);

}  // namespace zarin
