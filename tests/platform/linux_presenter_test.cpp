// The presenter on a pseudo terminal: what it writes per frame, the glyphs and the attributes.
#include <gtest/gtest.h>

#include <cwchar>

#include "platform/cp437_unicode.h"
#include "platform/linux/presenter.h"
#include "pty_terminal.h"

namespace zarin {
namespace {

// Draws a text screen through the presenter onto a pseudo terminal and examines the bytes that
// arrive. Most tests present once and drain that first frame, then change the video and present
// again, so that what they read belongs to the change alone. The result of present tells whether
// anything was drawn, and is checked together with the output. The terminal type is fixed because
// the expected sequences are xterm's.
constexpr const char* kTermType = "xterm-256color";
// A cursor move, a glyph of up to four bytes and the cursor put back fit in this.
constexpr std::size_t kOneCellBytes = 24;

struct PresenterOnPty : ::testing::Test {
  // The comma expression sets the UTF-8 locale before the presenter is constructed.
  explicit PresenterOnPty(bool mono = false)
      : presenter((use_utf8_locale(), pty.out()), pty.in(), PresenterOptions{mono, kTermType}) {
    presenter.present(video);
    pty.drain();
  }
  // Members are built in the order declared, so the presenter, which uses the terminal's two ends,
  // has to come after it.
  test::PtyTerminal pty;
  TextVideo video;
  Presenter presenter;
};

TEST_F(PresenterOnPty, WritesNothingWhenNothingChanged) {
  EXPECT_FALSE(presenter.present(video));
  EXPECT_EQ(pty.drain(), "");
  // A row written with what it already shows, and a cursor set where it stands: nothing.
  video.video_write_cell(' ', 0x07, kColumns);
  video.video_set_cursor(0, 0);
  // Passes in two ways: has_changes finds nothing and present is skipped, or present looks and
  // draws nothing.
  EXPECT_FALSE(presenter.has_changes(video) && presenter.present(video));
  EXPECT_EQ(pty.drain(), "");
}

TEST_F(PresenterOnPty, OneChangedCellIsASmallWrite) {
  video.set_cell(5, 10, Cell{0xDA, 0x07});
  EXPECT_TRUE(presenter.present(video));
  const std::string out = pty.drain();
  EXPECT_LE(out.size(), kOneCellBytes);
  // Sequences count rows and columns from 1, so cell (5, 10) becomes 6;11. The move takes seven
  // bytes and the corner three, which leaves 14 of the 24 for putting the cursor back.
  EXPECT_NE(out.find("\x1b[6;11H"), std::string::npos) << "moves to the cell";
  EXPECT_NE(out.find("\xE2\x94\x8C"), std::string::npos) << "the corner as UTF-8";
  EXPECT_FALSE(presenter.present(video));
  EXPECT_EQ(pty.drain(), "");
}

TEST_F(PresenterOnPty, CursorMoveAloneIsDrawn) {
  video.video_set_cursor(3, 3);
  EXPECT_TRUE(presenter.present(video));
  EXPECT_EQ(pty.drain(), "\x1b[4;4H");
}

TEST_F(PresenterOnPty, ShowsTheDisplayedPageOnly) {
  video.set_cell(2, 2, Cell{'X', 0x07}, 1);
  // The fourth argument put the X on page 1 while page 0 is displayed, so nothing is drawn until
  // the page is switched.
  EXPECT_FALSE(presenter.present(video));
  video.video_set_page(1);
  EXPECT_TRUE(presenter.present(video));
  EXPECT_NE(pty.drain().find('X'), std::string::npos);
}

TEST_F(PresenterOnPty, RedrawsEverythingAfterAResize) {
  for (int r = 0; r < kRows; ++r) {
    video.video_set_cursor(r, 0);
    video.video_write_cell('#', 0x07, kColumns);
  }
  video.video_set_cursor(0, 0);
  presenter.present(video);
  pty.drain();
  presenter.resize();
  // The video has not changed since the last frame; only the resize makes everything count as
  // undrawn.
  EXPECT_TRUE(presenter.present(video));
  const std::string out = pty.drain();
  EXPECT_GE(static_cast<std::size_t>(std::count(out.begin(), out.end(), '#')),
            static_cast<std::size_t>(kRows * kColumns) / 2)
      << "runs of a repeated character may be sent as a repeat";
}

// An attribute with two effects takes two cases: 0x1E is background 1 and foreground 14. PC and
// ANSI number colours differently, so PC blue 1 appears as 44 and PC red 4 as 31. In 0x87 the top
// bit is the blink.
struct AttributeCase {
  bool mono;
  uint8_t attr;
  const char* expected;  // a sequence the cell's drawing must contain (xterm's forms)
  const char* what;
};

class PresenterAttributes : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(PresenterAttributes, ShowsTheAttributeAs) {
  const AttributeCase& c = GetParam();
  test::PtyTerminal pty;
  use_utf8_locale();
  TextVideo video;
  Presenter presenter(pty.out(), pty.in(), PresenterOptions{c.mono, kTermType});
  presenter.present(video);
  pty.drain();
  video.set_cell(1, 1, Cell{'A', c.attr});
  presenter.present(video);
  const std::string out = pty.drain();
  EXPECT_NE(out.find(c.expected), std::string::npos) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    ColourAndMono, PresenterAttributes,
    ::testing::Values(
        AttributeCase{false, 0x1E, "\x1b[93m", "bright yellow foreground"},
        AttributeCase{false, 0x1E, "\x1b[44m", "blue background"},
        AttributeCase{false, 0x04, "\x1b[31m", "red is PC colour 4"},
        AttributeCase{false, 0x87, "\x1b[0;5m", "blink"},
        AttributeCase{true, 0x01, "\x1b[0;4m", "underline on the monochrome adapter"},
        AttributeCase{true, 0x70, "\x1b[0;7m", "reverse"},
        AttributeCase{true, 0x0F, "\x1b[0;1m", "intensity as bold"}));

TEST(PresenterMono, AttributeZeroIsInvisible) {
  test::PtyTerminal pty;
  use_utf8_locale();
  TextVideo video;
  Presenter presenter(pty.out(), pty.in(), PresenterOptions{true, kTermType});
  // Set before the first frame, so the whole frame is searched: the letter must not be sent at
  // all, not even with a hiding attribute.
  video.set_cell(1, 1, Cell{'Q', 0x00});
  presenter.present(video);
  EXPECT_EQ(pty.drain().find('Q'), std::string::npos);
}

TEST(Cp437Glyphs, EveryGlyphTakesOneColumn) {
  // wcwidth depends on the locale. It gives -1 for an unprintable character and 2 for a wide one,
  // and either would upset the columns of a row.
  use_utf8_locale();
  for (int ch = 0; ch < 256; ++ch)
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(cp437_to_unicode(static_cast<uint8_t>(ch)))), 1) << ch;
}

}  // namespace
}  // namespace zarin
