// What a local command puts up comes down on every way out: its normal return, and a restart or
// the orderly end unwinding through it.
#include <gtest/gtest.h>

#include "display/saved_screen.h"
#include "platform/open_file.h"
#include "serial/released_line.h"
#include "started_system.h"

namespace zarin::test {
namespace {

// The tests put up the guards of a local command on a started system that already shows text, then
// leave their scope and compare the screen, cursor, status line, serial port and file handle with
// what was there before. The first test leaves by a thrown request and the second by the plain end
// of the block, so whatever is undone has to be undone by the guards' destructors.
struct Installed : StartedSystem {
  Installed() { sys.waits.show_message("terminal text"); }
};

TEST(LocalModes, ComeDownWhenARestartOrTheEndUnwindsThroughThem) {
  for (const bool restart : {true, false}) {
    for (const uint8_t video_mode : {kVideoMode80Colour, kVideoModeMono}) {
      SCOPED_TRACE(std::string(restart ? "restart" : "end") + (video_mode == kVideoModeMono ? ", mono" : ""));
      Installed s;
      s.sys.facts.video_mode_code = video_mode;
      const CursorPos cursor = s.cursor();
      const DosResult<int> file = s.sim.platform.files.create(s.sim.path("open.txt"));
      ASSERT_TRUE(file.ok());
      try {
        // Destructors run in reverse order of declaration: the line comes back first, then the
        // file and the label, and the saved screen last.
        SavedScreen saved(s.sys.pc.video, s.sys.screen, s.sys.status, s.sys.facts, 1);
        LocalLabel label(s.sys.status);
        OpenFile open(s.sim.platform.files, file.value);
        ReleasedLine released(s.sys.serial);
        // In mono this blanks page 0 itself, so "terminal text" can come back on row 0 only from a
        // saved copy; in colour it blanks page 1.
        s.sim.video.video_scroll_up(0, 0, kRows - 2, kColumns - 1, 0, 0x07, video_mode == kVideoModeMono ? 0 : 1);
        EXPECT_EQ(s.row(kStatusRow).substr(0, 7), "LOCAL  ");
        EXPECT_FALSE(s.sim.serial.ports[0].receive_enabled);
        if (restart) throw ReentryRequest{Reentry::kRestart};
        throw TerminationRequest{};
      } catch (const ReentryRequest&) {
      } catch (const TerminationRequest&) {
      }
      EXPECT_EQ(s.sim.video.displayed_page(), 0);
      EXPECT_EQ(s.row(0), "terminal text");
      EXPECT_EQ(s.cursor(), cursor);
      EXPECT_EQ(s.row(kStatusRow).substr(0, 13), "ON LINE  V8.1");
      EXPECT_TRUE(s.sim.serial.ports[0].receive_enabled);
      EXPECT_EQ(s.sim.platform.files.close(file.value), DosError::kInvalidHandle) << "closed already";
    }
  }
}

TEST(LocalModes, ACommandThatReinstalledTheLineItselfIsLeftAlone) {
  Installed s;
  const int before = s.sim.serial.ports[0].initialisations;
  {
    // The count must end at before + 1; a second install by the destructor would make it before +
    // 2.
    ReleasedLine released(s.sys.serial);
    s.sys.frame.install_handlers();
  }
  EXPECT_EQ(s.sim.serial.ports[0].initialisations, before + 1);
}

}  // namespace
}  // namespace zarin::test
