// MACRO.DAT and DIALER.DAT: the files the first start creates, loading and its failures, the
// order start-up loads them in, reading back, and stores that leave the old file on failure.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "list_fixture.h"
#include "dialer/dialer.h"
#include "macros/macros.h"

namespace zarin::test {
namespace {

// Each label is 20 bytes, the arrow included; "Alt F10" has one dash fewer to make room for its
// second digit. With 50 blanks, CR and LF a line is 72 bytes, and ten lines make the 720 bytes of
// the file.
std::string default_macro_file() {
  const char* labels[] = {"Alt F1-------------\x18", "Alt F2-------------\x18", "Alt F3-------------\x18",
                          "Alt F4-------------\x18", "Alt F5-------------\x18", "Alt F6-------------\x18",
                          "Alt F7-------------\x18", "Alt F8-------------\x18", "Alt F9-------------\x18",
                          "Alt F10------------\x18"};
  std::string file;
  for (const char* label : labels) file += label + std::string(50, ' ') + "\r\n";
  return file;
}

std::string default_dialer_file() {
  std::string file;
  // The dial string starts with the four bytes of "ATDT", so 46 blanks fill its 50-byte field.
  for (int i = 0; i < 10; ++i) file += std::string(20, '-') + "ATDT" + std::string(46, ' ') + "\r\n";
  return file;
}

// stat follows links and accepts any kind of entry: a directory of this name counts as existing, a
// link whose target is gone does not.
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

struct ListCase {
  const char* file;
  // A pointer to the accessor, not to a list, because each case builds a new FirstStart and needs
  // the list of that one.
  ListFile& (FirstStart::*list)();
  const ListTexts& texts;
  std::size_t width;  // of the load messages
};

// The macro list comes first. The test of the default files pairs its expected images with the
// cases by this order.
std::vector<ListCase> both_lists(const ListKind& macro, const ListKind& dialer) {
  return {{"macro.dat", &FirstStart::macros, macro.texts, 38}, {"dialer.dat", &FirstStart::dialer, dialer.texts, 39}};
}

std::vector<ListCase> lists() {
  FirstStart s;
  return both_lists(s.macros().kind, s.dialer().kind);
}

struct Loaded {
  LoadResult result;
  std::string status_row;
};

// Loads with the status row full of "x" and the cursor elsewhere, which the load puts back.
Loaded load(FirstStart& s, ListFile& list) {
  // A row full of "x" shows exactly which columns a message overwrites and which it leaves alone.
  for (int c = 0; c < kColumns; ++c) s.sim.video.set_cell(24, c, Cell{'x', 0x07});
  s.sim.video.video_set_cursor(3, 4);
  const LoadResult r = list.load_list_file();
  EXPECT_EQ(s.cursor(), (CursorPos{3, 4}));
  return {r, s.row_text(24)};
}

// The status row as a load message of this width leaves it.
std::string shown(std::string_view message, std::size_t width) {
  // The message starts at column 40 and is padded with blanks to its width. With width 38 that
  // covers columns 40 to 77 and leaves an "x" in 78 and 79; with width 39 one "x" is left, in
  // column 79.
  std::string row(40, 'x');
  row += message;
  row.resize(40 + width, ' ');
  row.resize(80, 'x');
  return row;
}

TEST(ListFiles, TheFirstStartCreatesTheDefaultFilesByteForByte) {
  const std::string expected[] = {default_macro_file(), default_dialer_file()};
  int i = 0;
  for (const ListCase& c : lists()) {
    SCOPED_TRACE(c.file);
    FirstStart s;
    // The clock is read before the load, so the difference checked below includes the time the
    // message is held, at least two seconds in microseconds.
    const uint64_t start = s.sim.clock.now_us;
    const Loaded l = load(s, (s.*c.list)());
    EXPECT_EQ(l.result, LoadResult::kOk);
    EXPECT_EQ(l.status_row, shown(c.texts.created, c.width));
    EXPECT_EQ(file_bytes(s.sim.path(c.file)), expected[i]);
    EXPECT_EQ(image_of((s.*c.list)()), expected[i]);
    EXPECT_EQ((s.*c.list)().buffer.end_mark, '$');
    // One beep goes with the message that a file was created; a failed load gives two.
    EXPECT_EQ(beeps(s), 1);
    EXPECT_GE(s.sim.clock.now_us - start, 2'000'000u);
    EXPECT_FALSE(exists(s.sim.path(std::string(c.file) + ".new")));
    ++i;
  }
}

TEST(ListFiles, LoadFailuresShowTheirMessageAndBeepTwice) {
  for (const ListCase& c : lists()) {
    const struct {
      const char* name;
      std::function<void(FirstStart&)> prepare;
      std::string_view message;
      // Whether something of this name exists after the failure. What was there before must stay,
      // even if it is too short to load, while a file whose creation failed must not be left half
      // written.
      bool file_left;
    } cases[] = {
        {"719 bytes", [&](FirstStart& s) { put_file(s.sim.path(c.file), std::string(719, 'x')); },
         c.texts.access_error, true},
        {"empty", [&](FirstStart& s) { put_file(s.sim.path(c.file), ""); }, c.texts.access_error, true},
        {"a directory", [&](FirstStart& s) { mkdir(s.sim.path(c.file).c_str(), 0755); }, c.texts.open_error, true},
        {"no such directory", [](FirstStart& s) { s.sys.facts.data_directory = s.sim.path("none/"); },
         setup_text::kDirectoryFull, false},
        {"read-only place", [](FirstStart& s) { s.sim.files.read_only = true; }, setup_text::kDirectoryFull, false},
        {"disk full while creating", [](FirstStart& s) { s.sim.files.room = 100; }, c.texts.disk_full, false},
    };
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(c.file) + ": " + k.name);
      FirstStart s;
      // The fault is set up before the load, which has to run into it. A file of 719 bytes is one
      // byte short of a list, and room for 100 bytes is too little to create one.
      k.prepare(s);
      const Loaded l = load(s, (s.*c.list)());
      EXPECT_EQ(l.result, LoadResult::kFailed);
      EXPECT_EQ(l.status_row, shown(k.message, c.width));
      EXPECT_EQ(beeps(s), 2);
      EXPECT_EQ(exists(s.sim.path(c.file)), k.file_left);
      EXPECT_FALSE(exists(s.sim.path(std::string(c.file) + ".new")));
    }
  }
}

TEST(ListFiles, ALongerFileLoadsFromItsFirst720Bytes) {
  for (const ListCase& c : lists()) {
    SCOPED_TRACE(c.file);
    FirstStart s;
    std::string image = default_macro_file();
    image[20] = 'Q';
    // The extra character makes the file 721 bytes long. The directory is given the macro image
    // too, so this also shows that a load does not depend on the labels.
    put_file(s.sim.path(c.file), image + "!");
    EXPECT_EQ(load(s, (s.*c.list)()).result, LoadResult::kOk);
    EXPECT_EQ(image_of((s.*c.list)()), image);
    // The 721st byte of the file must not get into the buffer and replace the mark there.
    EXPECT_EQ((s.*c.list)().buffer.end_mark, '$');
    EXPECT_EQ(beeps(s), 0);
  }
}

TEST(ListFiles, StoreWritesTheListAndKeepsALongerFilesTail) {
  FirstStart s;
  put_file(s.sim.path("macro.dat"), default_macro_file() + "tail");
  ASSERT_EQ(s.macros().load_list_file(), LoadResult::kOk);
  set_text(s.macros(), 3, "hello~");
  EXPECT_EQ(s.macros().store_list_file(), StoreResult::kOk);
  // The file is 724 bytes long. A store replaces the first 720 and has to carry over the last
  // four, although the list in memory does not hold them.
  EXPECT_EQ(file_bytes(s.sim.path("macro.dat")), image_of(s.macros()) + "tail");
  EXPECT_EQ(file_bytes(s.sim.path("macro.dat")).substr(3 * 72 + 20, 6), "hello~");
  EXPECT_FALSE(exists(s.sim.path("macro.dat.new")));
}

TEST(ListFiles, StoreReplacesAnExistingFileWhateverItsCase) {
  FirstStart s;
  // The file has an upper-case name while the list uses "dialer.dat". Where file names are
  // case-sensitive, a store that did not look for the existing spelling would create a second
  // file.
  put_file(s.sim.path("DIALER.DAT"), default_dialer_file());
  ASSERT_EQ(s.dialer().load_list_file(), LoadResult::kOk);
  set_text(s.dialer(), 0, "ATDT123");
  EXPECT_EQ(s.dialer().store_list_file(), StoreResult::kOk);
  EXPECT_EQ(file_bytes(s.sim.path("DIALER.DAT")), image_of(s.dialer()));
  EXPECT_FALSE(exists(s.sim.path("dialer.dat"))) << "no second file beside DIALER.DAT";
}

TEST(ListFiles, AStoreThatFailsPartWayLeavesTheOldFileAsItWas) {
  const struct {
    const char* name;
    std::function<void(SimFiles&)> fault;
  } cases[] = {
      {"disk full, and the file refuses a rewrite in place",
       [](SimFiles& f) {
         // Room for 300 bytes is not enough for a new copy. That alone would not make the store
         // fail, because it can still rewrite the old file in place; the next line blocks that way
         // too.
         f.room = 300;
         f.fail(FileCall::kWrite, "macro.dat", DosError::kAccessDenied);
       }},
      {"no permission", [](SimFiles& f) { f.read_only = true; }},
      {"rename refused", [](SimFiles& f) { f.refuse_rename = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FirstStart s;
    const std::string old = default_macro_file() + "tail";
    put_file(s.sim.path("macro.dat"), old);
    ASSERT_EQ(s.macros().load_list_file(), LoadResult::kOk);
    set_text(s.macros(), 0, "changed");
    // The fault comes after the load and the edit, so that it hits the store alone.
    c.fault(s.sim.files);
    EXPECT_EQ(s.macros().store_list_file(), StoreResult::kFailed);
    // The comparison includes the tail, so a file that was cut short or partly rewritten would
    // fail here.
    EXPECT_EQ(file_bytes(s.sim.path("macro.dat")), old);
    EXPECT_FALSE(exists(s.sim.path("macro.dat.new")));
    EXPECT_EQ(text_of(s.macros(), 0).substr(0, 7), "changed") << "the list in memory stays";
    EXPECT_EQ(s.sim.video.displayed_page(), 1) << "the editor page again";
  }
}

// What the user gave the stored file stays: its mode, the link that leads to it, a directory
// that takes no new names; and a name planted where the old store put its new file is left
// alone.
TEST(ListFiles, AStoreKeepsWhatTheUserGaveTheFile) {
  const std::string old = default_macro_file() + "tail";
  const struct {
    const char* name;
    std::function<void(FirstStart&)> prepare;
    // For the linked file this is the target: the new bytes have to arrive there, not in a new
    // file that takes the place of the link.
    std::string stored_at;  // the file that holds the new list
  } cases[] = {
      {"mode 0600", [](FirstStart& s) { chmod(s.sim.path("macro.dat").c_str(), 0600); }, "macro.dat"},
      {"a link to the file",
       [&](FirstStart& s) {
         mkdir(s.sim.path("dots").c_str(), 0755);
         std::rename(s.sim.path("macro.dat").c_str(), s.sim.path("dots/macro.dat").c_str());
         // The target is relative, so it is resolved from the directory that holds the link, which
         // is also where "dots" was made.
         symlink("dots/macro.dat", s.sim.path("macro.dat").c_str());
       },
       "dots/macro.dat"},
      {"a link planted at macro.dat.new",
       [](FirstStart& s) {
         put_file(s.sim.path("victim"), "keep");
         // A store that opened macro.dat.new and followed this link would overwrite "victim"; its
         // content is checked below.
         symlink(s.sim.path("victim").c_str(), s.sim.path("macro.dat.new").c_str());
       },
       "macro.dat"},
      {"a directory that takes no new name", [](FirstStart& s) { s.sim.files.fixed_entries = true; }, "macro.dat"},
      {"a full disk", [](FirstStart& s) { s.sim.files.room = 0; }, "macro.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FirstStart s;
    put_file(s.sim.path("macro.dat"), old);
    c.prepare(s);
    struct stat before;
    // stat follows a link, so mode and owner are those of the file that holds the list, before and
    // after the store.
    ASSERT_EQ(stat(s.sim.path("macro.dat").c_str(), &before), 0);
    ASSERT_EQ(s.macros().load_list_file(), LoadResult::kOk);
    set_text(s.macros(), 0, "changed");
    EXPECT_EQ(s.macros().store_list_file(), StoreResult::kOk);
    EXPECT_EQ(file_bytes(s.sim.path(c.stored_at)), image_of(s.macros()) + "tail");
    struct stat after;
    ASSERT_EQ(stat(s.sim.path("macro.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    struct stat link;
    // lstat looks at the name itself and does not follow it, which is the way to see that a link
    // was not replaced by a plain file.
    ASSERT_EQ(lstat(s.sim.path("macro.dat").c_str(), &link), 0);
    EXPECT_EQ(S_ISLNK(link.st_mode), c.stored_at != "macro.dat") << "a link stays a link";
    if (exists(s.sim.path("victim"))) {
      EXPECT_EQ(file_bytes(s.sim.path("victim")), "keep");
    }
    std::set<std::string> names, expected{"macro.dat"};
    // The iterator does not go into subdirectories, so the file inside "dots" is not listed. The
    // names a case made itself are added to the expected set, among them the planted
    // macro.dat.new, which must still be there.
    for (const auto& e : std::filesystem::directory_iterator(s.sim.dir)) names.insert(e.path().filename());
    if (exists(s.sim.path("dots"))) expected.insert("dots");
    if (exists(s.sim.path("victim"))) expected.insert({"victim", "macro.dat.new"});
    EXPECT_EQ(names, expected) << "nothing left beside the file";
  }
}

TEST(ListFiles, RecallReadsTheFileOrPromptsUntilGivenUpAndKeepsTheListOnFailure) {
  const struct {
    const char* name;
    std::string file;  // "-": none
    std::string keys;
    bool loaded;
    // The space costs one beep more than the cases in which the first key gives up. Zero also
    // stands for a recall without a prompt, and the check of row 22 relies on that.
    int beeps;
  } cases[] = {
      {"present", default_dialer_file(), "", true, 0},
      {"missing, space, then F1", "-", " " + ext(PcKey::kF1), false, 2},
      {"missing, a cursor key gives up", "-", ext(PcKey::kUp), false, 1},
      {"too short", std::string(719, 'y'), ext(PcKey::kF1), false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FirstStart s;
    if (c.file != "-") put_file(s.sim.path("dialer.dat"), c.file);
    // This text is in none of the files, so it tells a list that was read from one that was kept.
    set_text(s.dialer(), 2, "in memory");
    const std::string before = image_of(s.dialer());
    s.sim.keyboard.type(c.keys);
    s.dialer().recall_list_file();
    // An empty queue shows that the recall read as many keys as it was given and did not give up
    // on the space.
    EXPECT_TRUE(s.sim.keyboard.keys.empty());
    EXPECT_EQ(image_of(s.dialer()), c.loaded ? c.file : before);
    EXPECT_EQ(s.row(22, 1), c.beeps ? dialer_text::kRecallPrompt : "");
    EXPECT_EQ(beeps(s), c.beeps);
    EXPECT_EQ(s.sim.video.displayed_page(), 1);
  }
}

// Start-up and restart.

constexpr uint64_t kStarted = 8'000'000;  // the three files created, two seconds each

TEST(ListFiles, StartUpLoadsTheDirectoryThenTheMacrosAndEndsOnAFailedLoad) {
  const struct {
    const char* bad;
    const char* created;      // made before the failure
    // Null for the macro file, which is the last of the three to be loaded. The order the cases
    // pin down is parameters, directory, macros.
    const char* not_created;  // never reached
  } cases[] = {
      {"dialer.dat", "params.dat", "macro.dat"},
      {"macro.dat", "dialer.dat", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad);
    SimSystem s;
    put_file(s.sim.path(c.bad), std::string(719, 'x'));
    s.sim.keyboard.type("x");
    EXPECT_EQ(s.sys.run(), 1);
    EXPECT_TRUE(exists(s.sim.path(c.created)));
    if (c.not_created) {
      EXPECT_FALSE(exists(s.sim.path(c.not_created)));
    }
    // The file that stopped the start must not be replaced by a default one.
    EXPECT_EQ(file_bytes(s.sim.path(c.bad)), std::string(719, 'x'));
  }
}

TEST(ListFiles, RestartReloadsBothListsAndEndsTheProgramOnAFailedLoad) {
  SimSystem s;
  s.sim.keyboard.type("x");
  // These actions run at their simulated times inside the call of run() further down, once
  // start-up is over.
  s.sim.machine.at(kStarted, [&] {
    // The changes are made in memory and not stored, so the default images expected after the
    // restart can only come from reading the files again.
    set_text(s.sys.macros.list, 0, "unsaved");
    set_text(s.sys.dialer.list, 0, "unsaved");
    restart_terminal();
  });
  s.sim.machine.at(kStarted + 100'000, [&] {
    EXPECT_EQ(image_of(s.sys.macros.list), default_macro_file());
    EXPECT_EQ(image_of(s.sys.dialer.list), default_dialer_file());
    // The macro file is now one byte short, so the second restart fails to load it and run()
    // returns 1.
    put_file(s.sim.path("macro.dat"), std::string(719, 'x'));
    restart_terminal();
  });
  EXPECT_EQ(s.sys.run(), 1);
  EXPECT_EQ(s.sim.serial.ports[0].handler, nullptr) << "the line was released";
  // The row was not filled with "x" here, so only the 38 columns of the message, 40 to 77, are
  // compared.
  EXPECT_EQ(s.row_text(24).substr(40, 38), shown(macro_text::kAccessError, 38).substr(40, 38));
}

}  // namespace
}  // namespace zarin::test
