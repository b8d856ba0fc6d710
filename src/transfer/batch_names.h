// The files a batch send (YMODEM, ZMODEM) is asked for at the transmit prompt: names
// separated by blanks, each of which may hold the wildcards "*" and "?" in its last part.
#pragma once

#include <string>
#include <vector>

namespace zarin {

class FileSystem;
class Machine;

// The paths in the order typed, a wildcard's matches in name order (directories left out);
// a name without wildcards stands as typed, found or not.
std::vector<std::string> batch_names(FileSystem& files, Machine& machine, const std::string& typed);

}  // namespace zarin
