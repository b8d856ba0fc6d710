// DOS console output on top of the text video memory: what functions 02h and 09h do on the PC.
// (Buffered line input, 0Ah, is the frame's LineInput: it echoes through the screen writer.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_video.h"

namespace zarin {

// Writes the text at the cursor of the displayed page, teletype style, a tab as blanks to the
// next multiple of eight columns; a "$" ends it.
void dos_write_text(TextVideo& video, std::string_view text);

}  // namespace zarin
