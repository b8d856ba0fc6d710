// PARAMS.DAT: creation at the first start, loading, the load failures and their messages,
// store, recall and the default selections.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "sim_system.h"

namespace zarin::test {
namespace {

// A file that cannot be opened gives an empty string, not an error, so the tests that index into
// the result assert its size first.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Whatever the file held before is replaced. The stream is a temporary, so it is closed and the
// bytes are in the file before the next statement runs.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The built-in record as raw bytes, the form it has in PARAMS.DAT. Tests patch single bytes of it
// by offset to make a file that differs in just one setting or two.
std::string defaults_image() {
  return std::string(reinterpret_cast<const char*>(built_in_settings().bytes()), kSettingsSize);
}

struct Loaded {
  LoadResult result;
  std::string message;  // row 24 from column 40
};

// Runs the load against the sim directory and picks up the message it left on the status row. The
// cursor is parked at row 3, column 4 first, because the load writes its message elsewhere on the
// screen and must put the cursor back.
Loaded load(SimSystem& s) {
  s.sys.frame.data_directory = s.sim.dir + "/";
  s.sim.video.video_set_cursor(3, 4);
  const LoadResult r = s.sys.setup.load_user_memory();
  EXPECT_EQ(s.cursor(), (CursorPos{3, 4}));
  return {r, s.row_text(24).substr(40)};
}

// Blanks up to 39 characters and one more make 40, the whole right half of the row, so a
// comparison also notices remains of an earlier text behind the message.
std::string padded(std::string_view text) {
  std::string p(text);
  p.resize(39, ' ');
  return p + ' ';
}

TEST(UserMemory, FirstStartCreatesTheBuiltInImage) {
  SimSystem s;
  // Time here is the sim's own clock in microseconds, so the two seconds the message stands are
  // measured without the test having to wait for them.
  const uint64_t start = s.sim.clock.now_us;
  const Loaded l = load(s);
  EXPECT_EQ(l.result, LoadResult::kOk);
  EXPECT_EQ(l.message, padded(setup_text::kCreated));
  const std::string file = read_file(s.sim.path("params.dat"));
  ASSERT_EQ(file.size(), kSettingsSize);
  EXPECT_EQ(file, defaults_image());
  // Offset 160 holds the record version, the same byte that the test of an old version sets to
  // 0x80.
  EXPECT_EQ(static_cast<uint8_t>(file[160]), 0x81);
  // One beep goes with the creation message; a failed load gives two.
  EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 1);
  EXPECT_GE(s.sim.clock.now_us - start, 2'000'000u);
}

TEST(UserMemory, LoadFailuresShowTheirMessageAndBeepTwice) {
  // With 164 bytes the file is one short of a full record. The empty file exists, so it counts as
  // a failed load and not as a first start that would create the built-in image.
  const struct { const char* name; std::string content; std::string_view message; } cases[] = {
      {"short file", std::string(164, 'x'), setup_text::kAccessError},
      {"empty file", std::string(), setup_text::kAccessError},
  };
  for (const auto& c : cases) {
    SimSystem s;
    write_file(s.sim.path("params.dat"), c.content);
    const Loaded l = load(s);
    EXPECT_EQ(l.result, LoadResult::kFailed) << c.name;
    EXPECT_EQ(l.message, padded(c.message)) << c.name;
    EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 2) << c.name;
  }
}

// A directory under the file's name is found, so nothing is created, but it cannot be opened. That
// gives another message than a file which opens and then turns out too short.
TEST(UserMemory, AFileThatCannotBeOpenedFails) {
  SimSystem s;
  mkdir(s.sim.path("params.dat").c_str(), 0755);  // present, but no file to read
  const Loaded l = load(s);
  EXPECT_EQ(l.result, LoadResult::kFailed);
  EXPECT_EQ(l.message, padded(setup_text::kOpenError));
}

TEST(UserMemory, MissingDirectoryCannotBeCreated) {
  SimSystem s;
  // With the parent directories missing, the file can be neither found nor created. The load is
  // called directly here because the load() helper would set the directory back to the existing
  // one.
  s.sys.frame.data_directory = s.sim.dir + "/no/such/";
  EXPECT_EQ(s.sys.setup.load_user_memory(), LoadResult::kFailed);
  EXPECT_EQ(s.row_text(24).substr(40, 39), padded(setup_text::kDirectoryFull).substr(0, 39));
}

TEST(UserMemory, ALongerFileLoadsAndStoreRewritesOnlyItsFirstBytes) {
  SimSystem s;
  std::string image = defaults_image();
  image[0x09] = 1;  // auto wrap on
  const std::string tail(35, 'T');
  // The file is 165 + 35 = 200 bytes long; the load takes the first 165 and ignores the tail.
  write_file(s.sim.path("params.dat"), image + tail);
  EXPECT_EQ(load(s).result, LoadResult::kOk);
  EXPECT_EQ(s.sys.settings().record().auto_wrap, 1);
  // Changed in memory after the load, so byte 0x04 of the file can become 1 only through the
  // store.
  s.sys.settings().record().margin_bell = 1;
  EXPECT_EQ(s.sys.setup.store_user_memory(), StoreResult::kOk);
  const std::string file = read_file(s.sim.path("params.dat"));
  ASSERT_EQ(file.size(), 200u);
  EXPECT_EQ(file[0x04], 1);
  EXPECT_EQ(file.substr(kSettingsSize), tail);
}

TEST(UserMemory, AnExistingFileIsFoundWhateverItsCase) {
  SimSystem s;
  std::string image = defaults_image();
  image[0x0B] = 1;  // local echo
  // The program's own name for the file is matched without regard to case, and the store must
  // write back to the file that was found.
  write_file(s.sim.path("PARAMS.DAT"), image);
  EXPECT_EQ(load(s).result, LoadResult::kOk);
  EXPECT_EQ(s.sys.settings().record().local_echo, 1);
  EXPECT_EQ(s.sys.setup.store_user_memory(), StoreResult::kOk);
  struct stat st;
  // This holds on a host file system that tells upper and lower case apart; there a second,
  // lower-case file would be a separate entry.
  EXPECT_NE(stat(s.sim.path("params.dat").c_str(), &st), 0) << "no second file beside PARAMS.DAT";
}

TEST(UserMemory, LoadAppliesStopBitsAndTheUkSet) {
  SimSystem s;
  std::string image = defaults_image();
  image[0x0E] = 1;  // two stop bits
  image[0x08] = 1;  // UK set
  write_file(s.sim.path("params.dat"), image);
  // The file carries two plain flags. What counts is what the load makes of them: a line setting
  // of 0x87, and the UK set in both G0 and G1 of the terminal.
  EXPECT_EQ(load(s).result, LoadResult::kOk);
  EXPECT_EQ(s.sys.settings().record().line_setting, 0x87);
  EXPECT_EQ(s.sys.term().g0_set, kUkSet);
  EXPECT_EQ(s.sys.term().g1_set, kUkSet);

  // A later recall of a file without them does not switch the sets back.
  write_file(s.sim.path("params.dat"), defaults_image());
  s.sys.setup.recall_user_memory();
  EXPECT_EQ(s.sys.settings().record().uk_character_set, 0);
  EXPECT_EQ(s.sys.term().g0_set, kUkSet);
}

TEST(UserMemory, RecallOfAMissingFilePromptsUntilGivenUp) {
  SimSystem s;
  // The directory is set by hand because the load() helper would create the missing file, and the
  // recall would then find it.
  s.sys.frame.data_directory = s.sim.dir + "/";
  s.sys.settings().record().margin_bell = 1;
  // Keys are queued before the recall, which reads them while it prompts. The blank leads to a
  // second attempt and a second prompt, hence the two beeps expected below.
  s.sim.keyboard.type(" ");            // try again: still missing
  s.sim.keyboard.press_extended(PcKey::kF1);  // gives up
  s.sys.setup.recall_user_memory();
  EXPECT_TRUE(s.sim.keyboard.keys.empty());
  EXPECT_EQ(s.row(22, 1), setup_text::kRecallPrompt);
  EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 2);
  EXPECT_EQ(s.sys.settings().record().margin_bell, 1);
  // The prompt is on page 1, and that page is still the displayed one when the recall returns.
  EXPECT_EQ(s.sim.video.displayed_page(), 1);
}

// A short or unreadable file changes nothing: the record is replaced only when all 165 bytes
// arrived, so giving up with F1 leaves the settings as they were.
TEST(UserMemory, RecallOfAShortOrUnreadableFileKeepsTheRecord) {
  const struct {
    const char* name;
    std::function<void(const std::string& path)> make;
  } files[] = {
      {"10 bytes", [](const std::string& p) { write_file(p, std::string(10, '\x07')); }},
      {"164 bytes", [](const std::string& p) { write_file(p, std::string(164, '\x07')); }},
      {"a directory", [](const std::string& p) { mkdir(p.c_str(), 0700); }},
  };
  for (const auto& f : files) {
    SimSystem s;
    s.sys.frame.data_directory = s.sim.dir + "/";
    f.make(s.sim.path("params.dat"));
    // margin_bell lies at offset 4, inside even the ten-byte file. If the bytes that did arrive
    // were copied, it would turn from 1 into 7.
    s.sys.settings().record().margin_bell = 1;
    // A copy, not a reference: record() gives access to the live record, which the recall could
    // change.
    const SettingsRecord before = s.sys.settings().record();
    s.sim.keyboard.press_extended(PcKey::kF1);  // gives up
    s.sys.setup.recall_user_memory();
    EXPECT_EQ(s.row(22, 1), setup_text::kRecallPrompt) << f.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.sys.settings().record().bytes()), kSettingsSize),
              std::string(reinterpret_cast<const char*>(before.bytes()), kSettingsSize))
        << f.name;
    EXPECT_EQ(s.sys.settings().record().ansi_mode, 1) << f.name;
    EXPECT_EQ(s.sys.settings().record().auto_xon_xoff, 1) << f.name;
  }
}

TEST(UserMemory, RecallTakesAnOldVersionWithoutComplaint) {
  SimSystem s;
  s.sys.frame.data_directory = s.sim.dir + "/";
  std::string image = defaults_image();
  // One below the 0x81 that a newly created file carries. The recall takes the version over as it
  // stands, without prompting, so no key is scripted.
  image[160] = static_cast<char>(0x80);
  write_file(s.sim.path("params.dat"), image);
  s.sys.setup.recall_user_memory();
  EXPECT_EQ(s.sys.settings().record().record_version, 0x80);
}

TEST(UserMemory, StoreIntoAnUnwritablePlaceFailsAndKeepsTheRecord) {
  SimSystem s;
  s.sys.frame.data_directory = s.sim.dir + "/missing/";
  s.sys.settings().record().auto_wrap = 1;
  EXPECT_EQ(s.sys.setup.store_user_memory(), StoreResult::kFailed);
  // A failed store does not roll anything back; the setting stays in force for the running
  // program.
  EXPECT_EQ(s.sys.settings().record().auto_wrap, 1);
}

// The stored file keeps its mode and owner; a link planted at the name the store once used for
// its new file is not followed; a directory that takes no new name, or a full disk, gets the
// record written in place; and where nothing can be written the old file stays whole.
TEST(UserMemory, StoreKeepsTheFilesModeAndOwnerAndFollowsNoPlantedLink) {
  // Giving a file away needs root. The case expects chown to succeed exactly when the tests run as
  // root; otherwise it goes on with the owner unchanged.
  constexpr uid_t kOtherUser = 65534;  // nobody
  const struct {
    const char* name;
    std::function<void(SimSystem&)> prepare;
    StoreResult result;
  } cases[] = {
      {"mode 0600", [](SimSystem& s) { chmod(s.sim.path("params.dat").c_str(), 0600); }, StoreResult::kOk},
      {"another owner (when the tests may give one)",
       [](SimSystem& s) { EXPECT_EQ(chown(s.sim.path("params.dat").c_str(), kOtherUser, kOtherUser) == 0, geteuid() == 0); },
       StoreResult::kOk},
      {"a link planted at params.dat.new",
       [](SimSystem& s) { symlink(s.sim.path("victim").c_str(), s.sim.path("params.dat.new").c_str()); },
       StoreResult::kOk},
      {"a directory that takes no new name", [](SimSystem& s) { s.sim.files.fixed_entries = true; }, StoreResult::kOk},
      {"a full disk", [](SimSystem& s) { s.sim.files.room = 0; }, StoreResult::kOk},
      {"nothing may be written", [](SimSystem& s) { s.sim.files.read_only = true; }, StoreResult::kFailed},
      {"a full disk and a file that refuses the write",
       [](SimSystem& s) {
         // No room rules out a new copy beside the old file, and the refused write rules out
         // writing in place, so neither way of storing is left.
         s.sim.files.room = 0;
         s.sim.files.fail(FileCall::kWrite, "params.dat", DosError::kAccessDenied);
       },
       StoreResult::kFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimSystem s;
    const std::string old = defaults_image();
    write_file(s.sim.path("params.dat"), old);
    write_file(s.sim.path("victim"), "keep");
    ASSERT_EQ(load(s).result, LoadResult::kOk);
    // Prepared after the load, so that the restrictions meet the store alone.
    c.prepare(s);
    // Taken after the preparation, which may itself have changed the mode or the owner; the store
    // must keep what it finds.
    struct stat before;
    ASSERT_EQ(stat(s.sim.path("params.dat").c_str(), &before), 0);
    // Makes the record differ from the file, so a successful store and an untouched old file can
    // be told apart.
    s.sys.settings().record().margin_bell = 1;
    EXPECT_EQ(s.sys.setup.store_user_memory(), c.result);
    const std::string file = read_file(s.sim.path("params.dat"));
    EXPECT_EQ(file, c.result == StoreResult::kOk ? std::string(reinterpret_cast<const char*>(s.sys.settings().record().bytes()), kSettingsSize) : old);
    struct stat after;
    ASSERT_EQ(stat(s.sim.path("params.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // Had the store written through the planted link, the record would have replaced this text.
    EXPECT_EQ(read_file(s.sim.path("victim")), "keep");
  }
}

TEST(UserMemory, GeneralDefaultResetsSwitchesAndTerminalStateOnly) {
  SimSystem s;
  // A reference to the live record, so the checks further down see what the default selection did
  // to it.
  SettingsRecord& r = s.sys.settings().record();
  r.auto_wrap = 1;
  r.margin_bell = 1;
  r.answerback_delimiter = '!';
  for (int i = 0; i < 5; ++i) r.answerback_text[i] = static_cast<uint8_t>('a' + i);
  r.saved_auto_wrap = 1;
  r.show_escapes = 1;
  r.line_setting = 0xE3;
  TerminalState& t = s.sys.term();
  t.scroll_top = 4;
  t.keyboard_locked = 1;
  t.g0_set = kLineDrawingSet;
  t.current_attr = 0x0F;
  s.sys.setup.select_general_default();
  EXPECT_EQ(r.auto_wrap, 0);
  EXPECT_EQ(r.margin_bell, 0);
  EXPECT_EQ(r.answerback_delimiter, '.');
  EXPECT_EQ(r.answerback_text[0], '.');
  EXPECT_EQ(r.answerback_text[1], 'b');  // behind the new first byte, never sent
  // The saved copy of auto wrap is left alone although the switch itself goes back to 0.
  EXPECT_EQ(r.saved_auto_wrap, 1);
  EXPECT_EQ(r.show_escapes, 0);
  EXPECT_EQ(r.line_setting, kDefaultLineSetting);
  EXPECT_EQ(r.record_version, kRecordVersion);
  EXPECT_EQ(t.scroll_top, 0);
  EXPECT_EQ(t.keyboard_locked, 0);
  EXPECT_EQ(t.g0_set, kAsciiSet);
  // Scrolling region, keyboard lock and character set are reset, but the current attribute stays.
  EXPECT_EQ(t.current_attr, 0x0F);
  // Tab stops have a default selection of their own. They are cleared first so that their return
  // can be seen.
  r.tab_stops.fill(0);
  s.sys.setup.select_tab_default();
  EXPECT_EQ(r.tab_stops, built_in_settings().tab_stops);
}

}  // namespace
}  // namespace zarin::test
