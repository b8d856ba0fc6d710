// Where the program finds the files it ships with: installed, in the share directory beside the
// bin directory it runs from; in the build tree, beside the binary itself.
#pragma once

#include <string>

namespace zarin {

// The path of the program's own copy of `name`, or empty when there is none.
std::string shipped_file_path(const std::string& name);

}  // namespace zarin
