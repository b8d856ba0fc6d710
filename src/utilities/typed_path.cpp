#include "utilities/typed_path.h"

#include <string_view>

namespace zarin {

namespace {
constexpr std::string_view kHome = "HOME=";
}  // namespace

std::string typed_path(const std::string& typed, const std::vector<std::string>& environment) {
  const bool home_relative = typed == "~" || typed.rfind("~/", 0) == 0;
  if (!home_relative) return typed;
  for (const std::string& entry : environment) {
    if (entry.compare(0, kHome.size(), kHome) != 0) continue;
    const std::string home = entry.substr(kHome.size());
    if (home.empty()) break;
    return home + typed.substr(1);
  }
  return typed;  // no home to go to: the name as typed
}

}  // namespace zarin
