// The program's own data files are found whatever the case of their names, as they may come
// from a disk that knew no case (PARAMS.DAT); names the user types are taken as spelled.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace zarin {

// dir (ending in "/", or empty for the current directory) and the file of that name in any
// case: the exact spelling first, else the first match; `name` itself when there is none.
std::string data_file_path(FileSystem& files, const std::string& dir, std::string_view name);

}  // namespace zarin
