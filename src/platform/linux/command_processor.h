// Runs the command processor (the user's shell) interactively on the user's terminal and
// waits for it to end, as DOS 4Bh does for COMMAND.COM.
#pragma once

#include <cstdint>
#include <string>

namespace zarin {

// Returns 0 when the program ran, 2 when it does not exist or cannot be executed, 8 when no
// process could be made. The caller has given the terminal back to the user beforehand.
uint8_t run_interactive(const std::string& path);

}  // namespace zarin
