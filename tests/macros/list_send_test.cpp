// Sending a list line: the macro and dial variants, the pauses with the host's answers shown,
// a key that stops the line, and the keys that send from the emulator and from the editors.
#include "list_fixture.h"
#include "display/status_line.h"
#include "macros/list_send.h"
#include "macros/macros.h"

namespace zarin::test {
namespace {

// Drives send_list_line directly and through the keys that call for it, and compares the bytes
// that reach the simulated far end. The direct tests put a text into a line of the macro list,
// send it and read s.sent(); the line's answer callback runs as a byte goes out, so tests use it
// to log times, press keys or look at the state in mid-send. Events for a pause must be scheduled
// before the send, because the call returns only when the line is finished or stopped. The later
// tests queue keys for poll_keyboard, and the last one runs the whole program.
constexpr char kCtrlX = 0x18, kCtrlW = 0x17, kCtrlB = 0x02;

// at_us is read from the simulated clock, so the difference between two entries is the simulated
// time between two bytes.
struct Sent {
  uint8_t byte;
  uint64_t at_us;
};

// Records what the far end gets and when.
std::vector<Sent>& record_sends(Lists& s, std::vector<Sent>& log) {
  // The callback keeps references to both s and log, so both must outlive the sending. The empty
  // string it returns means that the host answers nothing.
  s.line().answer = [&s, &log](uint8_t b) {
    log.push_back({b, s.sim.clock.now_us});
    return std::string();
  };
  return log;
}

// The texts are padded to the 50 characters of a line, which explains the counts: "ATZ~ATDT555"
// takes 11, so 39 blanks follow it before the dial variant's CR. A blank macro sends all 50
// blanks, while a blank dial string sends only the CR.
TEST(SendListLine, MacroAndDialVariants) {
  const std::string fifty(50, 'x');
  const struct {
    const char* name;
    SendVariant variant;
    std::string text;  // padded with blanks
    std::string sent;
  } cases[] = {
      {"~ is CR, Ctrl-X ends", SendVariant::kMacro, std::string("AB~") + kCtrlX + "CD", "AB\r"},
      {"the dial variant adds a CR", SendVariant::kDial, std::string("AB~") + kCtrlX + "CD", "AB\r\r"},
      {"blank macro", SendVariant::kMacro, "", std::string(50, ' ')},
      {"blank dial string", SendVariant::kDial, "", "\r"},
      {"blanks and - before ~ are skipped", SendVariant::kDial, "ATDT 555-1234", "ATDT5551234\r"},
      {"but sent after it", SendVariant::kDial, "ATZ~ATDT555", "ATZ\rATDT555" + std::string(39, ' ') + "\r"},
      {"the default entry", SendVariant::kDial, "ATDT", "ATDT\r"},
      {"50 characters and nothing more", SendVariant::kMacro, fifty, fifty},
      {"- in a macro", SendVariant::kMacro, std::string("a-b") + kCtrlX, "a-b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new system for each case, so that s.sent() holds nothing from the case before.
    Lists s;
    set_text(s.macros(), 0, c.text);
    send_list_line(s.sys, s.macros().line(0), c.variant);
    EXPECT_EQ(s.sent(), c.sent);
  }
}

TEST(SendListLine, PausesWaitWithTheHostsAnswersShown) {
  const struct {
    const char* name;
    SendVariant variant;
    std::string text;
    std::string before, after;  // sent around the pause
    uint64_t pause_us;
  } cases[] = {
      {"Ctrl-W in a macro", SendVariant::kMacro, std::string("LOGIN~") + kCtrlW + "joe~" + kCtrlX, "LOGIN\r",
       "joe\r", 5'000'000},
      {"Ctrl-W in a dial string", SendVariant::kDial, std::string("ATZ") + kCtrlW + "ATDT5551234" + kCtrlX, "ATZ",
       "ATDT5551234\r", 5'000'000},
      {"Ctrl-B", SendVariant::kMacro, std::string("a") + kCtrlB + "b" + kCtrlX, "a", "b", 1'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lists s;
    std::vector<Sent> log;
    record_sends(s, log);
    set_text(s.macros(), 0, c.text);
    std::string during;
    // Both events fall inside the pause: for 5 s the host speaks after 1.25 s and the screen is
    // read after 2.5 s. Were received bytes shown only after the pause, `during` would lack the
    // text.
    s.sim.machine.at(c.pause_us / 4, [&] { s.host("Password:"); });
    s.sim.machine.at(c.pause_us / 2, [&] { during = s.row(0); });
    send_list_line(s.sys, s.macros().line(0), c.variant);
    EXPECT_EQ(s.sent(), c.before + c.after);
    EXPECT_EQ(during, "Password:");
    // ASSERT rather than EXPECT, because the next line indexes the log and would read past its end
    // if bytes were missing.
    ASSERT_EQ(log.size(), c.before.size() + c.after.size());
    // The pause lies between the last byte before it and the first after it: "LOGIN\r" is 6 bytes,
    // so this is log[6] minus log[5].
    const uint64_t gap = log[c.before.size()].at_us - log[c.before.size() - 1].at_us;
    EXPECT_GE(gap, c.pause_us);
    EXPECT_LT(gap, c.pause_us + 200'000);
  }
}

TEST(SendListLine, TheHostsAnswerIsShownAfterEveryByteSent) {
  Lists s;
  std::vector<int> waiting;  // bytes in the ring as each byte goes out
  s.line().answer = [&](uint8_t b) {
    // Counted before this byte's own echo is returned, so a zero means that the echo of the
    // previous byte has already been taken out of the ring.
    waiting.push_back(s.sys.serial.rx_count());
    return std::string(1, static_cast<char>(b));  // a modem's echo
  };
  set_text(s.macros(), 0, std::string("AT~") + kCtrlX);
  send_list_line(s.sys, s.macros().line(0), SendVariant::kMacro);
  // Three bytes go out, A, T and the CR made from ~. A sender that let the echoes pile up would
  // give 0, 1, 2 here.
  EXPECT_EQ(waiting, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(s.row(0), "AT");
  // The loop above can't see the echo of the last byte; this shows that it too is taken out before
  // the call returns.
  EXPECT_TRUE(s.sys.serial.rx_empty());
}

// A stopped dial string still ends with its CR, "ATD\r", while a stopped macro ends bare, "ATD".
TEST(SendListLine, AKeyStopsTheLineAndIsUsedUp) {
  const struct {
    const char* name;
    SendVariant variant;
    std::string text;
    std::function<void(Lists&)> press;  // when the third byte goes out, or during the pause
    std::string sent;
  } cases[] = {
      {"a character during a dial string", SendVariant::kDial, "ATDT5551234",
       [](Lists& s) { s.sim.keyboard.type("k"); }, "ATD\r"},
      {"an extended key during a macro", SendVariant::kMacro, "ATDT5551234",
       [](Lists& s) { s.sim.keyboard.press_extended(PcKey::kF1); }, "ATD"},
      {"a key during the pause stops the line after it", SendVariant::kMacro,
       std::string("AB") + kCtrlW + "CD", [](Lists& s) { s.sim.keyboard.type("k"); }, "AB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lists s;
    set_text(s.macros(), 0, c.text);
    int sends = 0;
    s.line().answer = [&](uint8_t) {
      if (++sends == 3) c.press(s);
      return std::string();
    };
    // Serves the pause case: only A and B go out before Ctrl-W, so the count in the callback never
    // reaches 3 and the key has to come from the clock.
    s.sim.machine.at(1'000'000, [&] { c.press(s); });
    const uint64_t start = s.sim.clock.now_us;
    send_list_line(s.sys, s.macros().line(0), c.variant);
    EXPECT_EQ(s.sent(), c.sent);
    EXPECT_TRUE(s.sim.keyboard.keys.empty()) << "the key was used up";
    // Only the pause case contains Ctrl-W. Its key comes long before the 5 s are over, so the
    // elapsed time shows that a key doesn't cut the pause short but takes effect after it.
    if (c.text.find(kCtrlW) != std::string::npos) {
      EXPECT_GE(s.sim.clock.now_us - start, 5'000'000u) << "the pause ran to its end";
    }
  }
}

// From the emulator and the editors.

TEST(MacroKeys, AltF1ToAltF10SendTheirMacroWithoutTheLabel) {
  Lists s;
  s.sim.keyboard.press_extended(PcKey::kAltF1);
  s.sys.keys.poll_keyboard();
  EXPECT_EQ(s.sent(), std::string(50, ' ')) << "the default macro is 50 blanks";
  // Drops the 50 blanks of the first macro, so that the next check sees the second one alone.
  s.line().sent.clear();
  set_text(s.macros(), 9, std::string("ten~") + kCtrlX);
  s.sim.keyboard.press_extended(PcKey::kAltF10);
  s.sys.keys.poll_keyboard();
  EXPECT_EQ(s.sent(), "ten\r");
  EXPECT_EQ(s.sim.video.displayed_page(), 0);
  EXPECT_EQ(beeps(s), 0);
}

TEST(MacroKeys, KeysBesideAltF1ToAltF10PlayNoMacro) {
  Lists s;
  // Ctrl-F10 (67h) and Ctrl-PrtSc (72h) are the extended codes right beside Alt-F1 (68h) and
  // Alt-F10 (71h), so they catch a range check that is off by one at either end. Each refused key
  // beeps once.
  for (PcKey key : {PcKey::kCtrlF10, PcKey::kCtrlPrtSc, PcKey::kF1}) s.sys.macros.play_key(key);
  EXPECT_EQ(beeps(s), 3);
  EXPECT_EQ(s.sent(), "");
}

// Alt-K and Ctrl-F9 from the emulator: left with ESC the status line and cursor shape are set
// again; left by sending a line, neither.
TEST(MacroKeys, TheEditorsSendTheCursorLineAndGoStraightBackToTheEmulator) {
  const struct {
    const char* name;
    PcKey key;
    std::string keys;
    std::string sent;
    bool redrawn;
  } cases[] = {
      {"Alt-K, ESC", PcKey::kAltK, "\x1B", "", true},
      {"Alt-K, Ctrl-F9", PcKey::kAltK, ext(PcKey::kCtrlF9), "", true},
      {"Alt-K, a macro typed and sent", PcKey::kAltK,
       ext(PcKey::kDown) + "hi~" + std::string(1, kCtrlX) + ext(PcKey::kF1), "hi\r", false},
      {"Ctrl-F9, ESC", PcKey::kCtrlF9, "\x1B", "", true},
      {"Ctrl-F9, F1 dials the default entry", PcKey::kCtrlF9, ext(PcKey::kF1), "ATDT\r", false},
      {"Ctrl-F9, a number typed and dialled", PcKey::kCtrlF9, ext(PcKey::kDown) + "\t555-1234" + ext(PcKey::kF1),
       "ATDT5551234\r", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lists s;
    s.sys.settings().record().block_cursor = 1;  // not applied yet: leaving the editor applies it
    // Blanks the row first, so that "ON LINE" can be found there afterwards only if leaving the
    // editor drew it again.
    s.sys.screen.clear_status_row();
    // Stays -1 unless a byte goes out, which is why the page is checked only in the cases that
    // send something.
    int shown_page = -1;
    s.line().answer = [&](uint8_t) {
      shown_page = s.sim.video.displayed_page();
      return std::string();
    };
    s.sim.keyboard.press_extended(c.key);
    // All keys are queued before the single poll: the first opens the editor, which must read the
    // rest itself before poll_keyboard returns.
    s.sim.keyboard.type(c.keys);
    s.sys.keys.poll_keyboard();
    EXPECT_TRUE(s.sim.keyboard.keys.empty());
    EXPECT_EQ(s.sent(), c.sent);
    if (!c.sent.empty()) {
      EXPECT_EQ(shown_page, 0) << "the terminal screen is back while the line goes out";
    }
    EXPECT_EQ(s.sim.video.displayed_page(), 0);
    EXPECT_EQ(s.row(24).substr(0, 7), c.redrawn ? "ON LINE" : "");
    EXPECT_EQ(s.sim.video.cursor_shape(), c.redrawn ? (CursorShape{0, 7}) : (CursorShape{6, 7}));
  }
}

// The program running: a macro with a pause keeps the screen and the status clock alive.
TEST(MacroKeys, WhileAMacroPausesTheHostShowsAndTheClockRuns) {
  constexpr uint64_t kEnter = 10'000'000;  // past the creation of the three data files
  SimSystem s;
  s.sim.keyboard.type("x");
  std::string clock_before, clock_during, host_during;
  s.sim.machine.at(kEnter, [&] {
    // Two Ctrl-W give 10 s of pause, so the events at 0.1, 2 and 6 s fall inside it and the one at
    // 12 s, which ends the program, comes after "on" has gone out.
    set_text(s.sys.macros.list, 0, std::string("go") + kCtrlW + kCtrlW + "on" + kCtrlX);
    s.sim.keyboard.press_extended(PcKey::kAltF1);
  });
  s.sim.machine.at(kEnter + 100'000, [&] { clock_before = s.row_text(24).substr(status_col::kClock, 8); });
  s.sim.machine.at(kEnter + 2'000'000, [&] { s.host("\r\nanswer"); });
  s.sim.machine.at(kEnter + 6'000'000, [&] {
    clock_during = s.row_text(24).substr(status_col::kClock, 8);
    host_during = s.row(6);
    EXPECT_EQ(s.sent(), "go") << "still in the pause";
  });
  s.sim.machine.at(kEnter + 12'000'000, [&] { s.sim.machine.terminate = true; });
  EXPECT_EQ(s.sys.run(), 0);
  EXPECT_EQ(s.sent(), "goon");
  EXPECT_EQ(host_during, "answer");
  EXPECT_NE(clock_during, clock_before);
  // The first six of the clock's eight characters are hours and minutes with their separators;
  // only the last two, the seconds, may have moved between the two readings.
  EXPECT_EQ(clock_during.substr(0, 6), clock_before.substr(0, 6)) << "the same minute, seconds on";
}

}  // namespace
}  // namespace zarin::test
