// Sending the text of a list line to the host, byte by byte, with the host's answers shown
// after every byte and the pauses a line may ask for; a key pressed meanwhile stops it.
#pragma once

#include "macros/list_file.h"

namespace zarin {

class BeepWait;
class Keyboard;
class Serial;
class Waiting;

// How a line goes out: a macro as it stands; a dial string without the blanks and "-" before
// its first "~", and with a CR after it.
enum class SendVariant : uint8_t { kMacro, kDial };

// Characters with a meaning in a line's text.
namespace list_char {
inline constexpr uint8_t kCarriageReturn = '~';  // sent as CR
inline constexpr uint8_t kEnd = 0x18;            // Ctrl-X: the line ends here
inline constexpr uint8_t kLongPause = 0x17;      // Ctrl-W: 5 seconds
inline constexpr uint8_t kShortPause = 0x02;     // Ctrl-B: 1 second
}  // namespace list_char

inline constexpr uint16_t kLongPauseHundredths = 500;
inline constexpr uint16_t kShortPauseHundredths = 100;

void send_list_line(Serial& serial, Keyboard& keyboard, BeepWait& waits, Waiting& waiting,
                    const ListLine& line, SendVariant variant);

}  // namespace zarin
