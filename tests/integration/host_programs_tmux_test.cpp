// Full-screen and line-editing programs on an exec: line, told ZARIN's own description, look in
// ZARIN as they look in a plain tmux pane of 24 lines given that description: less on lines
// longer than 80, vim, top, htop and a readline line of 120 characters, with auto wrap on and
// off; and under --color, ls --color, vim with its syntax colours and htop in the same colours
// as in a plain pane given zarin-color (zarin-color-nam with auto wrap off). tmux defers the wrap at the right margin where ZARIN wraps at once; a program whose
// curses moves on from where a full line left the cursor (htop) is therefore shown in tmux by
// the same description with the deferred wrap (xenl) added, which is what tmux does.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "emulator/charsets.h"
#include "platform/cp437_unicode.h"
#include "platform/utf8.h"
#include "setup/settings_record.h"
#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

constexpr int kEmulationRows = 24;
constexpr int kSteadyLooks = 4;  // unchanged this many looks, 150 ms apart: the program is idle
constexpr auto kLookInterval = std::chrono::milliseconds(150);
constexpr int kMostLooks = 200;
constexpr uint8_t kEsc = 0x1B, kShiftOut = 0x0E, kShiftIn = 0x0F;

struct HostProgram {
  const char* name;
  const char* tool;     // what must be installed
  std::string command;  // for env, in the fixture directory; SLEEPER is a quiet process's id
  std::vector<std::string> keys;  // tmux key names, given to both one after the other
  const char* shown;    // both show this once the program is up
  bool moves_on_from_a_full_line;
};

const std::string kReadlineLine = [] {
  std::string s;
  for (int i = 0; i < 120; ++i) s += i % 10 == 0 ? static_cast<char>('0' + i / 10 % 10) : static_cast<char>('a' + i % 10);
  return s;
}();

const HostProgram kPrograms[] = {
    {"Less", "less", "less long.txt", {"Space"}, "long.txt", false},
    {"Vim", "vim", "vim -u NONE -N -i NONE -n long.txt", {"C-f", "C-f", "G"}, "long.txt", false},
    {"Top", "top", "top -d 5 -p SLEEPER", {"l", "t", "t", "t", "m", "m", "m"}, "COMMAND", false},
    {"Htop", "htop", "htop -d 50 -p SLEEPER", {}, "F10Quit", true},
    {"Readline", "bash", "PS1='$ ' bash --norc --noprofile -i", {kReadlineLine}, "$", false},
};

// What --color is shown with: the defaults, the eight colours in the foreground and the
// background, bold (bright) and reverse video.
const HostProgram kColourPrograms[] = {
    {"EveryColour", "sh", "sh tree/colours.sh", {}, "END", false},
    {"LsColor", "ls", "sh -c 'ls --color=always -C -F tree; exec sleep 600'", {}, "program.sh", false},
    {"VimSyntax", "vim", "vim -u NONE -N -i NONE -n -c 'syntax on' tree/source.c", {"j", "j"}, "source.c", false},
    {"Htop", "htop", "htop -d 50 -p SLEEPER", {}, "F10Quit", true},
};

// Every foreground (plain, bold and bright, and the default) on every background, and reverse
// video over them.
constexpr const char* kColourGrid =
    "for b in 40 41 42 43 44 45 46 47 49 '7;40' '7;44' '7;47'; do\n"
    "  for f in 30 31 32 33 34 35 36 37 39 '1;30' '1;31' '1;32' '1;33' '1;34' '1;35' '1;36' '1;37' '1;39' \\\n"
    "      90 91 92 93 94 95 96 97; do printf '\\033[%sm\\033[%smX\\033[0m' \"$b\" \"$f\"; done\n"
    "  printf '\\r\\n'\n"
    "done\n"
    "printf END; exec sleep 600\n";

constexpr const char* kCSource =
    "#include <stdio.h>\n/* a comment */\nint main(void) {\n  const char *s = \"text\";\n"
    "  for (int i = 0; i < 10; ++i) printf(\"%d %s\\n\", i, s);\n  return 0;\n}\n";

// Lines of the lengths that matter at the right margin: short, 79, 80, 81 and two lines' worth.
std::string long_lines() {
  const int lengths[] = {10, 79, 80, 81, 120, 160, 200, 40};
  const char* words[] = {"alpha", "beta", "gamma", "delta", "x"};
  std::string text;
  for (int i = 0; i < 60; ++i) {
    std::string line = std::to_string(100 + i) + " ";
    for (int w = i; static_cast<int>(line.size()) < lengths[i % 8]; ++w) line += std::string(words[w % 5]) + " ";
    text += line.substr(0, static_cast<std::size_t>(lengths[i % 8])) + "\n";
  }
  return text;
}

// htop with a header of fixed text only, so that both screens can be compared (home/ is the
// programs' HOME).
constexpr const char* kHtopSettings =
    "htop_version=3.2.2\nconfig_reader_min_version=3\nfields=0 48 17 18 38 39 40 2 46 47 49 1\n"
    "header_layout=two_50_50\ncolumn_meters_0=Hostname\ncolumn_meter_modes_0=2\n"
    "column_meters_1=Blank\ncolumn_meter_modes_1=2\nheader_margin=0\nscreen_tabs=0\n"
    "color_scheme=0\nhide_userland_threads=1\nhide_kernel_threads=1\n";

// A row as the characters it shows, without the blanks at its end.
std::u32string trimmed(std::u32string s) {
  s.erase(s.find_last_not_of(U' ') + 1);
  return s;
}

// A cell as the PC shows it: its character, its colours (blank cells by their background
// only) and its blink.
struct PcCell {
  char32_t ch = U' ';
  int fg = kBlankForeground;
  int bg = 0;
  bool blink = false;
  bool operator==(const PcCell&) const = default;
  static constexpr int kBlankForeground = -1;
};

// The renditions a terminal shows a cell in, from the SGR sequences of a captured row.
struct Rendition {
  static constexpr int kDefault = -1;
  int fg = kDefault, bg = kDefault;
  bool bold = false, blink = false, reverse = false;

  void select(const std::vector<int>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int p = params[i];
      if (p == 0) *this = Rendition{};
      else if (p == 1) bold = true;
      else if (p == 5) blink = true;
      else if (p == 7) reverse = true;
      else if (p == 22) bold = false;
      else if (p == 25) blink = false;
      else if (p == 27) reverse = false;
      else if (p >= 30 && p <= 37) fg = p - 30;
      else if (p >= 40 && p <= 47) bg = p - 40;
      else if (p >= 90 && p <= 97) fg = p - 90 + 8;
      else if (p >= 100 && p <= 107) bg = p - 100 + 8;
      else if (p == 39) fg = kDefault;
      else if (p == 49) bg = kDefault;
      else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
        (p == 38 ? fg : bg) = params[i + 2];
        i += 2;
      }
    }
  }
  // What the PC shows: the defaults light grey on black, reverse video exchanging the
  // colours, bold brightening the colour of the text (ANSI colour numbers throughout).
  PcCell look(char32_t ch) const {
    int f = fg == kDefault ? 7 : fg, b = bg == kDefault ? 0 : bg;
    if (reverse) std::swap(f, b);
    if (bold && f < 8) f += 8;
    return {ch, ch == U' ' ? PcCell::kBlankForeground : f, b % 8, blink};
  }
};

// A row captured with its attributes: its cells as the PC shows them, the blanks at its end
// dropped, and line-drawing letters (between SO and SI) as the glyphs ZARIN shows for them.
// tmux writes each row's renditions as changes from the row above: `r` goes on from there.
std::vector<PcCell> shown_cells(const std::string& row, Rendition& r) {
  std::vector<PcCell> out;
  bool line_drawing = false;
  const std::u32string cps = code_points(row);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i];
    if (c == kEsc && i + 1 < cps.size() && cps[i + 1] == U'[') {
      std::vector<int> params{0};
      for (i += 2; i < cps.size() && (cps[i] < 0x40 || cps[i] > 0x7E); ++i) {
        if (cps[i] == U';') params.push_back(0);
        else if (cps[i] >= U'0' && cps[i] <= U'9') params.back() = params.back() * 10 + static_cast<int>(cps[i] - U'0');
      }
      if (i < cps.size() && cps[i] == U'm') r.select(params);
    } else if (c == kEsc) {
      i += 2;  // a designation: ESC ( x
    } else if (c == kShiftOut || c == kShiftIn) {
      line_drawing = c == kShiftOut;
    } else if (line_drawing && c >= kLineDrawingFirst && c < kLineDrawingFirst + kLineDrawingCount) {
      out.push_back(r.look(cp437_to_unicode(line_drawing_table[c - kLineDrawingFirst])));
    } else {
      out.push_back(r.look(c));
    }
  }
  while (!out.empty() && out.back() == PcCell{}) out.pop_back();
  return out;
}

// A row captured with its attributes from the plain pane: the attributes dropped.
std::u32string shown_glyphs(const std::string& row) {
  std::u32string out;
  Rendition any;
  for (const PcCell& cell : shown_cells(row, any)) out += cell.ch;
  return trimmed(out);
}

std::string utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

struct Case {
  const HostProgram* program;
  bool auto_wrap;
  bool colour = false;  // ZARIN --color, the plain pane told zarin-color-nam
};

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.program->name) + (info.param.auto_wrap ? "AutoWrapOn" : "AutoWrapOff");
}

class HostProgramsInTmux : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    binary_ = real_program();
    if (binary_.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
    terminfo_ = fs::path(binary_).parent_path() / "terminfo";
    if (!fs::exists(terminfo_)) GTEST_SKIP() << "the build compiled no terminal description";
    const HostProgram& p = *GetParam().program;
    if (run_output(std::string("command -v ") + p.tool).empty()) GTEST_SKIP() << "no " << p.tool;
    dir_ = fresh_test_directory("hosts", case_name({GetParam(), 0}));
    std::ofstream(dir_ / "long.txt") << long_lines();
    // What ls shows in colours: a directory, a program, a link, a plain file.
    fs::create_directories(dir_ / "tree/directory");
    std::ofstream(dir_ / "tree/source.c") << kCSource;
    std::ofstream(dir_ / "tree/colours.sh") << kColourGrid;
    std::ofstream(dir_ / "tree/program.sh") << "exit 0\n";
    fs::permissions(dir_ / "tree/program.sh", fs::perms::owner_all);
    fs::create_symlink("source.c", dir_ / "tree/link");
    fs::create_directories(dir_ / "home/.config/htop");
    std::ofstream(dir_ / "home/.config/htop/htoprc") << kHtopSettings;
    // HOME too: what the programs keep of themselves (histories, settings) stays here.
    std::ofstream(dir_ / "run.sh") << "clear\nexec env -u LS_COLORS HOME=\"$PWD/home\" " << command(p) << "\n";
    SettingsRecord settings = built_in_settings();
    settings.auto_wrap = GetParam().auto_wrap ? 1 : 0;
    std::ofstream(dir_ / "params.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(settings.bytes()), sizeof settings);
  }
  void TearDown() override {
    zarin_.reset();
    plain_.reset();
    if (sleeper_ > 0) {
      kill(sleeper_, SIGKILL);
      waitpid(sleeper_, nullptr, 0);
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::string command(const HostProgram& p) {
    std::string c = p.command;
    if (const std::size_t at = c.find("SLEEPER"); at != std::string::npos) {
      sleeper_ = fork();
      if (sleeper_ == 0) {
        execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
        _exit(127);
      }
      c.replace(at, 7, std::to_string(sleeper_));
    }
    return c;
  }

  // The description the plain pane's program is told, and where it is found.
  std::string plain_environment() {
    const Case& c = GetParam();
    std::string term = std::string(c.colour ? "zarin-color" : "zarin") + (c.auto_wrap ? "" : "-nam");
    std::string dirs = terminfo_.string() + ":";
    if (c.auto_wrap && c.program->moves_on_from_a_full_line) {
      std::ofstream(dir_ / "deferred.terminfo") << "zarin-deferred|ZARIN's description with the wrap deferred,\n"
                                                   "\txenl,\n\tuse=zarin,\n";
      run_output("TERMINFO_DIRS=" + dirs + " tic -x -o " + shell_quote((dir_ / "terminfo").string()) + " " +
                 shell_quote((dir_ / "deferred.terminfo").string()) + " 2>&1");
      term = "zarin-deferred";
      dirs = (dir_ / "terminfo").string() + ":" + dirs;
    }
    return "TERM=" + term + " TERMINFO_DIRS=" + dirs + " LC_CTYPE=C";
  }

  // Waits until the session's screen stays unchanged for a while: the program is idle.
  static std::vector<std::string> steady_screen(TmuxSession& s, bool with_attributes) {
    std::vector<std::string> last;
    int same = 0;
    for (int looks = 0; looks < kMostLooks && same < kSteadyLooks; ++looks) {
      std::this_thread::sleep_for(kLookInterval);
      const std::vector<std::string> now = s.screen(with_attributes);
      same = now == last ? same + 1 : 0;
      last = now;
    }
    return last;
  }

  std::string binary_;
  fs::path terminfo_;
  fs::path dir_;
  pid_t sleeper_ = -1;
  // Both panes started and the program's keys given to both; they are then left to settle.
  void run_in_both() {
    const HostProgram& p = *GetParam().program;
    const std::string run = "sh " + shell_quote((dir_ / "run.sh").string());
    zarin_ = std::make_unique<TmuxSession>("cd " + shell_quote(dir_.string()) + " && ZARIN=" +
                                               shell_quote(dir_.string() + "/") + " " + binary_ +
                                               (GetParam().colour ? " --color" : "") + " --com1 " +
                                               shell_quote("exec:" + run),
                                           "zarin-hosts");
    // The plain pane's own wrap set as ZARIN's.
    plain_ = std::make_unique<TmuxSession>("cd " + shell_quote(dir_.string()) + " && printf '\\033[?7" +
                                               (GetParam().auto_wrap ? "h" : "l") + "' && exec env " +
                                               plain_environment() + " " + run,
                                           "zarin-plain", kEmulationRows);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return zarin_->shows("Press any key"); })) << "no banner";
    zarin_->keys("Space");

    ASSERT_TRUE(TmuxSession::wait_until([&] { return zarin_->shows(p.shown) && plain_->shows(p.shown); }, 20))
        << p.name << " did not start";
    for (const std::string& key : p.keys) {
      steady_screen(*zarin_, false);
      steady_screen(*plain_, true);
      zarin_->keys(shell_quote(key));
      plain_->keys(shell_quote(key));
    }
  }

  // Both screens once they have settled: ZARIN's with or without attributes, the plain pane's
  // with them.
  std::pair<std::vector<std::string>, std::vector<std::string>> settled_screens(bool zarin_attributes) {
    std::vector<std::string> in_zarin = steady_screen(*zarin_, zarin_attributes);
    return {std::move(in_zarin), steady_screen(*plain_, true)};
  }

  std::unique_ptr<TmuxSession> zarin_;
  std::unique_ptr<TmuxSession> plain_;
};

TEST_P(HostProgramsInTmux, LookAsInAPlainPaneGivenTheSameDescription) {
  run_in_both();
  if (HasFatalFailure()) return;
  const auto [in_zarin, in_plain] = settled_screens(false);
  std::string both;
  bool same = true;
  for (int r = 0; r < kEmulationRows; ++r) {
    const std::u32string z = trimmed(code_points(in_zarin[r]));
    const std::u32string t = shown_glyphs(in_plain[r]);
    if (z != t) same = false;
    both += (z == t ? "   " : "!! ") + utf8(z) + "\n   " + utf8(t) + "\n";
  }
  EXPECT_TRUE(same) << "each row in ZARIN, then in the plain pane:\n" << both;
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const HostProgram& p : kPrograms)
    for (bool wrap : {true, false}) cases.push_back({&p, wrap});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ZarinAndZarinNam, HostProgramsInTmux, ::testing::ValuesIn(all_cases()), case_name);

// A row's cells for a failure's message: each character, with its colours where they change.
std::string described(const std::vector<PcCell>& cells) {
  std::string out;
  PcCell last;
  for (const PcCell& c : cells) {
    if (c.fg != last.fg || c.bg != last.bg || c.blink != last.blink)
      out += "{" + std::to_string(c.fg) + "/" + std::to_string(c.bg) + (c.blink ? "b" : "") + "}";
    append_utf8(out, c.ch);
    last = c;
  }
  return out;
}

class HostColoursInTmux : public HostProgramsInTmux {};

TEST_P(HostColoursInTmux, ShowTheColoursOfAPlainPaneGivenZarinColor) {
  run_in_both();
  if (HasFatalFailure()) return;
  const auto [in_zarin, in_plain] = settled_screens(true);
  std::string both;
  bool same = true, coloured = false;
  Rendition in_zarin_so_far, in_plain_so_far;
  for (int r = 0; r < kEmulationRows; ++r) {
    const std::vector<PcCell> z = shown_cells(in_zarin[r], in_zarin_so_far);
    const std::vector<PcCell> t = shown_cells(in_plain[r], in_plain_so_far);
    if (z != t) same = false;
    for (const PcCell& c : t) coloured |= (c.fg != 7 && c.fg != PcCell::kBlankForeground) || c.bg != 0;
    both += (z == t ? "   " : "!! ") + described(z) + "\n   " + described(t) + "\n";
  }
  EXPECT_TRUE(coloured) << "the program showed no colours:\n" << both;
  EXPECT_TRUE(same) << "each row in ZARIN, then in the plain pane ({foreground/background}):\n" << both;
}

// A program that moves on from where a full line left the cursor is shown with auto wrap off
// only (there is no deferred-wrap entry with colours).
std::vector<Case> colour_cases() {
  std::vector<Case> cases;
  for (const HostProgram& p : kColourPrograms)
    for (bool wrap : {true, false})
      if (!wrap || !p.moves_on_from_a_full_line) cases.push_back({&p, wrap, true});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ZarinColor, HostColoursInTmux, ::testing::ValuesIn(colour_cases()), case_name);

}  // namespace
}  // namespace zarin::test
