// Media copy with and without a ready printer, the VT52 forms without the test, auto print
// and printer controller mode.
#include <gtest/gtest.h>

#include "../emulator/terminal_fixture.h"

namespace zarin::test {
namespace {

// A terminal with one printer attached. The default status counts as ready; the tests pass other
// values to make the printer unready.
struct Printing : Terminal {
  explicit Printing(uint8_t status = 0x90) {
    sys.facts.printer_count = 1;
    sim.printers.configured = 1;
    sim.printers.status_byte[0] = status;
  }
  const std::string& printed() const { return sim.printers.output[0]; }
};

// A screen row as it is printed: padded to 80 columns, then LF before CR, 82 bytes in all.
std::string line_of(const std::string& text) {
  std::string s = text;
  s.resize(80, ' ');
  return s + "\n\r";
}

TEST(Printer, NothingWithoutAReadyPrinter) {
  for (const char* in : {"\x1b[i", "\x1b[0i", "\x1b[5i", "\x1b[?5i", "\x1b[?1i"}) {
    for (uint8_t status : {0x90, 0xB0, 0x91, 0x98}) {
      Printing s(status);
      // With the ready status it is the missing printer alone that must stop the request; in the
      // other three rounds it is the status.
      if (status == 0x90) s.sys.facts.printer_count = 0;
      s.feed("AB");
      s.feed(in);
      s.feed("CD");
      EXPECT_EQ(s.printed(), "") << testing::PrintToString(in) << " status " << int(status);
      EXPECT_EQ(s.t().printer_controller, 0);
      EXPECT_EQ(s.t().auto_print, 0);
      // This cell shows a P while auto print is on, so a blank proves that the mode was never
      // entered.
      EXPECT_EQ(s.cell(24, 42).ch, ' ');
      // CD on the screen shows that controller mode did not divert it and that the request itself
      // left no text behind.
      EXPECT_EQ(s.row(0), "ABCD");
    }
  }
}

TEST(Printer, PrintScreenCoversTheRegionOrTheScreen) {
  struct Case { uint8_t full, form_feed; std::string in; int first, last; bool ff; };
  const Case cases[] = {
      {0, 1, csi("0i"), 5, 20, true},
      {0, 0, csi("i"), 5, 20, false},
      {1, 1, csi("i"), 0, 23, true},
      {0, 1, csi("?1i"), 12, 12, false},
  };
  for (const Case& c : cases) {
    Printing s;
    s.fill_rows();
    s.feed(esc("(0"));
    // Row 12 lies in the printed range of each case, so the line drawing cell is always part of
    // the output.
    s.sim.video.set_cell(12, 0, Cell{0xC4, 0x70});
    s.settings().print_full_screen = c.full;
    s.settings().print_form_feed = c.form_feed;
    // Rows 5 to 20 are what a print covers unless the full screen is set, which gives 0 to 23. The
    // ?1i form prints the cursor's row alone and adds no form feed, even with that setting on.
    s.t().scroll_top = 5;
    s.t().scroll_bottom = 20;
    s.at(12, 33);
    s.feed(c.in);
    std::string want;
    for (int r = c.first; r <= c.last; ++r) want += s.row_text(r) + "\n\r";
    if (c.ff) want += "\x0C";
    EXPECT_EQ(s.printed(), want) << testing::PrintToString(c.in);
    EXPECT_EQ(s.cursor(), (CursorPos{12, 33}));
  }
}

TEST(Printer, UnusedRequestsDoNothing) {
  for (const char* in : {"\x1b[1i", "\x1b[2i", "\x1b[3i", "\x1b[6i", "\x1b[?0i", "\x1b[?2i", "\x1b[?3i", "\x1b[?6i"}) {
    // The printer is ready, so the silence is due to the request and not to the status.
    Printing s;
    s.feed(in);
    EXPECT_EQ(s.printed(), "") << in;
    EXPECT_EQ(s.t().printer_controller, 0) << in;
    EXPECT_EQ(s.t().auto_print, 0) << in;
  }
}

TEST(Printer, AutoPrintEchoesWhatIsReceived) {
  Printing s;
  s.feed(csi("?5i"));
  EXPECT_EQ(s.cell(24, 42).ch, 'P');
  EXPECT_EQ(s.cursor(), (CursorPos{0, 0}));
  // The q is printed as received although the screen shows it as 0xC4, and the vertical tab
  // reaches the printer as a line feed.
  s.feed("AB\r\n" + esc("(0") + "q\x07\x08" + csi("1m") + "\x0B");
  EXPECT_EQ(s.printed(), "AB\r\nq\x07\x08\n");  // before translation, sequences not printed
  EXPECT_EQ(s.cell(1, 0).ch, 0xC4);
  s.feed(csi("?4i") + "C");
  EXPECT_EQ(s.cell(24, 42).ch, ' ');
  EXPECT_EQ(s.printed(), "AB\r\nq\x07\x08\n");
}

TEST(Printer, AutoPrintToggle) {
  Printing s;
  s.sys.printer.auto_print_toggle();
  EXPECT_EQ(s.t().auto_print, 1);
  s.sys.printer.auto_print_toggle();
  EXPECT_EQ(s.t().auto_print, 0);
  EXPECT_EQ(s.cell(24, 42).ch, ' ');
}

TEST(Printer, ControllerModeDivertsEverythingShown) {
  Printing s;
  s.at(4, 4);
  // The form feed is printed as a line feed, and the bell is passed on without a beep. The
  // character set sequence is still obeyed, which is why the x after the mode ends appears as
  // 0xB3, at the cursor position held since before the mode.
  s.feed(csi("5i") + "hi\x07\r\n\x0C\x08" + esc("(0") + "q" + csi("4i") + "x");
  EXPECT_EQ(s.printed(), "hi\x07\r\n\n\x08q");
  EXPECT_EQ(s.beeps(), 0);
  EXPECT_EQ(s.row(4), "    \xB3");  // after the mode ends, in line drawing
  EXPECT_EQ(s.cursor(), (CursorPos{4, 5}));
  EXPECT_EQ(s.t().printer_controller, 0);
}

TEST(Printer, ControllerModeKeepsTheOwnActionsOfControls) {
  Printing s;
  s.settings().auto_xon_xoff = 1;
  s.sys.serial.publish_handler_settings();
  // Tab and XOFF are acted on and not printed, and the cursor sequence still moves the cursor: 6;1
  // counts from one and gives row 5, column 0.
  s.feed(csi("5i") + "\t\x13" + csi("6;1H"));
  EXPECT_EQ(s.cursor(), (CursorPos{5, 0}));
  EXPECT_EQ(s.sys.serial.host_xoff(), 1);
  EXPECT_EQ(s.printed(), "");
}

TEST(Printer, Vt52FormsSkipTheReadinessTest) {
  Printing s(0xB0);  // out of paper
  s.feed("hello");
  s.feed(csi("?2l"));
  s.settings().print_full_screen = 1;
  // A form feed would add one byte to the 24 * 82 expected for the full screen.
  s.settings().print_form_feed = 0;
  s.feed(esc("V"));
  EXPECT_EQ(s.printed(), line_of("hello"));
  s.sim.printers.output[0].clear();
  s.feed(esc("]"));
  EXPECT_EQ(s.printed().size(), 24u * 82u);
  s.feed(esc("W") + esc("^"));
  EXPECT_EQ(s.t().printer_controller, 0) << "controller and auto print still need a ready printer";
  EXPECT_EQ(s.t().auto_print, 0);

  Printing ready;
  // Controller mode prints ab without showing it, auto print does both with c, and d after the end
  // of both modes is only shown.
  ready.feed(csi("?2l") + esc("W") + "ab" + esc("X") + esc("^") + "c" + esc("_") + "d");
  EXPECT_EQ(ready.printed(), "abc");
  EXPECT_EQ(ready.row(0), "cd");
}

TEST(Printer, SecondPrinterPort) {
  Printing s;
  s.sim.printers.configured = 2;
  s.settings().printer_lpt2 = 1;
  // The first printer is made unready, so output on the second proves that the readiness test
  // follows the chosen port too.
  s.sim.printers.status_byte[0] = 0xB0;
  s.feed(csi("5i") + "z");
  EXPECT_EQ(s.sim.printers.output[1], "z");
  EXPECT_EQ(s.sim.printers.output[0], "");
}

}  // namespace
}  // namespace zarin::test
