// Receive to file: what the file holds (records, the skipped first line, the closing Ctrl-Z),
// how a capture ends (Ctrl-F3, SUB, a full disk, the end of the program) and what the host is
// told, the overwrite question and the prompt's answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "transfer_fixture.h"

namespace zarin::test {
namespace {

TEST(Capture, TheFileHoldsWhatFollowsTheFirstLineInRecordsEndedByCtrlZ) {
  // Capturing starts behind the first line feed, so what precedes it in a case is missing from the
  // expected text. The rest fills records of 128 bytes: 400 bytes are three records and 16 bytes,
  // and 112 Ctrl-Z complete the fourth.
  const struct {
    const char* name;
    std::string received;  // after the capture started
    std::string captured;
  } cases[] = {
      {"nothing", "rest of the line\r\n", ""},
      {"one byte", "rest\r\nx", "x"},
      {"127 bytes", "\r\n" + payload(127), payload(127)},
      {"exactly 128 bytes: a record of Ctrl-Z follows", "\n" + payload(128), payload(128)},
      {"129 bytes", "\n" + payload(129), payload(129)},
      {"three records and some", "\n" + payload(400), payload(400)},
      {"no line end yet: nothing", "still the first line", ""},
      {"every bit and every sequence", "\n\x1b[1mbold\x1b[0m\xe9\x85\r\n\t\x07",
       "\x1b[1mbold\x1b[0m\xe9\x85\r\n\t\x07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transfers s;
    s.command(PcKey::kCtrlF3, "cap.txt\r");
    EXPECT_EQ(s.sys.capture.capture_active, 1);
    EXPECT_EQ(s.capture_mark(), "RCV");
    EXPECT_EQ(s.label(), "ON LINE  V8.1");
    s.host(c.received);
    s.drain();
    // Draining puts the bytes through the emulator; idling gives the capture the chance to write
    // what it holds before it is ended.
    s.idle();
    // Ctrl-F3 asks for a name when no capture runs and ends one that does; a prompt would have
    // moved the cursor.
    const CursorPos before = s.cursor();
    s.key(PcKey::kCtrlF3);
    EXPECT_EQ(s.cursor(), before) << "Ctrl-F3 ends the capture without a prompt";
    EXPECT_EQ(s.sys.capture.capture_active, 0);
    EXPECT_EQ(s.capture_mark(), "   ");
    EXPECT_EQ(s.file("cap.txt"), records(c.captured));
    // The user started this capture, so its end is no business of the host.
    EXPECT_EQ(s.sent(), "");
  }
}

TEST(Capture, TheLastRecordHoldsNothingOfAnEarlierOne) {
  Transfers s;
  s.command(PcKey::kCtrlF3, "cap.txt\r");
  s.host("\n" + payload(256));
  s.drain();
  s.idle();  // two records written: the buffer behind the next one still holds them
  s.host(payload(5, 'V'));
  s.drain();
  s.key(PcKey::kCtrlF3);
  // Five letters and 123 Ctrl-Z make up the third record of 128 bytes.
  EXPECT_EQ(s.file("cap.txt"), payload(256) + "VWXYZ" + std::string(123, kSubChar));
}

TEST(Capture, PromptShowsTheDirectoryAndTheFormat) {
  Transfers s;
  // An empty answer cancels. The same answer to a request from the host is reported back to it, as
  // a later test shows.
  s.command(PcKey::kCtrlF3, "\r");
  EXPECT_TRUE(s.shows("Current default directory is"));
  EXPECT_TRUE(s.shows(">" + s.sim.dir));
  EXPECT_TRUE(s.shows("bytes free"));
  EXPECT_TRUE(s.shows("Enter Name of the PC File to Receive"));
  EXPECT_TRUE(s.shows("[d:][path][filename[.ext]][={x,c}]"));
  EXPECT_TRUE(s.shows("(Press ENTER to cancel download and return to emulator)"));
  EXPECT_EQ(s.sys.capture.capture_active, 0);
  EXPECT_EQ(s.label(), "ON LINE  V8.1");
  EXPECT_EQ(s.sent(), "") << "the user cancelled: nothing to tell the host";
}

TEST(Capture, SubEndsTheCaptureUnlessReceiveIsTransparent) {
  // The value serves as the setting and as the expected capture_active: a SUB ends the capture at
  // 0 and is ordinary data at 1.
  for (const uint8_t transparent : {0, 1}) {
    SCOPED_TRACE(transparent ? "transparent" : "not transparent");
    Transfers s;
    s.sys.serial.set_transparent_receive(transparent);
    s.command(PcKey::kCtrlF3, "cap.txt\r");
    // The literal is split because "def" are hexadecimal digits and would otherwise be read as
    // part of the \x1a escape.
    s.host("\nabc\x1a" "def");
    s.drain();
    EXPECT_EQ(s.sys.capture.capture_active, transparent);
    EXPECT_TRUE(s.shows("abcdef")) << "the terminal shows all of it";
    // Without transparent receive the capture is over by now, and Ctrl-F3 would open the prompt
    // for a new one.
    if (transparent == 1) s.key(PcKey::kCtrlF3);
    EXPECT_EQ(s.file("cap.txt"), records(transparent == 1 ? "abc\x1a" "def" : "abc\x1a"));
  }
}

TEST(Capture, AFullDiskEndsTheCaptureKeepingTheWholeRecordsWritten) {
  for (const bool from_host : {false, true}) {
    SCOPED_TRACE(from_host ? "host-started" : "Ctrl-F3");
    Transfers s;
    // Room for two records (256 bytes) and 44 bytes more, so the first half fits and no further
    // whole record does.
    s.sim.files.room = 300;
    if (from_host) {
      // The host's request opens the prompt while drain() interprets it, so the answer has to be
      // in the keyboard queue beforehand.
      s.sim.keyboard.type("cap.txt\r");
      s.host("\x1b[?21h");
      s.drain();
    } else {
      s.command(PcKey::kCtrlF3, "cap.txt\r");
    }
    ASSERT_EQ(s.sys.capture.capture_active, 1);
    const std::string first = payload(256, 'A'), second = payload(256, 'a');
    s.host("\n" + first);
    s.drain();
    s.idle();
    EXPECT_EQ(s.file("cap.txt"), first);
    s.host(second);
    s.drain();
    s.idle();
    EXPECT_TRUE(s.shows("Disk full. Receive terminated"));
    EXPECT_EQ(s.sys.capture.capture_active, 0);
    EXPECT_EQ(s.capture_mark(), "   ");
    EXPECT_EQ(s.file("cap.txt"), first) << "the whole records written stay, no part of one";
    // EM tells the host that the receive it asked for has ended; a capture begun with Ctrl-F3
    // sends nothing.
    EXPECT_EQ(s.sent(), from_host ? std::string(1, kEmChar) : "");
    // Output after the failed write still reaches the screen, but no longer the file.
    s.host("\r\ngoing on");
    s.drain();
    EXPECT_EQ(s.row(s.cursor().row), "going on");
    EXPECT_EQ(s.file("cap.txt"), first);
  }
}

TEST(Capture, AFullDiskAfterPartOfARecordWasWrittenCutsTheFileBackToTheRecordBefore) {
  Transfers s;
  s.sim.files.room = 220;  // the second write gets 20 bytes onto the record begun by the first
  s.command(PcKey::kCtrlF3, "cap.txt\r");
  const std::string first = payload(200, 'A');
  s.host("\n" + first);
  s.drain();
  s.idle();
  // These 200 bytes are one whole record and 72 bytes of the next, all on disk before the space
  // runs out.
  ASSERT_EQ(s.file("cap.txt"), first) << "what was received is written, part of a record included";
  s.host(payload(256, 'a'));
  s.drain();
  s.idle();
  EXPECT_TRUE(s.shows("Disk full. Receive terminated"));
  // The cut goes back past the write that failed: the 72 bytes written earlier go too, as their
  // record can no longer be completed.
  EXPECT_EQ(s.file("cap.txt"), first.substr(0, 128))
      << "the file ends with its last whole record, though part of the next was written before";
}

TEST(Capture, AFullDiskAtTheCloseIsReported) {
  Transfers s;
  // Closing needs a full record of 128 bytes for the three received, which is more than the disk
  // has left.
  s.sim.files.room = 100;
  s.command(PcKey::kCtrlF3, "cap.txt\r");
  s.host("\nabc");
  s.drain();
  // Nothing has idled since the bytes came, so the write that meets the full disk is the one made
  // by closing.
  s.key(PcKey::kCtrlF3);
  EXPECT_TRUE(s.shows("Disk full. Receive terminated"));
  EXPECT_EQ(s.file("cap.txt"), "") << "no part of a record";
  EXPECT_EQ(s.sys.capture.capture_active, 0);
}

TEST(Capture, AnExistingFileIsOverwrittenOnlyWhenTheUserSaysSo) {
  const struct {
    const char* name;
    std::string answer;
    bool from_host;
    bool overwritten;
  } cases[] = {
      {"y", "y\r", false, true},
      {"Y", "Y\r", false, true},
      {"n", "n\r", false, false},
      {"empty answer", "\r", false, false},
      {"host-started, n", "n\r", true, false},
      {"host-started, y", "y\r", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transfers s;
    s.write_file("old.txt", "old contents");
    // Name and answer are queued together; the prompt takes the first line and the overwrite
    // question the second.
    const std::string typed = "old.txt\r" + c.answer;
    if (c.from_host) {
      s.sim.keyboard.type(typed);
      s.host("\x1b[?21h");
      s.drain();
    } else {
      s.command(PcKey::kCtrlF3, typed);
    }
    EXPECT_TRUE(s.shows("File already exists. Do you want to overwrite it? (y or n)  :"));
    EXPECT_EQ(s.shows("File is being overwritten"), c.overwritten);
    EXPECT_EQ(s.sys.capture.capture_active, c.overwritten ? 1 : 0);
    // A refusal also ends a receive the host asked for, so the host gets its EM.
    EXPECT_EQ(s.sent(), c.from_host && !c.overwritten ? std::string(1, kEmChar) : "");
    if (!c.overwritten) {
      EXPECT_EQ(s.file("old.txt"), "old contents");
      continue;
    }
    // Consent empties the old file at once, before anything has been received.
    EXPECT_EQ(s.file("old.txt"), "") << "empty until the first record";
    s.host("\nnew");
    s.drain();
    s.key(PcKey::kCtrlF3);
    EXPECT_EQ(s.file("old.txt"), records("new"));
  }
}

TEST(Capture, TheHostIsToldWhenItsReceiveEndsWithoutASub) {
  // EM (\x19) goes out on each way the receive can fail or be stopped here, except by SUB, which
  // the host sent itself. A second request while the capture runs ends it, as Ctrl-F3 would, and
  // opens no new prompt.
  const struct {
    const char* name;
    std::string typed;
    std::string then_received;  // after the request
    bool ctrl_f3;               // the user presses Ctrl-F3 afterwards
    std::string sent;
  } cases[] = {
      {"empty name", "\r", "", false, "\x19"},
      {"Ctrl-C at the prompt", "cap.txt\x03", "", false, "\x19"},
      {"file cannot be created", "no/such/dir/f.txt\r", "", false, "\x19"},
      {"ended by Ctrl-F3", "cap.txt\r", "\nabc", true, "\x19"},
      {"ended by SUB: no answer", "cap.txt\r", "\nabc\x1a", false, ""},
      {"a second request ends it", "cap.txt\r", "\nabc\x1b[?21h", false, "\x19"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transfers s;
    s.sim.keyboard.type(c.typed);
    // The request and the bytes behind it arrive as one piece, so those bytes wait in the receive
    // ring while the prompt is answered.
    s.host("\x1b[?21h" + c.then_received);
    s.drain();
    if (c.ctrl_f3) s.key(PcKey::kCtrlF3);
    EXPECT_EQ(s.sys.capture.capture_active, 0);
    EXPECT_EQ(s.sent(), c.sent);
    // The mark of a host-started receive must be gone whichever way it ended.
    EXPECT_EQ(s.sys.capture.host_started_receive, 0);
  }
}

TEST(Capture, ACaptureFileThatCannotBeCreatedIsReported) {
  Transfers s;
  s.command(PcKey::kCtrlF3, "no/such/dir/f.txt\r");
  EXPECT_TRUE(s.shows("Not enough directory space. Receive terminated"));
  EXPECT_EQ(s.sys.capture.capture_active, 0);
  EXPECT_EQ(s.label(), "ON LINE  V8.1");
}

TEST(Capture, ANameWithAnOptionGoesToXmodemAndOneEndingInEqualsIsAName) {
  {
    // What follows the equals sign is cut off as an option, and the file is created under the bare
    // name before any data has come.
    Transfers s;
    s.command(PcKey::kCtrlF3, "name.txt=c\r");
    EXPECT_TRUE(s.exists("name.txt"));
    EXPECT_FALSE(s.exists("name.txt=c"));
    EXPECT_EQ(s.sys.capture.capture_active, 0) << "XMODEM receives it, not the capture";
    s.host("\nnot captured");
    s.drain();
    EXPECT_NE(s.file("name.txt"), records("not captured"));
  }
  {
    // With nothing behind it the equals sign is no option but the last character of the name, and
    // an ordinary capture starts.
    Transfers s;
    s.command(PcKey::kCtrlF3, "name.txt=\r");
    EXPECT_TRUE(s.exists("name.txt="));
    EXPECT_EQ(s.sys.capture.capture_active, 1);
  }
}

TEST(Capture, AHomeRelativeNameIsCreatedInTheHomeDirectory) {
  Transfers s;
  std::filesystem::create_directory(s.sim.path("home"));
  // The tilde is resolved through HOME in the sim machine's environment, which keeps the test
  // inside its own directory.
  s.sim.machine.env = {"HOME=" + s.sim.path("home")};
  s.command(PcKey::kCtrlF3, "~/cap.txt\r");
  s.host("\nhome");
  s.drain();
  s.key(PcKey::kCtrlF3);
  EXPECT_EQ(s.file("home/cap.txt"), records("home"));
}

TEST(Capture, TheLineIsPausedAroundEveryWriteOnAPcJr) {
  Transfers s;
  s.sys.facts.machine_model = kModelPcJr;
  // Both are needed for the pause: the PCjr model and automatic XON/XOFF.
  s.sys.settings().record().auto_xon_xoff = 1;
  s.command(PcKey::kCtrlF3, "cap.txt\r");
  s.host("\n" + payload(130));
  s.drain();
  // What still arrives while the line is paused is captured behind what came before it.
  s.sim.machine.at(500'000, [&] { s.host("late"); });
  s.idle();
  // XOFF before the write and XON after it, one pair for this write; closing the file is a second
  // write and adds another pair.
  EXPECT_EQ(s.sent(), "\x13\x11");
  EXPECT_EQ(s.file("cap.txt"), payload(130) + "late") << "everything held, and what came during the pause";
  s.key(PcKey::kCtrlF3);
  EXPECT_EQ(s.sent(), "\x13\x11\x13\x11");
  // 130 bytes and the four late ones leave 122 Ctrl-Z to fill the second record.
  EXPECT_EQ(s.file("cap.txt"), records(payload(130) + "late"));
}

// Host output as a flood brings it: long lines of text with renditions, cursor moves, a
// sequence cut off by CAN, eight-bit and UTF-8 bytes, at least n bytes of it.
std::string flood(std::size_t n) {
  // The cut-off sequence is split into two literals because the c of "cancelled" is a hexadecimal
  // digit and would join the \x18 escape.
  const std::string pieces[] = {
      payload(100),  // wraps
      "\x1b[1;7m" + payload(30, 'A') + "\x1b[m\r\n",
      "\x1b[12;40H" + payload(50),
      "\x1b[3\x18" "cancelled\r\n",
      "\xc3\xa9t\xc3\xa9 \xe2\x94\x80\xe2\x94\x80 \xe9\x85\r\n",
      "\x1b[2K\x1b[1A" + payload(61, 'A') + "\n",
  };
  std::string text;
  // Pieces are taken in turn and whole, so the text may run past n by part of a piece but does not
  // end within one.
  for (std::size_t i = 0; text.size() < n; ++i) text += pieces[i % std::size(pieces)];
  return text;
}

// Text is taken from the ring in runs; the capture still gets every byte once, in order, also
// where its block fills in the middle of a run and where the write that empties it pauses the
// line and interprets what is still waiting.
TEST(Capture, AFloodTakenInRunsReachesTheFileByteForByte) {
  // The expected file is the same for all four cases: how the bytes are taken in and what the
  // screen makes of them must not change what is captured.
  const struct {
    const char* name;
    bool utf8;
    bool pc_jr;
    bool general_paths_only;
  } cases[] = {
      {"runs", false, false, false},
      {"runs from a UTF-8 host", true, false, false},
      {"runs on a PCjr, which pauses the line for each write", false, true, false},
      {"byte by byte", false, false, true},
  };
  // Past the 32 KB the capture holds before it writes, twice.
  const std::string text = flood(80'000);
  constexpr std::size_t kPiece = 1000;  // well below the ring's XOFF level
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transfers s;
    s.sys.emulator.set_host_utf8(c.utf8);
    if (c.general_paths_only) s.sys.use_general_paths_only();
    if (c.pc_jr) {
      s.sys.facts.machine_model = kModelPcJr;
      s.sys.settings().record().auto_xon_xoff = 1;
    }
    s.command(PcKey::kCtrlF3, "cap.txt\r");
    // Uses up the first line that a capture skips, so the flood is captured from its first byte.
    s.host("\n");
    // Draining after each piece keeps the ring from filling up, so the sim host does not have to
    // obey an XOFF.
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      s.host(text.substr(at, kPiece));
      s.drain();
    }
    s.key(PcKey::kCtrlF3);
    EXPECT_EQ(s.sys.capture.capture_active, 0);
    const std::string file = s.file("cap.txt");
    EXPECT_EQ(file.size(), records(text).size());
    // A bool and the offset of the first difference say more on a failure than two dumps of 80,000
    // bytes.
    EXPECT_TRUE(file == records(text)) << "first difference at byte "
                                       << std::mismatch(file.begin(), file.end(), records(text).begin()).first - file.begin();
  }
}

TEST(Capture, ACaptureOpenWhenTheSystemGoesKeepsWhatItGot) {
  SimPlatform sim;
  std::string path = sim.path("cap.txt");
  {
    // The inner block destroys the system while the sim platform and its directory live on. No
    // Ctrl-F3 is pressed and no orderly end is run, so completing the file is left to the
    // destruction.
    System sys(sim.platform);
    start_system(sys, sim);
    sim.keyboard.type("cap.txt\r");
    sys.capture.receive_front_end(false);
    sim.serial.ports[0].receive("\nkept");
    while (sys.emulator.process_received_byte()) {
    }
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), records("kept"));
}

}  // namespace
}  // namespace zarin::test
