// The real program in tmux: while a prompt waits for its answer (Ctrl-F3's file name), the
// status line's clock keeps time.
#include <gtest/gtest.h>

#include "tmux_session.h"

namespace zarin::test {
namespace {

// Rows count from 0, so this is the 25th line of the screen.
constexpr int kStatusRow = 24;
constexpr std::size_t kClockColumn = 50;
constexpr std::size_t kClockWidth = 8;
// Three redraws take about 2.7 s and fit within it.
constexpr int kClockPatienceSeconds = 3;  // it is redrawn about every 0.9 s

TEST(PromptClockInTmux, TheClockKeepsTimeWhileAFileNamePromptWaits) {
  const std::string binary = real_program();
  if (binary.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
  const std::filesystem::path dir = fresh_test_directory("prompt-clock", "file-name");
  {
    // cat prints nothing unasked, so no host output arrives while the prompt waits. The inner
    // block ends the session before the directory is removed.
    TmuxSession p("cd " + shell_quote(dir.string()) + " && ZARIN=" + shell_quote(dir.string() + "/") + " " +
                      shell_quote(binary) + " --com1 exec:/bin/cat",
                  "zarin-prompt-clock");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Press any key"); })) << p.screen_text();
    p.keys("Space");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Press Ctrl F8 to Exit"); })) << p.screen_text();
    p.keys("C-F3");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.row(kStatusRow).starts_with(U"LOCAL"); })) << p.screen_text();
    // Reads the screen afresh at each call, columns 50 to 57.
    const auto clock = [&] { return p.row(kStatusRow).substr(kClockColumn, kClockWidth); };
    // Taken only once the prompt is up, so a change seen later happened during the wait.
    const std::u32string when_asked = clock();
    EXPECT_TRUE(TmuxSession::wait_until([&] { return clock() != when_asked; }, kClockPatienceSeconds))
        << p.screen_text();
    // Without this, a prompt that had ended by itself could let the clock run again and pass the
    // test.
    EXPECT_TRUE(p.row(kStatusRow).starts_with(U"LOCAL")) << "still asking\n" << p.screen_text();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zarin::test
