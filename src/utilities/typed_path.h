// A path as the user types it at a prompt: "~" or a leading "~/" is the home directory
// (HOME in the environment); anything else is taken as it stands.
#pragma once

#include <string>
#include <vector>

namespace zarin {

std::string typed_path(const std::string& typed, const std::vector<std::string>& environment);

}  // namespace zarin
