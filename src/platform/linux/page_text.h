// A page of the text video memory as UTF-8 text: what stays readable in the user's terminal
// after the program has ended (the termination and early-exit messages).
#pragma once

#include <string>

#include "platform/text_video.h"

namespace zarin {

// Rows up to the last one that is not blank, each without its trailing blanks and ended by a
// new line; an empty string for a blank page.
std::string page_text(const TextVideo& video, int page);

}  // namespace zarin
