// Host-byte cases of the emulator kept as data: each file tests/emulator/cases/*.txt holds
// cases of host bytes in and what they must leave, and each case is a test of its own. A new
// case is a few lines:
//
//   case: TITLE                 starts a case
//   set: NAME=VALUE ...         a machine or settings choice (see settings_table); before the
//                               first "in:" it is the state at start, after one it changes
//                               the machine between the bytes
//   in: BYTES                   what the host sends; several lines follow each other
//   row R: TEXT                 row R (24 is the status line), trailing blanks not compared
//   text R C: TEXT              the characters from row R, column C on
//   attr R C: HH HH ...         the attributes from row R, column C on
//   cursor: R C                 where the cursor stands (rows and columns from 0)
//   sent: BYTES                 everything the terminal answered the host
//   printed: BYTES              everything LPT1 got
//
// BYTES and TEXT take the escapes \e \r \n \t \b \\ and \xHH; double quotes around a value
// keep its outer blanks. Lines starting with "#" are comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "terminal_fixture.h"

#ifndef ZARIN_EMULATOR_CASES_DIR
#error "ZARIN_EMULATOR_CASES_DIR names the directory of the case files"
#endif

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

// One expectation line of a case, kept as written for the failure message.
struct Expect {
  std::string key;    // "row", "text", "attr", "cursor", "sent", "printed"
  int row = 0, col = 0;
  std::string value;  // bytes, escapes resolved
  std::string line;   // where it came from
};

// A "set:" word or an "in:" line, in the order written: a setting after host bytes changes the
// machine between them (a printer that goes out of paper, say).
struct Step {
  std::string setting;  // empty: host bytes
  std::string value;
};

struct FixtureCase {
  std::string name;
  std::string where;  // file:line of "case:"
  std::vector<Step> steps;
  std::vector<Expect> expects;
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The bytes a value stands for: optional double quotes keep outer blanks; backslash escapes
// as the file format says.
std::string unescape(std::string v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out.push_back(v[i]);
      continue;
    }
    const char e = v[++i];
    switch (e) {
      case 'e': out.push_back('\x1b'); break;
      case 'r': out.push_back('\r'); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'b': out.push_back('\b'); break;
      case 'x':
        if (i + 2 < v.size() && hex_digit(v[i + 1]) >= 0 && hex_digit(v[i + 2]) >= 0) {
          out.push_back(static_cast<char>(hex_digit(v[i + 1]) * 16 + hex_digit(v[i + 2])));
          i += 2;
          break;
        }
        [[fallthrough]];
      default: out.push_back(e); break;
    }
  }
  return out;
}

std::string trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

std::vector<FixtureCase> load_file(const fs::path& path) {
  std::vector<FixtureCase> cases;
  std::ifstream in(path);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path.filename().string() + ":" + std::to_string(number);
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    const std::size_t colon = t.find(':');
    if (colon == std::string::npos) {
      ADD_FAILURE() << where << ": no \"key:\" in " << t;
      continue;
    }
    std::istringstream head(t.substr(0, colon));
    std::string key;
    head >> key;
    const std::string value = trim(t.substr(colon + 1));
    if (key == "case") {
      cases.push_back(FixtureCase{value, where, {}, {}});
      continue;
    }
    if (cases.empty()) {
      ADD_FAILURE() << where << ": \"" << key << "\" before the first case";
      continue;
    }
    FixtureCase& c = cases.back();
    if (key == "set") {
      std::istringstream words(value);
      for (std::string w; words >> w;) {
        const std::size_t eq = w.find('=');
        c.steps.push_back(Step{w.substr(0, eq), eq == std::string::npos ? "1" : w.substr(eq + 1)});
      }
    } else if (key == "in") {
      c.steps.push_back(Step{"", unescape(value)});
    } else {
      Expect e{key, 0, 0, unescape(value), where + ": " + t};
      head >> e.row >> e.col;
      if (key == "cursor") {
        std::istringstream rc(value);
        rc >> e.row >> e.col;
      }
      c.expects.push_back(e);
    }
  }
  return cases;
}

std::vector<FixtureCase> all_cases() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(ZARIN_EMULATOR_CASES_DIR))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<FixtureCase> cases;
  for (const fs::path& f : files) {
    std::vector<FixtureCase> more = load_file(f);
    cases.insert(cases.end(), more.begin(), more.end());
  }
  return cases;
}

// What a "set:" word does to a fresh terminal, before the host bytes.
using Setting = std::function<void(Terminal&, int value)>;
const std::map<std::string, Setting>& settings_table() {
  static const std::map<std::string, Setting> table = {
      {"screen_reverse", [](Terminal& s, int v) { s.settings().screen_reverse = static_cast<uint8_t>(v); }},
      {"auto_wrap", [](Terminal& s, int v) { s.settings().auto_wrap = static_cast<uint8_t>(v); }},
      {"ansi_mode", [](Terminal& s, int v) { s.settings().ansi_mode = static_cast<uint8_t>(v); }},
      {"vt100_identity", [](Terminal& s, int v) { s.settings().vt100_identity = static_cast<uint8_t>(v); }},
      {"eight_bit_display", [](Terminal& s, int v) { s.settings().eight_bit_display = static_cast<uint8_t>(v); }},
      // Rows 0-23 filled with a letter each ("A" on row 0) in this attribute.
      {"fill", [](Terminal& s, int v) { s.fill_rows(static_cast<uint8_t>(v)); }},
      {"transparent_receive", [](Terminal& s, int v) { s.settings().transparent_receive = static_cast<uint8_t>(v); }},
      {"utf8", [](Terminal& s, int v) { s.sys.emulator.set_host_utf8(v != 0); }},
      {"mono", [](Terminal& s, int v) { if (v) s.sys.facts.video_mode_code = kVideoModeMono; }},
      // A printer on LPT1 with this BIOS status byte (90h ready; B0h out of paper).
      {"printer", [](Terminal& s, int v) {
         s.sys.facts.printer_count = 1;
         s.sim.printers.configured = 1;
         s.sim.printers.status_byte[0] = static_cast<uint8_t>(v);
       }},
  };
  return table;
}

std::string hex_attrs(const std::vector<int>& attrs) {
  std::ostringstream o;
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    if (i) o << ' ';
    o << std::hex << std::uppercase << (attrs[i] >> 4) << (attrs[i] & 15);
  }
  return o.str();
}

std::string printable(const std::string& bytes) {
  std::ostringstream o;
  for (unsigned char b : bytes) {
    if (b == 0x1b) o << "\\e";
    else if (b >= 0x20 && b < 0x7f && b != '\\') o << b;
    else o << "\\x" << std::hex << std::uppercase << (b >> 4) << (b & 15) << std::dec;
  }
  return o.str();
}

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.where << ": " << c.name; }

class EmulatorCase : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(EmulatorCase, LeavesTheScreenTheCaseSays) {
  const FixtureCase& c = GetParam();
  SCOPED_TRACE(c.where + ": " + c.name);
  Terminal s;
  bool started = false;
  for (const Step& step : c.steps) {
    if (step.setting.empty()) {
      // The settings before the first bytes are those of the start: the attributes follow
      // the screen setting.
      if (!started) s.sys.frame.install_handlers();
      started = true;
      s.feed(step.value);
      continue;
    }
    const auto it = settings_table().find(step.setting);
    ASSERT_NE(it, settings_table().end()) << "no such setting: " << step.setting;
    it->second(s, static_cast<int>(std::stol(step.value, nullptr, 0)));
  }

  for (const Expect& e : c.expects) {
    if (e.key == "row") {
      EXPECT_EQ(printable(s.row(e.row)), printable(e.value)) << e.line;
    } else if (e.key == "text") {
      std::string got;
      for (std::size_t i = 0; i < e.value.size(); ++i) got.push_back(static_cast<char>(s.cell(e.row, e.col + static_cast<int>(i)).ch));
      EXPECT_EQ(printable(got), printable(e.value)) << e.line;
    } else if (e.key == "attr") {
      std::vector<int> want, got;
      std::istringstream words(e.value);
      for (std::string w; words >> w;) want.push_back(std::stoi(w, nullptr, 16));
      for (std::size_t i = 0; i < want.size(); ++i) got.push_back(s.cell(e.row, e.col + static_cast<int>(i)).attr);
      EXPECT_EQ(hex_attrs(got), hex_attrs(want)) << e.line;
    } else if (e.key == "cursor") {
      EXPECT_EQ(s.cursor().row, e.row) << e.line;
      EXPECT_EQ(s.cursor().col, e.col) << e.line;
    } else if (e.key == "sent") {
      EXPECT_EQ(printable(s.sent()), printable(e.value)) << e.line;
    } else if (e.key == "printed") {
      EXPECT_EQ(printable(s.sim.printers.output[0]), printable(e.value)) << e.line;
    } else {
      ADD_FAILURE() << "no such expectation: " << e.line;
    }
  }
}

// Test names from the case titles: letters and digits, the rest as "_".
std::string case_name(const ::testing::TestParamInfo<FixtureCase>& info) {
  std::string n;
  for (char ch : info.param.name) n.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
  return n + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmulatorCase, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace zarin::test
