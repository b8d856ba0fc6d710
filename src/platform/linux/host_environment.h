// The environment of a program run as the host: the user's own, with the terminal type that
// describes ZARIN (and where to find it), and a character type of plain ASCII, since what
// the line carries is shown as 7-bit characters — unless the host is taken to speak UTF-8
// (--utf8), when the user's own character type stays. The user's other locale categories stay.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/terminal_description.h"

namespace zarin {

inline constexpr std::string_view kHostCharacterType = "C";

std::vector<std::string> host_environment(const std::vector<std::string>& user, const HostTerminal& terminal,
                                          bool host_utf8 = false);

}  // namespace zarin
