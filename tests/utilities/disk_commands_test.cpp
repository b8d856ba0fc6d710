// The directory display, the free-space line and Ctrl-F2.
#include <gtest/gtest.h>

#include <filesystem>

#include "transfer/transfer_fixture.h"
#include "utilities/disk_commands.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

// The row the cursor left, counted back from its own.
std::string row_before(const SimSystem& s, int back) { return s.row(s.cursor().row - back); }

// Each case fixes the amount and error the sim file system reports, then compares the whole row,
// so padding counts as much as the digits.
TEST(DiskCommands, TheFreeSpaceLineNamesTheMountPointAndNeverCutsTheNumber) {
  const struct {
    // The number is right-aligned in nine columns: 512 gets six blanks before it, 0 leaves all
    // nine blank, and the 13 digits of 1'000'000'000'000 push the rest of the line to the right.
    uint64_t bytes;
    DosError error;
    std::string line;
  } cases[] = {
      {0, DosError::kNone, "Drive /sim:            bytes free"},
      {512, DosError::kNone, "Drive /sim:       512  bytes free"},
      {999'999'999, DosError::kNone, "Drive /sim: 999999999  bytes free"},
      {1'000'000'000'000, DosError::kNone, "Drive /sim: 1000000000000  bytes free"},
      {0, DosError::kInvalidDrive, "Drive /sim:  Invalid Drive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A new fixture for each case, so the line lands on row 0 every time.
    Transfers s;
    s.sim.files.answer_free_space = true;
    s.sim.files.free_bytes = c.bytes;
    s.sim.files.free_error = c.error;
    s.sys.disk_commands.show_free_space();
    EXPECT_EQ(s.row(0), c.line);
    EXPECT_EQ(s.cursor(), (CursorPos{1, 0})) << "ended by CR LF";
  }
}

TEST(DiskCommands, TheDirectoryIsShownAbsoluteThenTheFreeSpace) {
  Transfers s;
  s.sys.disk_commands.show_current_directory();
  EXPECT_EQ(s.row(0), s.sim.dir);
  // The first 12 characters and the last 11 are compared; the amount between them is left open
  // because this test sets none.
  EXPECT_EQ(s.row(1).substr(0, 12), "Drive /sim: ");
  EXPECT_EQ(s.row(1).substr(s.row(1).size() - 11), " bytes free");
}

TEST(DiskCommands, TheRealFileSystemNamesTheMountPointOfTheDirectory) {
  SimPlatform sim;
  PosixFileSystem files(sim.dir, false);
  EXPECT_EQ(files.mount_point(sim.dir), files.mount_point(sim.dir + "/.."))
      << "a fresh directory lies on its parent's file system";
  EXPECT_EQ(files.mount_point("/"), "/");
  const std::string mount = files.mount_point(sim.dir);
  // A prefix test: rfind from position 0 yields 0 only if the directory begins with the mount
  // point. The added slash keeps "/tmp" from matching "/tmpfiles"; "/" already ends in one.
  EXPECT_EQ(sim.dir.rfind(mount == "/" ? "/" : mount + "/", 0), 0u) << mount;
  EXPECT_TRUE(files.free_space(sim.dir).ok());
}

TEST(DiskCommands, CtrlF2TakesTheWholeLineAsTheNewDirectory) {
  const struct {
    const char* name;
    std::string typed;
    std::string now;  // relative to the sim directory
    // Whether the error message appears. After a refusal the rest of the typed text answers the
    // second prompt: "sub" is then taken, while a bare Enter keeps the old directory.
    bool refused;
  } cases[] = {
      {"relative", "sub\r", "/sub", false},
      {"relative, deeper", "sub/deeper\r", "/sub/deeper", false},
      {"absolute", "<dir>/sub\r", "/sub", false},
      {"up and down", "sub/../other\r", "/other", false},
      {"home", "~/deeper\r", "/sub/deeper", false},
      {"home alone", "~\r", "/sub", false},
      {"a drive prefix is part of the name", "c:sub\r", "/c:sub", false},
      {"empty: unchanged", "\r", "", false},
      {"missing: asked again", "nowhere\rsub\r", "/sub", true},
      {"a file is no directory", "file.txt\r\r", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transfers s;
    // "sub" has to come before "sub/deeper", since create_directory makes one level only.
    for (const char* d : {"sub", "sub/deeper", "other", "c:sub"}) fs::create_directory(s.sim.path(d));
    s.write_file("file.txt", "x");
    s.sim.machine.env = {"HOME=" + s.sim.path("sub")};
    std::string typed = c.typed;
    // The sim directory is known only at run time, so the five characters of "<dir>" are replaced
    // by it here.
    if (typed.rfind("<dir>", 0) == 0) typed = s.sim.dir + typed.substr(5);
    s.command(PcKey::kCtrlF2, typed);
    // Resolves ".." and symbolic links, so both sides of the comparison are real paths.
    const std::string now = fs::weakly_canonical(s.sim.dir + c.now).string();
    EXPECT_EQ(s.sim.files.current_directory(), now);
    EXPECT_EQ(s.shows("Invalid directory entered - not changed"), c.refused);
    EXPECT_TRUE(s.shows("Current default directory is"));
    EXPECT_TRUE(s.shows("Enter new default directory"));
    EXPECT_TRUE(s.shows("[[d:][\\][dirname][\\dirname[...]]]"));
    // Counted back from the cursor because a refused entry adds rows above these three.
    EXPECT_EQ(row_before(s, 3), "Default directory is now");
    EXPECT_EQ(row_before(s, 2), ">" + now);
    EXPECT_EQ(row_before(s, 1).substr(0, 6), "Drive ");
    EXPECT_EQ(s.label(), "ON LINE  V8.1");
  }
}

TEST(DiskCommands, TheDataFilesStayWhereTheyWereAfterADirectoryChange) {
  constexpr uint64_t kEnter = 10'000'000;
  SimSystem s;
  fs::create_directory(s.sim.path("sub"));
  s.sim.keyboard.type("x");
  // run() returns only at the end, so the keys are scheduled beforehand in simulated microseconds,
  // with the directory change ahead of the restart and the store.
  s.sim.machine.at(kEnter, [&] {
    s.sim.keyboard.press_extended(PcKey::kCtrlF2);
    s.sim.keyboard.type("sub\r");
  });
  // A restart loads the data files again; SETUP A's store writes the settings.
  s.sim.machine.at(kEnter + 1'000'000, [&] { s.sim.keyboard.press_extended(PcKey::kCtrlF10); });
  s.sim.machine.at(kEnter + 2'000'000, [&] {
    s.sim.keyboard.press_extended(PcKey::kCtrlF1);
    s.sim.keyboard.type("S");
  });
  s.sim.machine.at(kEnter + 5'000'000, [&] {
    s.sim.keyboard.type("\x1b");
    s.sim.machine.terminate = true;
  });
  EXPECT_EQ(s.sys.run(), 0);
  EXPECT_EQ(s.sim.files.current_directory(), s.sim.path("sub"));
  EXPECT_TRUE(fs::exists(s.sim.path("params.dat")));
  // A bare file name resolved against the current directory would have put the settings here.
  EXPECT_FALSE(fs::exists(s.sim.path("sub/params.dat")));
}

}  // namespace
}  // namespace zarin::test
