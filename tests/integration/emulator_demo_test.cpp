// The real program in tmux with a host program on COM1 and a file as LPT1: the host draws a
// line-drawing box and bold and reverse text, asks for the cursor position and the identity,
// shows the answers it read, addresses the cursor in VT52 mode and prints the screen; the pane
// and the printer file must both show that screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStatusRow = 24;
constexpr int kScreenRows = 24;
constexpr int kColumns = 80;
constexpr char kFormFeed = '\x0c';

// The host: raw line, so the answers are read byte by byte as they come; each answer is shown
// with its ESC spelled out. " END" is written after the print with no cursor move, so it lands
// where the print found the cursor and is the sign that the host has done everything.
constexpr const char* kHostScript = R"(import os, select, time
ESC = b"\x1b"
os.system("stty raw -echo")

def out(data):
    os.write(1, data)

def drain():
    # Whatever the terminal sent before a question is not its answer.
    while select.select([0], [], [], 0.3)[0]:
        if not os.read(0, 256):
            return

def ask(question, last):
    drain()
    out(question)
    got = b""
    deadline = time.monotonic() + 5
    while not got.endswith(last) and time.monotonic() < deadline:
        if select.select([0], [], [], 0.1)[0]:
            got += os.read(0, 1)
    return got

def shown(answer):
    return "".join("<ESC>" if b == 0x1b else chr(b) if 0x20 <= b < 0x7f else "<%02X>" % b
                   for b in answer).encode()

out(ESC + b"[H" + ESC + b"[2J")
out(ESC + b"[2;3H" + ESC + b"(0lqqk" + ESC + b"[3;3Hx  x" + ESC + b"[4;3Hmqqj" + ESC + b"(B")
out(ESC + b"[7;3H" + ESC + b"[1mBOLD TEXT" + ESC + b"[0m " + ESC + b"[7mREVERSE TEXT" + ESC + b"[0m")
out(ESC + b"[5;10H")
cpr = ask(ESC + b"[6n", b"R")
da = ask(ESC + b"[c", b"c")
out(ESC + b"[10;3HCPR=" + shown(cpr) + ESC + b"[11;3HDA=" + shown(da))
out(ESC + b"[?2l")
out(ESC + b"Y" + bytes([32 + 14, 32 + 40]) + b"#VT52")
out(ESC + b"Y" + bytes([0x7E, 32 + 60]) + b"#LOW")
ident = ask(ESC + b"Z", b"Z")
out(ESC + b"<")
out(ESC + b"[12;3HID=" + shown(ident))
out(ESC + b"[0i")
out(b" END")
time.sleep(600)
)";

struct Placed {
  int row, column;
  std::string text;  // code page 437
};

// What the host leaves on the screen before the print, as the terminal's own characters.
const Placed kScreen[] = {
    {1, 2, "\xDA\xC4\xC4\xBF"},
    {2, 2, "\xB3  \xB3"},
    {3, 2, "\xC0\xC4\xC4\xD9"},
    {6, 2, "BOLD TEXT REVERSE TEXT"},
    {9, 2, "CPR=<ESC>[05;10R"},  // the cursor was at row 4, column 9
    {10, 2, "DA=<ESC>[?6c"},
    {11, 2, "ID=<ESC>/Z"},
    {14, 40, "#VT52"},  // ESC Y with row 14 and column 40
    {23, 60, "#LOW"},   // ESC Y with a row byte past the last line
};
constexpr int kEndRow = 11;

std::vector<std::string> expected_screen() {
  std::vector<std::string> rows(kScreenRows, std::string(kColumns, ' '));
  for (const Placed& p : kScreen) rows[p.row].replace(p.column, p.text.size(), p.text);
  return rows;
}

// The presenter draws the box characters as their Unicode equivalents.
std::u32string as_shown(const std::string& cp437) {
  static const std::map<unsigned char, char32_t> kBox = {
      {0xDA, U'┌'}, {0xC4, U'─'}, {0xBF, U'┐'}, {0xB3, U'│'}, {0xC0, U'└'}, {0xD9, U'┘'}};
  std::u32string out;
  for (unsigned char c : cp437) out.push_back(c < 0x80 ? c : kBox.at(c));
  return out;
}

// One cell's look as tmux reports it in SGR (capture-pane -e): colours as 0 to 15, -1 the
// default.
struct Look {
  bool bold = false, reverse = false;
  int fg = -1, bg = -1;
  // A bold PC attribute is drawn as a bright foreground where 16 colours exist.
  bool bright() const { return bold || fg >= 8; }
  bool reversed() const { return reverse || (fg == 0 && bg == 7); }
};

void apply_sgr(Look& look, const std::string& params) {
  std::vector<int> p;
  std::size_t from = 0;
  while (from <= params.size()) {
    std::size_t end = params.find_first_of(";:", from);
    if (end == std::string::npos) end = params.size();
    p.push_back(end > from ? std::stoi(params.substr(from, end - from)) : 0);
    from = end + 1;
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == 0) look = Look{};
    else if (v == 1) look.bold = true;
    else if (v == 22) look.bold = false;
    else if (v == 7) look.reverse = true;
    else if (v == 27) look.reverse = false;
    else if (v >= 30 && v <= 37) look.fg = v - 30;
    else if (v >= 90 && v <= 97) look.fg = v - 90 + 8;
    else if (v >= 40 && v <= 47) look.bg = v - 40;
    else if (v >= 100 && v <= 107) look.bg = v - 100 + 8;
    else if (v == 39) look.fg = -1;
    else if (v == 49) look.bg = -1;
    else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? look.fg : look.bg) = p[i + 2];
      i += 2;
    }
  }
}

// The looks of the pane's cells, row by row; tmux carries the state across lines.
std::vector<std::vector<Look>> looks_of(const std::string& captured) {
  std::vector<std::vector<Look>> rows(1);
  Look look;
  const std::u32string s = code_points(captured);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == U'\x1b' && i + 1 < s.size() && s[i + 1] == U'[') {
      std::size_t end = i + 2;
      std::string params;
      while (end < s.size() && (s[end] < 0x40 || s[end] > 0x7E)) params.push_back(static_cast<char>(s[end++]));
      if (end < s.size() && s[end] == U'm') apply_sgr(look, params);
      i = end;
    } else if (s[i] == U'\n') {
      rows.emplace_back();
    } else {
      rows.back().push_back(look);
    }
  }
  return rows;
}

class EmulatorDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("ZARIN_BINARY");
    if (!binary || !fs::exists(binary)) GTEST_SKIP() << "ZARIN_BINARY not set";
    if (run_output("command -v tmux").empty()) GTEST_SKIP() << "no tmux";
    if (run_output("command -v python3").empty()) GTEST_SKIP() << "no python3";
    dir_ = fs::temp_directory_path() / ("zarin-demo-it-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "host.py") << kHostScript;
    printer_ = dir_ / "printer.txt";
    // The session's server gets its socket here, so that the test can ask it for the cells'
    // attributes as well.
    const char* old = std::getenv("TMUX_TMPDIR");
    if (old) old_tmpdir_ = old;
    had_tmpdir_ = old != nullptr;
    setenv("TMUX_TMPDIR", dir_.c_str(), 1);
    session_ = std::make_unique<TmuxSession>(
        "ZARIN=" + shell_quote(dir_.string() + "/") + " " + shell_quote(binary) + " --com1 " +
            shell_quote("exec:python3 " + (dir_ / "host.py").string()) + " --lpt1 " +
            shell_quote(printer_.string()),
        "zarin-demo");
  }
  void TearDown() override {
    session_.reset();
    if (had_tmpdir_) setenv("TMUX_TMPDIR", old_tmpdir_.c_str(), 1);
    else unsetenv("TMUX_TMPDIR");
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::string captured_with_attributes() {
    for (const auto& server_dir : fs::directory_iterator(dir_))
      if (server_dir.is_directory() && server_dir.path().filename().string().rfind("tmux-", 0) == 0)
        for (const auto& socket : fs::directory_iterator(server_dir.path()))
          return run_output("tmux -S " + shell_quote(socket.path().string()) + " capture-pane -e -p -t t");
    return {};
  }

  fs::path dir_;
  fs::path printer_;
  std::unique_ptr<TmuxSession> session_;
  std::string old_tmpdir_;
  bool had_tmpdir_ = false;
};

TEST_F(EmulatorDemo, TheHostsScreenShowsOnThePaneAndOnThePrinter) {
  TmuxSession& p = *session_;
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Press any key"); })) << "no banner";
  p.keys("Space");
  const std::vector<std::string> screen = expected_screen();
  std::u32string end_row = as_shown(screen[kEndRow]);
  const std::u32string marked = U"ID=<ESC>/Z END";
  end_row.replace(2, marked.size(), marked);  // the print put the cursor back after the answer
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.row(kEndRow) == end_row; }, 20))
      << "the host did not finish; row " << kEndRow << " shows: " << p.screen()[kEndRow];

  for (int r = 0; r < kScreenRows; ++r)
    EXPECT_EQ(p.row(r), r == kEndRow ? end_row : as_shown(screen[r])) << "row " << r << ": " << p.screen()[r];
  EXPECT_EQ(p.row(kStatusRow).substr(0, 13), U"ON LINE  V8.1");

  const std::vector<std::vector<Look>> looks = looks_of(captured_with_attributes());
  ASSERT_GT(looks.size(), 10u);
  auto cells = [&](int row, int column, const std::string& text, const char* what,
                   bool bright, bool reversed) {
    ASSERT_GE(looks[row].size(), column + text.size()) << what;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ' ') continue;
      const Look& l = looks[row][column + i];
      EXPECT_EQ(l.bright(), bright) << what << " column " << column + i;
      EXPECT_EQ(l.reversed(), reversed) << what << " column " << column + i;
    }
  };
  cells(6, 2, "BOLD TEXT", "bold text", true, false);
  cells(6, 12, "REVERSE TEXT", "reverse text", false, true);
  cells(9, 2, "CPR=<ESC>[05;10R", "plain text", false, false);

  // The whole screen, each line LF then CR, then the form feed; nothing of what came after.
  std::string printed;
  for (const std::string& row : screen) printed += row + "\n\r";
  printed += kFormFeed;
  EXPECT_TRUE(TmuxSession::wait_until([&] { return read_file(printer_).size() >= printed.size(); }, 5));
  EXPECT_EQ(read_file(printer_), printed);
}

}  // namespace
}  // namespace zarin::test
