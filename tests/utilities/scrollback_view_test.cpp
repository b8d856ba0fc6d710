// The history view on the sim machine: its keys, the search, the copy to the clipboard, the
// host's output going on into the screen and the capture while it is open, and the screen as
// it is afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../setup/setup_script.h"
#include "started_system.h"
#include "utilities/scrollback_view.h"

namespace zarin::test {
namespace {

constexpr uint64_t kStepUs = 500'000;  // between the keys a test types while the view is open
constexpr int kViewPage = 1;
const std::string kEsc = "\x1B";

// "L01" .. "Lnn", one a line.
std::string numbered_lines(int from, int to) {
  std::string s;
  for (int n = from; n <= to; ++n) s += "L" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "\r\n";
  return s;
}

struct Seen {
  std::string top;     // the view's first row
  std::string status;  // the view's status columns
  int cursor_row;      // the view's cursor row
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.top << ", " << s.status << ", " << s.cursor_row << "}";
}

// 60 numbered lines from the top of the screen: L01-L37 have gone into the history, L38-L60
// are on rows 0-22 and the cursor is on row 23.
struct Viewing : StartedSystem {
  // Rows 0-23 of the terminal page (the status row keeps its clock).
  std::vector<Cell> screen() const {
    const TextVideo::Page p = page0();
    return {p.begin(), p.begin() + kStatusRow * kColumns};
  }
  Viewing() {
    sys.history.set_capacity(1000);
    feed(numbered_lines(1, 60));
  }
  Seen seen() const {
    std::string status;
    for (int c = 0; c < kScrollbackStatusColumns; ++c)
      status.push_back(static_cast<char>(sim.video.cell(kStatusRow, c, kViewPage).ch));
    status.erase(status.find_last_not_of(' ') + 1);
    return {row(0, kViewPage), status, sim.video.video_get_cursor(kViewPage).row};
  }
  // The key that opens the view, then the keys one after the other, each once the view has
  // taken the one before; returns what the view showed as each key came.
  std::vector<Seen> browse(const std::vector<std::string>& keys, PcKey open = PcKey::kAltV) {
    std::vector<Seen> shown;
    uint64_t at = kStepUs;
    for (const std::string& k : keys) {
      sim.machine.at(at, [this, k, &shown] {
        shown.push_back(seen());
        sim.keyboard.type(k);
      });
      at += kStepUs;
    }
    sim.keyboard.press_extended(open);
    sys.keys.poll_keyboard();
    EXPECT_TRUE(sim.keyboard.keys.empty()) << "keys left unread";
    return shown;
  }
};

TEST(ScrollbackView, KeysMoveThroughTheHistoryAndTheScreen) {
  Viewing v;
  const std::vector<Seen> shown = v.browse({
      ext(PcKey::kPgUp), ext(PcKey::kPgUp), ext(PcKey::kPgUp), ext(PcKey::kDown), ext(PcKey::kEnd),
      ext(PcKey::kHome), ext(PcKey::kPgDn), ext(PcKey::kUp), ext(PcKey::kUp), kEsc});
  const std::vector<Seen> expected = {
      {"L38", "SCROLLBACK 61/61", 23},  // opened on the screen, the cursor on its row
      {"L14", "SCROLLBACK 37/61", 23},  // a page up
      {"L01", "SCROLLBACK 13/61", 12},  // as far as the first line
      {"L01", "SCROLLBACK 1/61", 0},    // and the cursor to it
      {"L01", "SCROLLBACK 2/61", 1},
      {"L38", "SCROLLBACK 61/61", 23},  // End: the screen
      {"L01", "SCROLLBACK 1/61", 0},    // Home
      {"L25", "SCROLLBACK 25/61", 0},
      {"L24", "SCROLLBACK 24/61", 0},
      {"L23", "SCROLLBACK 23/61", 0},
  };
  EXPECT_EQ(shown, expected);
}

TEST(ScrollbackView, ShiftPgUpOpensItAPageUp) {
  Viewing v;
  const std::vector<Seen> shown = v.browse({kEsc}, PcKey::kShiftPgUp);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (Seen{"L14", "SCROLLBACK 37/61", 23}));
}

TEST(ScrollbackView, SearchesBackwardsAndAgain) {
  Viewing v;
  const std::vector<Seen> shown = v.browse({"/", "L", "2", "\r", "n", "/", "z", "z", "\r", "n", kEsc});
  ASSERT_EQ(shown.size(), 11u);
  EXPECT_EQ(shown[3].top, "L38") << "the screen stays while the text is typed";
  EXPECT_EQ(shown[4], (Seen{"L29", "SCROLLBACK 29/61", 0}));  // the nearest line above
  EXPECT_EQ(shown[5], (Seen{"L28", "SCROLLBACK 28/61", 0}));  // n: the one before
  EXPECT_EQ(shown[9], (Seen{"L28", "NOT FOUND", 0}));         // the cursor stays
  EXPECT_EQ(shown[10], (Seen{"L28", "NOT FOUND", 0}));        // n repeats "zz"
  EXPECT_EQ(v.beeps(), 2);
}

TEST(ScrollbackView, TheSearchTextIsTypedOnTheLastRowAndEscCancelsIt) {
  Viewing v;
  std::string prompt;
  v.sim.machine.at(kStepUs, [&] {
    prompt = v.row(23, kViewPage);
    v.sim.keyboard.type(kEsc + "n" + kEsc);
  });
  v.sim.keyboard.press_extended(PcKey::kAltV);
  v.sim.keyboard.type("/L23");
  v.sys.keys.poll_keyboard();
  EXPECT_EQ(prompt, "/L3");
  EXPECT_EQ(v.beeps(), 1) << "n with nothing searched for";
  EXPECT_TRUE(v.sim.keyboard.keys.empty());
}

TEST(ScrollbackView, TheCursorLineShowsReversed) {
  Viewing v;
  Cell first{}, second{};
  v.sim.machine.at(kStepUs, [&] {
    first = v.sim.video.cell(0, 0, kViewPage);
    second = v.sim.video.cell(1, 0, kViewPage);
    v.sim.keyboard.type(kEsc);
  });
  v.sim.keyboard.press_extended(PcKey::kAltV);
  v.sim.keyboard.press_extended(PcKey::kHome);
  v.sys.keys.poll_keyboard();
  EXPECT_EQ(first.attr, swap_colours(second.attr));
  EXPECT_EQ(first.ch, 'L');
}

TEST(ScrollbackView, CopiesTheCursorLineOrTheMarkedLines) {
  Viewing v;
  const std::vector<Seen> shown = v.browse({ext(PcKey::kHome), "y", "v", ext(PcKey::kDown), ext(PcKey::kDown), "y",
                                            ext(PcKey::kEnd), ext(PcKey::kUp), "v", ext(PcKey::kUp), "y", kEsc});
  const std::vector<std::string> expected = {"L01", "L01\nL02\nL03", "L59\nL60"};
  EXPECT_EQ(v.sim.clipboard.copied, expected);
  EXPECT_EQ(shown[2].status, "COPIED 1 LINE");
  EXPECT_EQ(shown[6].status, "COPIED 3 LINES");
}

TEST(ScrollbackView, EscCtrlCAndAltVGiveTheScreenBackAsItIs) {
  for (const std::string& leave : {kEsc, std::string("\x03"), ext(PcKey::kAltV)}) {
    Viewing v;
    v.sim.video.video_set_cursor(7, 33);
    const std::vector<Cell> before = v.screen();
    v.browse({ext(PcKey::kPgUp), leave});
    EXPECT_EQ(v.sim.video.displayed_page(), 0);
    EXPECT_EQ(v.screen(), before);
    EXPECT_EQ(v.cursor(), (CursorPos{7, 33}));
    EXPECT_EQ(v.beeps(), 0);
  }
}

TEST(ScrollbackView, TheHostsOutputGoesOnIntoTheScreenMeanwhile) {
  Viewing v;
  v.sys.settings().record().auto_xon_xoff = 1;
  v.sys.serial.publish_handler_settings();
  Viewing alone;  // the same output without the view
  for (Viewing* s : {&v, &alone}) {
    s->sim.keyboard.type("cap.txt\r");
    s->sys.capture.receive_front_end(false);
  }
  const std::string more = numbered_lines(61, 99) + numbered_lines(1, 99) + numbered_lines(1, 99);
  constexpr std::size_t kChunk = 500;  // each less than the ring holds, more than it in all
  uint64_t at = kStepUs;
  for (std::size_t from = 0; from < more.size(); from += kChunk, at += kStepUs / 10) {
    const std::string chunk = more.substr(from, kChunk);
    v.sim.machine.at(at, [&v, chunk] { v.host(chunk); });
  }
  alone.feed(more);
  Seen opened{}, during{};
  v.sim.machine.at(kStepUs / 2, [&] { opened = v.seen(); });
  v.sim.machine.at(at + kStepUs, [&] {
    during = v.seen();
    v.sim.keyboard.type(kEsc);
  });
  v.sim.keyboard.press_extended(PcKey::kAltV);
  v.sim.keyboard.press_extended(PcKey::kPgUp);
  v.sys.keys.poll_keyboard();
  EXPECT_EQ(during.top, opened.top) << "the view stays on the lines it shows";
  EXPECT_NE(during.status, opened.status) << "the history grew behind it";
  EXPECT_EQ(v.screen(), alone.screen());
  EXPECT_EQ(v.cursor(), alone.cursor());
  EXPECT_EQ(v.sys.history.size(), alone.sys.history.size());
  EXPECT_EQ(v.sent().find('\x13'), std::string::npos) << "the host was never stopped";
  v.sys.capture.close_capture();
  EXPECT_NE(v.file("cap.txt").find(more.substr(more.find('\n') + 1)), std::string::npos)
      << "the capture has all after its first line";
}

TEST(ScrollbackView, WithTheHistoryOffTheKeysDoWhatTheyDidBefore) {
  Viewing v;
  v.sys.history.set_capacity(0);
  v.sim.keyboard.press_extended(PcKey::kAltV);
  v.sys.keys.poll_keyboard();
  EXPECT_EQ(v.beeps(), 1);
  EXPECT_EQ(v.sim.video.displayed_page(), 0);
  // Shift-PgUp is the PC's PgUp: a keypad string in application mode.
  v.sys.term().key_table = KeyTableId::kAnsiKeypad;
  v.sim.keyboard.press_extended(PcKey::kShiftPgUp);
  v.sys.keys.poll_keyboard();
  EXPECT_EQ(v.sent(), "\x1bOu\x1bOx");
}

}  // namespace
}  // namespace zarin::test
