// The critical-error exit: the question and its keys, what a file call does with each answer,
// and an Abort in the middle of a command ending the program in order.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../setup/setup_script.h"
#include "started_system.h"
#include "frame/critical_error.h"

namespace zarin::test {
namespace {

// Drives the critical-error handler directly and through the file calls, with faults injected into
// the simulated file layer and answers waiting in the simulated keyboard. The question is asked
// inside the call under test, so the keys have to be queued before that call starts. What comes
// back is checked against the answer, and the screen rows, beeps and leftover keys show how often
// the user was asked. An Abort leaves a file call as a TerminationRequest exception, and the last
// test follows it through a whole program run, where timed callbacks type the answer.
const std::string kQuestion = "Abort, Retry, Ignore?";  // as a row shows it, the blank trimmed

struct Running : StartedSystem {
  // Both ends are included, so rows(1, 4) gives four strings; a from above to gives an empty list.
  std::vector<std::string> rows(int from, int to) const {
    std::vector<std::string> r;
    for (int i = from; i <= to; ++i) r.push_back(row(i));
    return r;
  }
};

TEST(CriticalError, TheQuestionAndItsKeys) {
  struct Case {
    const char* what;
    std::string keys;
    CriticalAnswer answer;
    int beeps;
    std::vector<std::string> rows;  // rows 1 on, from the home position
  };
  const std::string disk = "Disk not ready or Fixed Disk error";
  const Case cases[] = {
      {"R retries", "R", CriticalAnswer::kRetry, 0, {disk, kQuestion + " R", ""}},
      {"r retries", "r", CriticalAnswer::kRetry, 0, {disk, kQuestion + " r", ""}},
      {"A aborts", "A", CriticalAnswer::kAbort, 0, {disk, kQuestion + " A", ""}},
      {"a aborts", "a", CriticalAnswer::kAbort, 0, {disk, kQuestion + " a", ""}},
      {"I ignores", "I", CriticalAnswer::kIgnore, 0, {disk, kQuestion + " I", ""}},
      {"i ignores", "i", CriticalAnswer::kIgnore, 0, {disk, kQuestion + " i", ""}},
      {"x beeps and asks again", "xR", CriticalAnswer::kRetry, 1,
       {disk, kQuestion + " x", kQuestion + " R", ""}},
      {"an arrow key beeps and asks again", ext(PcKey::kLeft) + "i", CriticalAnswer::kIgnore, 1,
       {disk, kQuestion, kQuestion + " i", ""}},
      {"until a key that answers", "x" + ext(PcKey::kLeft) + "?a", CriticalAnswer::kAbort, 3,
       {disk, kQuestion + " x", kQuestion, kQuestion + " ?", kQuestion + " a", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Running s;
    // Home puts the cursor on row 0, and the disk message then appears on row 1, so the expected
    // rows start there.
    s.sys.screen.cursor_home();
    s.sim.keyboard.type(c.keys);
    EXPECT_EQ(s.sys.critical_errors.critical_error_handler({true, DosError::kNotReady}), c.answer);
    // A handler that took the first key as final would return with keys still queued, for example
    // the R of "xR".
    EXPECT_TRUE(s.sim.keyboard.keys.empty()) << "keys left unread";
    EXPECT_EQ(beeps(s), c.beeps);
    EXPECT_EQ(s.rows(1, static_cast<int>(c.rows.size())), c.rows);
    // The last expected row is the empty one where the cursor comes to rest. For "xR" the list has
    // four entries, rows 1 to 4, and the cursor must be at row 4, column 0.
    EXPECT_EQ(s.cursor(), (CursorPos{static_cast<uint8_t>(c.rows.size()), 0}));
  }
}

TEST(CriticalError, ADamagedFileSystemAbortsWithoutAsking) {
  Running s;
  s.sys.screen.cursor_home();
  // This key would answer Retry if the question were asked, so both the Abort result and the key
  // still in the queue prove that it was not.
  s.sim.keyboard.type("r");
  EXPECT_EQ(s.sys.critical_errors.critical_error_handler({false, DosError::kDamagedFileSystem}),
            CriticalAnswer::kAbort);
  EXPECT_EQ(s.row(1), "Fatal FAT Error. ZARIN Terminating");
  EXPECT_EQ(s.sim.keyboard.keys.size(), 1u) << "no key read";
}

// Every file call the system makes goes through the exit: each answer, for the kinds of call.
TEST(CriticalError, FileCallsActOnTheAnswer) {
  const std::string content = "0123456789abcdef";
  struct Case {
    const char* what;
    FileCall call;
    DosError error;
    std::string keys;
    // How many prompts must stand on the screen: one for each queued key here, and 0 for errors
    // that go straight back to the caller.
    int questions;
    DosError result;
    std::string moved;  // what the read got, or what the file holds after the write
  };
  const Case cases[] = {
      {"open not ready, retried", FileCall::kOpen, DosError::kNotReady, "r", 1, DosError::kNone, content},
      {"open not ready, retried twice", FileCall::kOpen, DosError::kNotReady, "rr", 2, DosError::kNone, content},
      {"open not ready, ignored", FileCall::kOpen, DosError::kNotReady, "i", 1, DosError::kNotReady, ""},
      {"file not found is not asked", FileCall::kOpen, DosError::kFileNotFound, "", 0, DosError::kFileNotFound, ""},
      {"access denied is not asked", FileCall::kOpen, DosError::kAccessDenied, "", 0, DosError::kAccessDenied, ""},
      {"read fault, retried, goes on", FileCall::kRead, DosError::kReadFault, "R", 1, DosError::kNone, content},
      {"read fault, ignored: what was read", FileCall::kRead, DosError::kReadFault, "I", 1, DosError::kNone, "01234"},
      {"write protected, retried", FileCall::kWrite, DosError::kWriteProtect, "r", 1, DosError::kNone, content},
      {"write protected, ignored: short", FileCall::kWrite, DosError::kWriteProtect, "i", 1, DosError::kNone, "01234"},
      {"create on a read-only disk, ignored", FileCall::kCreate, DosError::kWriteProtect, "i", 1, DosError::kWriteProtect, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Running s;
    s.write_file(s.sim.path("data.txt"), content);
    // One failure for each answer, so that "rr" fails twice and the third attempt succeeds. The
    // minimum of 1 keeps the fault in place for the cases without keys, whose error must still
    // occur once.
    const int times = std::max<int>(1, static_cast<int>(c.keys.size()));
    // The 5 agrees with the "01234" that the ignored read and write cases expect: the fault
    // strikes after five characters have moved.
    s.sim.files.fail(c.call, "data.txt", c.error, times, 5);
    s.sim.keyboard.type(c.keys);
    FileSystem& files = s.sim.platform.files;
    DosError result = DosError::kNone;
    // Stays empty when the open or create fails, so an empty expectation means that no data was
    // looked at, not that the file is empty.
    std::string moved;
    if (c.call == FileCall::kOpen || c.call == FileCall::kRead) {
      const DosResult<int> f = files.open(s.sim.path("data.txt"), OpenMode::kRead);
      result = f.error;
      if (f.ok()) {
        std::string buf(64, '\0');
        // A single read has to deliver all 16 characters in the retried case, so the retry and the
        // continuation happen inside this call.
        const DosResult<uint32_t> got = files.read(f.value, reinterpret_cast<uint8_t*>(buf.data()), 64);
        result = got.error;
        // The buffer is larger than the content, so the count cuts it down: 5 after an ignored
        // fault, 16 after a retry.
        moved = buf.substr(0, got.value);
        files.close(f.value);
      }
    } else {
      const DosResult<int> f = files.create(s.sim.path("data.txt"));
      result = f.error;
      if (f.ok()) {
        const DosResult<uint32_t> put =
            files.write(f.value, reinterpret_cast<const uint8_t*>(content.data()), content.size());
        result = put.error;
        // Closed before the file is read back through a separate stream, so the check sees the
        // finished file.
        files.close(f.value);
        std::ifstream in(s.sim.path("data.txt"), std::ios::binary);
        moved.assign(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(put.value, moved.size()) << "the count says what was written";
      }
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(moved, c.moved);
    int questions = 0;
    // rfind with position 0 only tests whether the row begins with the question, so a row that
    // also shows the typed answer still counts. Each match adds 1.
    for (int r = 0; r < kStatusRow; ++r) questions += s.row(r).rfind(kQuestion, 0) == 0;
    EXPECT_EQ(questions, c.questions);
    EXPECT_TRUE(s.sim.keyboard.keys.empty());
  }
}

TEST(CriticalError, BeforeTheExitIsInstalledErrorsReturnAsTheyAre) {
  // A plain SimSystem, unlike Running, has not gone through the start-up that installs the exit,
  // so the error must come back with nothing on row 1.
  SimSystem s;
  s.sim.files.fail(FileCall::kOpen, "", DosError::kNotReady);
  EXPECT_EQ(s.sim.platform.files.open(s.sim.path("x"), OpenMode::kRead).error, DosError::kNotReady);
  EXPECT_EQ(s.row(1), "");
}

TEST(CriticalError, AbortEndsTheProgramUnlessItIsEndingAlready) {
  Running s;
  // Two failures, one for each open below.
  s.sim.files.fail(FileCall::kOpen, "", DosError::kNotReady, 2);
  s.sim.keyboard.type("a");
  EXPECT_THROW(s.sim.platform.files.open(s.sim.path("x"), OpenMode::kRead), TerminationRequest);
  // With the program already ending, the same answer must return the DOS error instead of
  // throwing, or the clean-up would be interrupted by a second termination.
  s.sys.frame.ending = true;
  s.sim.keyboard.type("a");
  EXPECT_EQ(s.sim.platform.files.open(s.sim.path("x"), OpenMode::kRead).error, DosError::kNotReady);
}

// Alt-H with the help file's drive not ready, the whole program running.
TEST(CriticalError, AtTheHelpFileRetryShowsTheHelpAndAbortEndsInOrder) {
  struct Case {
    const char* what;
    std::string answer;
    bool help_shown;
  };
  const Case cases[] = {{"retry", "r", true}, {"abort", "a", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimSystem s;
    s.sim.machine.env = {"ZARIN=" + s.sim.dir};
    std::ofstream(s.sim.path("help.dat"), std::ios::binary) << "The help page$\x1A";
    s.sim.files.fail(FileCall::kOpen, "help.dat", DosError::kNotReady);
    bool asked = false;
    bool help_shown = false;
    bool still_running = false;
    s.sim.keyboard.type("x");  // the banner
    s.sim.keyboard.press_extended(PcKey::kAltH);
    // Start-up creates the missing data files, each with a message that stands two seconds.
    s.sim.machine.at(10'000'000, [&] {
      for (int r = 0; r < kStatusRow; ++r) asked = asked || s.row(r) == kQuestion;
      s.sim.keyboard.type(c.answer);
    });
    // Reached only if the program is still running one second after the answer. Setting terminate
    // is what ends the retry case; without it the main loop would go on.
    s.sim.machine.at(11'000'000, [&] {
      still_running = true;
      help_shown = s.row(0) == "The help page";
      s.sim.machine.terminate = true;
    });
    EXPECT_EQ(s.sys.run(), 0);
    EXPECT_TRUE(asked);
    EXPECT_EQ(help_shown, c.help_shown);
    // The help flag serves for both expectations: after Retry the later callback runs, after Abort
    // run() has returned before its time comes.
    EXPECT_EQ(still_running, c.help_shown) << "Abort ended the program at once";
    bool terminated = false;
    for (int r = 0; r < kRows; ++r) terminated = terminated || s.row(r) == "ZARIN Terminated...";
    EXPECT_TRUE(terminated);
  }
}

}  // namespace
}  // namespace zarin::test
