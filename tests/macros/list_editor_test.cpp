// The list editor of the macro keys and the dialing directory: its screen, the cursor keys,
// overtyping, Ins and Del within a field, reading back and storing, and leaving it.
#include "list_fixture.h"
#include "dialer/dialer.h"
#include "macros/macros.h"

namespace zarin::test {
namespace {


// Row r of the editor page, columns 0-69: the list line as the screen shows it.
std::string shown_line(const Lists& s, int r) { return s.row_text(r, kSetupPage).substr(0, 70); }

// Each record is 72 bytes: a 20-byte name, a 50-byte text, then CR and LF. The two line-end bytes
// are left off, so the result has the 70 columns of shown_line and can be compared with it
// directly.
std::string line_bytes(ListFile& list, int i) {
  const uint8_t* b = list.buffer.bytes() + i * 72;
  return std::string(b, b + 70);
}

// The count is relative to where the editor puts the cursor. In the macro editor, which starts at
// column 20, 49 presses reach column 69; in the directory, which starts at column 0, 19 presses
// reach the end of the name.
std::string rights(int n) {
  std::string k;
  for (int i = 0; i < n; ++i) k += ext(PcKey::kRight);
  return k;
}

// What a row shows after these texts were written over each other from column 0.
std::string overlaid(std::initializer_list<std::string_view> texts) {
  std::string row;
  for (std::string_view t : texts) {
    // The row grows for a longer text but is not cut for a shorter one, so the tail of an earlier
    // message stays behind a later one, as it does on the screen.
    if (row.size() < t.size()) row.resize(t.size());
    row.replace(0, t.size(), t);
  }
  return row;
}

TEST(ListEditor, DrawsTheHeaderAndEveryLineOfTheList) {
  const struct {
    const char* name;
    // A call through a member pointer gets no default arguments, so the bool that adds the ESC has
    // to be passed explicitly.
    EditorResult (Lists::*run)(const std::string&, bool);
    std::vector<std::string> header;  // rows 0-10
    CursorPos start;
  } cases[] = {
      {"macro keys", &Lists::macro_editor,
       {"ZARIN Macro Keys", "To exit press ESC", "Menu:",
        " F1    Send the Macro Key Definition at the Cursor Line", " F3    Read the Macro Key File from Disk",
        " F4    Store Macro Key File onto Disk", " Invoke with ALT-F1 thru ALT-F10 from Emulator",
        "Macro Key File        v1.x       Use cursor keys.", "", "   Key              Definition",
        "                    !"},
       {12, 20}},
      {"dialing directory", &Lists::dialer_editor,
       {"ZARIN Dialing Directory", "To exit press ESC", "Menu:", " F1    Dial the Number at the Cursor Line",
        " F3    Read the Dialing Directory from Disk", " F4    Store Dialing Directory onto Disk",
        " F5    Hang up the Phone", "Dialing Directory        v4.x       Use cursor keys.", "",
        "   Name             Phone Number(include all access codes and Modem commands)", "                    !"},
       {12, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lists s;
    ListFile& list = std::string(c.name) == "macro keys" ? s.macros() : s.dialer();
    // A "$" or a CR inside a line is drawn as its glyph, and the lines after it still show.
    set_text(list, 2, "costs $5 a call");
    list.line(3).text[4] = '\r';
    // The ESC is queued here because the call below passes no keys and adds none. The editor
    // therefore draws and leaves at once, and the cursor is still where it started.
    s.sim.keyboard.type("\x1B");
    (s.*c.run)("", false);
    for (int r = 0; r <= 10; ++r) EXPECT_EQ(setup_row(s, r), c.header[r]) << r;
    EXPECT_EQ(setup_row(s, 11), "");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(shown_line(s, 12 + i), line_bytes(list, i)) << i;
    EXPECT_EQ(s.row_text(14, kSetupPage).substr(20, 15), "costs $5 a call");
    EXPECT_EQ(setup_cell(s, 15, 24).ch, '\r');
    EXPECT_EQ(setup_row(s, 22), "");
    EXPECT_EQ(setup_cursor(s), c.start) << "ESC right away";
  }
}

TEST(ListEditor, CursorKeysKeepWithinTheLines) {
  // From column 20 this reaches column 69, the last one. In the directory it starts from column 0
  // and stops at column 49, inside the dial string.
  const std::string right49 = rights(49);
  const struct {
    const char* name;
    bool dialer;
    std::string keys;
    CursorPos at;
    // One beep for each key that is refused. CR on the last line both beeps and goes back to
    // column 20, so a beep does not mean that the cursor stayed still. TAB goes to column 24
    // because "ATDT" fills columns 20 to 23.
    int beeps;
  } cases[] = {
      {"left of the macro text", false, ext(PcKey::kLeft), {12, 20}, 1},
      {"right and left", false, ext(PcKey::kRight) + ext(PcKey::kRight) + ext(PcKey::kLeft), {12, 21}, 0},
      {"right of column 69", false, right49 + ext(PcKey::kRight), {12, 69}, 1},
      {"above the first line", false, ext(PcKey::kUp), {12, 20}, 1},
      {"down, and LF", false, ext(PcKey::kDown) + "\n", {14, 20}, 0},
      {"end, then below the last line", false, ext(PcKey::kEnd) + ext(PcKey::kDown), {21, 20}, 1},
      {"home", false, ext(PcKey::kDown) + ext(PcKey::kRight) + ext(PcKey::kHome), {12, 20}, 0},
      {"CR: first column of the next row", false, ext(PcKey::kRight) + ext(PcKey::kRight) + "\r", {13, 20}, 0},
      {"CR on the last line", false, ext(PcKey::kEnd) + ext(PcKey::kRight) + "\r", {21, 20}, 1},
      {"other extended keys beep", false, ext(PcKey::kF2) + ext(PcKey::kF5) + ext(PcKey::kShiftTab), {12, 20}, 3},
      {"left of the name", true, ext(PcKey::kLeft), {12, 0}, 1},
      {"end in the directory", true, ext(PcKey::kRight) + ext(PcKey::kEnd), {21, 0}, 0},
      {"TAB behind ATDT", true, "\t", {12, 24}, 0},
      {"Shift-TAB too", true, ext(PcKey::kDown) + ext(PcKey::kRight) + ext(PcKey::kShiftTab), {13, 24}, 0},
      {"TAB from the dial string", true, right49 + "\t", {12, 24}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lists s;
    // Both lists are copied before the keys run, so a cursor key that wrote into either list, even
    // the one not being edited, would be noticed.
    const std::string macros = image_of(s.macros()), dialer = image_of(s.dialer());
    EXPECT_EQ(c.dialer ? s.dialer_editor(c.keys) : s.macro_editor(c.keys), EditorResult::kLeft);
    EXPECT_EQ(setup_cursor(s), c.at);
    EXPECT_EQ(beeps(s), c.beeps);
    EXPECT_EQ(image_of(s.macros()), macros);
    EXPECT_EQ(image_of(s.dialer()), dialer);
  }
}

TEST(ListEditor, InsAndDelShiftWithinTheFieldOfTheCursor) {
  // 3 + 46 + 1 characters fill the 50-byte text exactly. With distinct characters at both ends, a
  // shift shows which end lost a character and which gained a blank.
  const std::string abc_z = "ABC" + std::string(46, '.') + "Z";  // Z in column 69
  const std::string name = "NAME---------------N";                // N in column 19
  const std::string right19 = rights(19), right49 = rights(49);
  const struct {
    const char* name;
    bool dialer;
    std::string keys;
    // Left empty in the macro cases, where the name is not compared.
    std::string name_after;  // dialer only
    std::string text_after;
  } cases[] = {
      {"Ins at column 69 blanks it only", false, right49 + ext(PcKey::kIns), "", "ABC" + std::string(46, '.') + " "},
      {"Ins at column 20 opens a blank, column 69 is lost", false, ext(PcKey::kIns),
       "", " ABC" + std::string(46, '.')},
      {"Del at column 20 pulls the rest left", false, ext(PcKey::kDel), "", "BC" + std::string(46, '.') + "Z "},
      {"Del at column 69 blanks it", false, right49 + ext(PcKey::kDel), "", "ABC" + std::string(46, '.') + " "},
      {"Del in a name leaves the dial string", true, ext(PcKey::kDel), "AME---------------N ", abc_z},
      {"Ins in a name shifts up to column 19", true, ext(PcKey::kIns), " NAME---------------", abc_z},
      {"Del at column 19 blanks it", true, right19 + ext(PcKey::kDel), "NAME--------------- ", abc_z},
      {"Ins in the dial string of the directory", true, right19 + ext(PcKey::kRight) + ext(PcKey::kIns), name,
       " ABC" + std::string(46, '.')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lists s;
    ListFile& list = c.dialer ? s.dialer() : s.macros();
    set_text(list, 0, abc_z);
    // The text has exactly the 20 bytes of the name field. A longer one would run past the field,
    // as copy does not check the destination.
    if (c.dialer) std::copy(name.begin(), name.end(), list.line(0).name.begin());
    c.dialer ? s.dialer_editor(c.keys) : s.macro_editor(c.keys);
    EXPECT_EQ(text_of(list, 0), c.text_after);
    if (c.dialer) {
      EXPECT_EQ(std::string(list.line(0).name.begin(), list.line(0).name.end()), c.name_after);
    }
    EXPECT_EQ(shown_line(s, 12), line_bytes(list, 0)) << "screen and list change together";
    // The attribute is checked in every column, because a shift moves cells and blanks one at the
    // end; a blank written with another attribute would not show in the text comparison.
    for (int col = 0; col < 70; ++col) EXPECT_EQ(setup_cell(s, 12, col).attr, 0x07) << col;
    // CR and LF lie directly behind column 69. A Del that shifted one byte too many would pull the
    // CR into the text, and such an Ins would push the last character over it.
    EXPECT_EQ(list.line(0).cr, '\r');
    EXPECT_EQ(list.line(0).lf, '\n');
    EXPECT_EQ(beeps(s), 0);
  }
}

TEST(ListEditor, TypingOvertypesAndStoresEveryCharacter) {
  Lists s;
  // Backspace, Ctrl-X and TAB are stored as they come; at column 69 the character is stored,
  // the editor beeps, and the next one replaces it.
  s.macro_editor(std::string("a\b\x18\t") + rights(45) + "yz");
  // Four characters fill columns 20 to 23 and leave the cursor at 24; 45 steps right bring it to
  // 69. There "y" is stored and then replaced by "z", so the text is 4 + 45 blanks + 1 = 50 bytes.
  EXPECT_EQ(text_of(s.macros(), 0), std::string("a\b\x18\t") + std::string(45, ' ') + "z");
  EXPECT_EQ(setup_cell(s, 12, 22).ch, 0x18) << "the arrow that ends the labels";
  // Column 19 is the last byte of the key's label, just left of the text; typing must not have
  // touched it.
  EXPECT_EQ(setup_cell(s, 12, 19).ch, 0x18);
  EXPECT_EQ(setup_cell(s, 12, 69).ch, 'z');
  EXPECT_EQ(setup_cursor(s), (CursorPos{12, 69}));
  // One beep for "y" and one for "z", both typed at column 69, where the cursor cannot move on.
  EXPECT_EQ(beeps(s), 2);

  Lists d;
  d.dialer_editor("Joe\t555-1234");
  // The fourth character is still a dash of the default name: in the directory TAB moves to column
  // 24 and is not stored, unlike in the macro editor.
  EXPECT_EQ(std::string(d.dialer().line(0).name.begin(), d.dialer().line(0).name.begin() + 4), "Joe-");
  EXPECT_EQ(text_of(d.dialer(), 0).substr(0, 12), "ATDT555-1234");
}

// A character outside ASCII is stored as the byte the same key sends to the host, and shown as
// its PC glyph; one the PC has no code for beeps, as it does on the line.
TEST(ListEditor, ACharacterTypedOutsideAsciiIsStoredAsItsPcCode) {
  Lists s;
  // The two refused characters stand between the accepted ones. As they do not move the cursor,
  // the three stored bytes must end up next to each other in columns 20 to 22.
  for (const char32_t ch : {U'\u00FC', U'\u263A', U'\u20AC', U'\u00E9', U'\u2592'}) s.sim.keyboard.type_character(ch);
  s.macro_editor("");
  EXPECT_EQ(text_of(s.macros(), 0).substr(0, 3), "\x81\x82\xB1");
  EXPECT_EQ(setup_cell(s, 12, 20).ch, 0x81);
  EXPECT_EQ(setup_cell(s, 12, 22).ch, 0xB1);
  EXPECT_EQ(beeps(s), 2) << "the smiley is only a control code's picture, the euro sign no PC character";
}

TEST(ListEditor, EscapeAndCtrlF9KeepTheEditsWithoutStoringThem) {
  for (const std::string& leave : {std::string("\x1B"), ext(PcKey::kCtrlF9)}) {
    Lists s;
    const std::string stored = file_bytes(s.sim.path("macro.dat"));
    // The cursor and one cell of the terminal screen are given known values first, so that the
    // checks at the end can tell whether the editor left both as they were.
    s.sim.video.video_set_cursor(7, 9);
    s.sim.video.set_cell(3, 3, Cell{'T', 0x07});
    // No ESC is added, since the keys already end with the one that leaves. A second would stay
    // unread and fail the check in macro_editor.
    EXPECT_EQ(s.macro_editor("hi" + leave, false), EditorResult::kLeft);
    EXPECT_EQ(text_of(s.macros(), 0).substr(0, 2), "hi");
    EXPECT_EQ(file_bytes(s.sim.path("macro.dat")), stored) << "not stored";
    EXPECT_EQ(s.sim.video.displayed_page(), 0);
    EXPECT_EQ(s.cursor(), (CursorPos{7, 9}));
    EXPECT_EQ(s.sim.video.cell(3, 3).ch, 'T');
  }
}

TEST(ListEditor, F3ReadsTheFileBackAndRedrawsWithTheCursorWhereItWas) {
  Lists s;
  // Memory and file are made equal first, so that the image taken next is what F3 has to bring
  // back.
  ASSERT_EQ(s.dialer().load_list_file(), LoadResult::kOk);
  const std::string stored = image_of(s.dialer());
  s.dialer_editor(ext(PcKey::kDown) + "XYZ" + ext(PcKey::kF3));
  EXPECT_EQ(image_of(s.dialer()), stored);
  EXPECT_EQ(shown_line(s, 13), line_bytes(s.dialer(), 1));
  // Down goes to row 13 and the three letters move the cursor to column 3; reading the file must
  // not send it back to the start.
  EXPECT_EQ(setup_cursor(s), (CursorPos{13, 3}));
}

TEST(ListEditor, F4StoresAndItsMessagesStandOverEachOther) {
  // The disk takes one list: the first store is written, the second finds the disk full and
  // the file refusing a rewrite in place.
  Lists s;
  s.sim.files.room = kListFileSize;
  s.sim.files.fail(FileCall::kWrite, "dialer.dat", DosError::kAccessDenied);
  s.dialer_editor(ext(PcKey::kDown) + "Ann" + ext(PcKey::kF4) + ext(PcKey::kF4) + ext(PcKey::kF5));
  EXPECT_EQ(s.row(24, kSetupPage), overlaid({dialer_text::kStored, dialer_text::kNotStored, dialer_text::kOnHook}));
  // Offset 72 is the start of the second record, the line Down led to. The name written by the
  // first store is still there after the second one failed.
  EXPECT_EQ(file_bytes(s.sim.path("dialer.dat")).substr(72, 3), "Ann");
  EXPECT_EQ(setup_cursor(s), (CursorPos{13, 3}));

  Lists m;
  m.sim.files.room = kListFileSize;
  m.sim.files.fail(FileCall::kWrite, "macro.dat", DosError::kAccessDenied);
  m.macro_editor(ext(PcKey::kF4) + ext(PcKey::kF4));
  EXPECT_EQ(m.row(24, kSetupPage), overlaid({macro_text::kStored, macro_text::kNotStored}));
  // The failure text is 31 characters long and the message before it is longer, so its last four
  // characters remain in columns 31 to 34.
  EXPECT_EQ(m.row(24, kSetupPage), "MACRO.DAT could not be written.isk.");
}

// Ctrl-C is not typed into the list: it leaves, the edits kept in memory as after ESC.
TEST(ListEditor, CtrlCLeavesAsEscDoes) {
  Lists s;
  EXPECT_EQ(s.macro_editor("ab\x03", false), EditorResult::kLeft);
  EXPECT_EQ(s.sim.video.displayed_page(), 0) << "the terminal screen is back";
  // The blank in third place shows that the Ctrl-C byte was not stored behind "ab".
  EXPECT_EQ(text_of(s.macros(), 0).substr(0, 3), "ab ");
  EXPECT_EQ(s.dialer_editor("cd\x03", false), EditorResult::kLeft);
  EXPECT_EQ(line_bytes(s.dialer(), 0).substr(0, 3), "cd-");
}

TEST(ListEditor, OnAMonochromeAdapterTheEditorDrawsOverTheTerminalScreenAndPutsItBack) {
  Lists s;
  s.sys.facts.video_mode_code = kVideoModeMono;
  ASSERT_EQ(s.dialer().load_list_file(), LoadResult::kOk);  // the load gives the list page 0
  s.host("terminal text");
  s.drain();
  s.sim.video.video_set_cursor(0, 13);
  std::string during;
  // The screen has to be sampled while the editor is still running: here it shares page 0 with the
  // terminal, and by the time the call returns the old picture is back.
  s.sim.machine.at(1'000'000, [&] { during = s.row(0); });  // inside F5's first wait
  s.dialer_editor(ext(PcKey::kF5));
  EXPECT_EQ(during, "ZARIN Dialing Directory");
  EXPECT_EQ(s.row(0), "terminal text");
  // The bottom row must be restored as well, since the editor puts its F5 message there.
  EXPECT_EQ(s.row(24).substr(0, 7), "ON LINE");
  EXPECT_EQ(s.cursor(), (CursorPos{0, 13}));
}

}  // namespace
}  // namespace zarin::test
