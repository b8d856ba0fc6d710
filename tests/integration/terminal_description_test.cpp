// The terminal description the program prints with --terminfo compiles with tic into the
// entries the build put beside the program: zarin wraps at once (am without xenl),
// zarin-nam does not wrap; zarin-color and zarin-color-nam are the two with the colours added.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

// The entry as infocmp writes it, without its first line (which names the file read).
std::string entry_text(const fs::path& dir, const std::string& name) {
  const std::string text =
      run_output("infocmp -x -1 -A " + shell_quote(dir.string()) + " " + name + " 2>&1");
  return text.substr(text.find('\n') + 1);
}

TEST(TerminalDescription, PrintedSourceCompilesToTheEntriesBesideTheProgram) {
  const char* binary = std::getenv("ZARIN_BINARY");
  if (binary == nullptr) GTEST_SKIP() << "ZARIN_BINARY is not set";
  if (run_output("command -v tic").empty() || run_output("command -v infocmp").empty())
    GTEST_SKIP() << "no tic or infocmp";
  const fs::path beside = fs::path(binary).parent_path() / "terminfo";
  if (!fs::exists(beside)) GTEST_SKIP() << "the build compiled no description";
  const fs::path dir = fresh_test_directory("terminfo", "printed");
  const std::string rc = run_output(shell_quote(binary) + " --terminfo | tic -x -o " +
                                    shell_quote(dir.string()) + " - 2>&1; echo rc=$?");
  ASSERT_NE(rc.find("rc=0"), std::string::npos) << rc;

  for (const char* name : {"zarin", "zarin-nam"}) {
    const std::string printed = entry_text(dir, name);
    EXPECT_EQ(printed, entry_text(beside, name)) << name;
    EXPECT_EQ(printed.find("\txenl,"), std::string::npos) << name << ": the wrap is never deferred";
  }
  EXPECT_NE(entry_text(dir, "zarin").find("\tam,"), std::string::npos);
  EXPECT_EQ(entry_text(dir, "zarin-nam").find("\tam,"), std::string::npos);
  fs::remove_all(dir);
}

// The capabilities of an entry, one a line, its name line left out.
std::set<std::string> capabilities(const std::string& entry) {
  std::set<std::string> out;
  std::istringstream in(entry.substr(entry.find('\n') + 1));
  for (std::string line; std::getline(in, line);) out.insert(line);
  return out;
}

TEST(TerminalDescription, TheColourEntriesAreTheOthersWithTheColoursAdded) {
  const char* binary = std::getenv("ZARIN_BINARY");
  if (binary == nullptr) GTEST_SKIP() << "ZARIN_BINARY is not set";
  if (run_output("command -v infocmp").empty()) GTEST_SKIP() << "no infocmp";
  const fs::path beside = fs::path(binary).parent_path() / "terminfo";
  if (!fs::exists(beside)) GTEST_SKIP() << "the build compiled no description";
  const std::set<std::string> colours = {"\tAX,", "\tcolors#8,", "\tpairs#64,", "\top=\\E[39;49m,",
                                         "\tsetab=\\E[4%p1%dm,", "\tsetaf=\\E[3%p1%dm,"};
  for (const auto& [plain, coloured] : {std::pair{"zarin", "zarin-color"}, std::pair{"zarin-nam", "zarin-color-nam"}}) {
    std::set<std::string> expected = capabilities(entry_text(beside, plain));
    expected.insert(colours.begin(), colours.end());
    EXPECT_EQ(capabilities(entry_text(beside, coloured)), expected) << coloured;
  }
}

}  // namespace
}  // namespace zarin::test
