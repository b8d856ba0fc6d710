// A crash in full-screen mode leaves the user's terminal as it was before the program started.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "platform/linux/crash_restore.h"
#include "platform/linux/presenter.h"
#include "pty_terminal.h"

namespace zarin {
namespace {

// Kills a child process by a signal while its presenter has drawn on a pseudo terminal, then
// checks from the parent that the line settings and the user's screen are back. The child saves
// the settings before it builds the presenter, and gives them to CrashRestore with the presenter's
// exit sequences before it raises the signal. The parent reads the terminal only after waitpid,
// when nothing more can come from the child.
TEST(CrashRestore, CrashSignalPutsTheTerminalBackAndStillKills) {
  for (int sig : {SIGSEGV, SIGABRT}) {
    test::PtyTerminal pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    // Echo must be on at the start, or finding it on afterwards would prove nothing.
    ASSERT_TRUE(before.c_lflag & ECHO);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A core size of zero keeps the deliberate crash from leaving a core file.
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      use_utf8_locale();
      termios saved{};
      tcgetattr(pty.slave(), &saved);
      auto* presenter = new Presenter(pty.out(), pty.in(), PresenterOptions{false, "xterm-256color"});
      TextVideo video;
      presenter->present(video);
      CrashRestore restore(pty.slave(), saved, presenter->exit_sequences());
      raise(sig);
      _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << sig;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
    EXPECT_TRUE(after.c_lflag & ECHO) << "echo back on";
    EXPECT_TRUE(after.c_lflag & ICANON) << "line mode back on";
    EXPECT_TRUE(after.c_iflag & ICRNL);
    const std::string out = pty.drain();
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << "the user's screen comes back";
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "the cursor is shown";
  }
}

}  // namespace
}  // namespace zarin
