#include "platform/linux/host_environment.h"

#include <algorithm>
#include <string_view>

namespace zarin {

namespace {

constexpr std::string_view kTerm = "TERM";
constexpr std::string_view kTerminfoDirs = "TERMINFO_DIRS";
constexpr std::string_view kLcAll = "LC_ALL";
constexpr std::string_view kLcCtype = "LC_CTYPE";
constexpr std::string_view kLang = "LANG";
constexpr std::string_view kLcPrefix = "LC_";

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }
std::string_view value_of(std::string_view entry) {
  const std::size_t eq = entry.find('=');
  return eq == std::string_view::npos ? std::string_view() : entry.substr(eq + 1);
}

std::string entry(std::string_view name, std::string_view value) {
  return std::string(name) + "=" + std::string(value);
}

}  // namespace

std::vector<std::string> host_environment(const std::vector<std::string>& user, const HostTerminal& terminal,
                                          bool host_utf8) {
  // LC_ALL would override the character type: its value goes to LANG instead, where every
  // category but the character type still takes it (the LC_ variables it overrode go).
  const auto all = std::find_if(user.begin(), user.end(),
                                [](const std::string& e) { return name_of(e) == kLcAll && !value_of(e).empty(); });
  const bool lc_all = !host_utf8 && all != user.end();
  std::string terminfo_dirs;
  std::vector<std::string> env;
  for (const std::string& e : user) {
    const std::string_view name = name_of(e);
    if (name == kTerm) continue;
    if (!host_utf8 && (name == kLcCtype || name == kLcAll)) continue;
    if (name == kTerminfoDirs && !terminal.terminfo_dir.empty()) {
      terminfo_dirs = value_of(e);
      continue;
    }
    if (lc_all && (name == kLang || name.starts_with(kLcPrefix))) continue;
    env.push_back(e);
  }
  if (lc_all) env.push_back(entry(kLang, value_of(*all)));
  if (!host_utf8) env.push_back(entry(kLcCtype, kHostCharacterType));
  env.push_back(entry(kTerm, terminal.term));
  // The directory first; the end of the list (an empty name) stands for the system's own.
  if (!terminal.terminfo_dir.empty()) env.push_back(entry(kTerminfoDirs, terminal.terminfo_dir + ":" + terminfo_dirs));
  return env;
}

}  // namespace zarin
