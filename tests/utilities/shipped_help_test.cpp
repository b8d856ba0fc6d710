// The help.dat the program ships: in the viewer's format, every page fitting the 24 rows of the
// emulation area, and describing every local key and every SETUP B switch.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_console.h"
#include "utilities/help_viewer.h"

namespace zarin::test {
namespace {

// Binary mode keeps CR, LF and Ctrl-Z bytes as stored, which the format checks depend on. A file
// that can't be opened yields an empty string, so each test asserts non-empty first.
std::string shipped_help() {
  std::ifstream in(ZARIN_SOURCE_TREE "/data/help.dat", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each '$' closes a page and is left out of it. Whatever follows the last '$' is dropped, so
// "A$B$\x1A" gives "A" and "B" and the Ctrl-Z never counts as a page.
std::vector<std::string> pages_of(const std::string& help) {
  std::vector<std::string> pages;
  std::size_t from = 0;
  for (std::size_t end; (end = help.find('$', from)) != std::string::npos; from = end + 1)
    pages.push_back(help.substr(from, end - from));
  return pages;
}

TEST(ShippedHelp, KeepsToTheFileFormat) {
  const std::string help = shipped_help();
  ASSERT_FALSE(help.empty());
  ASSERT_LE(help.size(), kHelpTextBytes) << "all of it is read";
  // Must be an ASSERT: with fewer than two bytes, size() - 2 below would wrap round and substr
  // would throw.
  ASSERT_GE(help.size(), 2u);
  EXPECT_EQ(help.substr(help.size() - 2), "$\x1A") << "a Ctrl-Z right after the last page";
  // The first Ctrl-Z found has to be the final byte, which rules out an earlier one inside a page.
  EXPECT_EQ(help.find('\x1A'), help.size() - 1);
  const std::vector<std::string> pages = pages_of(help);
  EXPECT_GE(pages.size(), 2u);
  for (std::size_t n = 0; n < pages.size(); ++n) {
    SCOPED_TRACE("page " + std::to_string(n + 1));
    const std::string& page = pages[n];
    for (std::size_t i = 0; i < page.size(); ++i) {
      // The two checks pair up: this one rejects a bare LF, the next a bare CR, including one cut
      // off by the end of the page.
      if (page[i] == '\n') {
        EXPECT_TRUE(i > 0 && page[i - 1] == '\r') << "lines end in CR LF";
      }
      if (page[i] == '\r') {
        EXPECT_TRUE(i + 1 < page.size() && page[i + 1] == '\n');
      }
    }
    // On the screen as the viewer writes it: nothing scrolls off and the status row stays free.
    TextVideo video;
    // The video is new for each page, so no text or cursor position carries over from the page
    // before.
    dos_write_text(video, page);
    EXPECT_LT(video.video_get_cursor().row, kRows - 1);
    const std::string first_line = page.substr(0, page.find('\r'));
    std::string row0;
    for (int c = 0; c < static_cast<int>(first_line.size()) && c < kColumns; ++c)
      row0.push_back(static_cast<char>(video.cell(0, c).ch));
    // Had the page scrolled, row 0 would hold a later line instead of the first.
    EXPECT_EQ(row0, first_line);
    for (std::size_t from = 0, end; from < page.size(); from = end + 2) {
      end = page.find("\r\n", from);
      // A last line without CR LF runs to the end of the page; from then becomes size() + 2 and
      // the loop stops.
      if (end == std::string::npos) end = page.size();
      // Strictly less, so a line of exactly kColumns characters fails too.
      EXPECT_LT(end - from, static_cast<std::size_t>(kColumns)) << page.substr(from, end - from);
    }
  }
}

TEST(ShippedHelp, DescribesEveryLocalKeyAndEverySwitch) {
  const std::string help = shipped_help();
  ASSERT_FALSE(help.empty());
  const char* keys[] = {
      "Ctrl-2",   "Shift-Tab", "Alt-Q",    "Alt-W",   "Alt-E",    "Alt-R",    "Alt-T",
      "Alt-Y",    "Alt-U",     "Alt-I",    "Alt-S",   "Alt-D",    "Alt-F",    "Alt-G",
      "Alt-H",    "Alt-J",     "Alt-K",    "Alt-L",   "Alt-X",    "Alt-B",    "Alt-N",
      "Alt-M",    "Ctrl-F1",   "Ctrl-F2",  "Ctrl-F3", "Ctrl-F4",  "Ctrl-F5",  "Ctrl-F6",
      "Ctrl-F7",  "Ctrl-F8",   "Ctrl-F9",  "Ctrl-F10", "Alt-F1",  "Alt-F10",  "Ctrl-PrtSc",
      "Alt-=",    "Shift-F12", "Ctrl-F12", "Ctrl-Space",
  };
  for (const char* key : keys) EXPECT_NE(help.find(key), std::string::npos) << key;
  for (int group = 1; group <= 7; ++group)
    for (int position = 1; position <= 4; ++position) {
      // The line break, indent and trailing spaces tie the match to an entry at the start of a
      // line: group 3, position 2 looks for "\n  3-2  ", so a mention in running text doesn't
      // count.
      const std::string at = "\n  " + std::to_string(group) + "-" + std::to_string(position) + "  ";
      EXPECT_NE(help.find(at), std::string::npos) << "switch " << group << "-" << position;
    }
  for (const char* option : {"--com1", "--com2", "--lpt1", "--lpt2", "--mono", "--utf8", "--terminfo", "exec:", "tcp:",
                             "TERM=zarin", "ZARIN=", "~/.config/zarin", "COMSPEC="})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // Unlike the searches above, this text must be absent.
  EXPECT_EQ(help.find("TERM=vt102"), std::string::npos) << "an exec: line is told ZARIN's own description";
}

}  // namespace
}  // namespace zarin::test
