// ASCII upload: exactly the file's bytes with line ends as CR, the turnaround wait, the in-file
// commands of a text upload, what cancels and what holds an upload, the closing Ctrl-Z.
#include <gtest/gtest.h>

#include <set>

#include "transfer_fixture.h"

namespace zarin::test {
namespace {

// Runs uploads inside a simulated system and checks the bytes that reached its serial port, its
// screen and its clock. A started upload runs to its end before the call returns, so whatever the
// host or the user does meanwhile must be scheduled beforehand, through type_later, machine.at,
// on_tick or the port's answer hook. A name ending in "=t" selects a text upload, which can wait
// for the turnaround character and obeys in-file commands. A plain upload instead waits five
// seconds and then asks about the closing Ctrl-Z. Times are in microseconds of the simulated
// clock.
constexpr uint64_t kSecond = 1'000'000;

struct Uploads : Transfers {
  // Ctrl-F4 with the name typed; the answer to the closing question comes while it waits.
  void upload(const std::string& name, const std::string& answer = "n\r") {
    // Scheduled before the command because the command does not return until the upload is over,
    // and typed late because keys found while the file is being sent are thrown away. Pass an
    // empty answer for a text upload, which has no question to take it.
    if (!answer.empty()) type_later(answer);
    command(PcKey::kCtrlF4, name + "\r");
  }
  uint64_t now() const { return sim.clock.now_us; }
};

// An LF directly after a CR adds nothing; any other CR or LF becomes one CR. In the fourth case
// the run LF, CR, CR LF after b therefore gives three CRs. Literals such as "\x02" "c" are split
// because a hex escape would otherwise take the following c as another digit.
TEST(Upload, SendsExactlyTheFilesBytesWithLineEndsAsCr) {
  const struct {
    const char* name;
    std::string file;
    std::string typed;  // after the name
    std::string sent;
  } cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", "", "one\rtwo\r"},
      {"LF alone, as Linux text ends its lines", "one\ntwo\n", "", "one\rtwo\r"},
      {"CR alone", "one\rtwo\r", "", "one\rtwo\r"},
      {"every line end its CR", "a\r\n\nb\n\r\r\nc\n\n", "", "a\r\rb\r\r\rc\r\r"},
      {"CR LF across a record", payload(127) + "\r\nx\n", "", payload(127) + "\rx\r"},
      {"130 bytes: no padding", payload(130), "", payload(130)},
      {"exactly one record", payload(128), "", payload(128)},
      {"the first Ctrl-Z ends it", "ab\x1a" "cd\x1a", "", "ab"},
      {"a plain upload sends 01h and 02h", "a\x01>b\x02" "c", "", "a\x01>b\x02" "c"},
      {"every other byte as it is", "\x1b[1m\xe9\t\x7f", "", "\x1b[1m\xe9\t\x7f"},
      {"closing Ctrl-Z wanted", "ab", "y\r", "ab\x1a"},
      {"closing Ctrl-Z wanted, Y", "ab", "Y\r", "ab\x1a"},
      {"empty file", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Uploads s;
    s.write_file("up.txt", c.file);
    // These are all plain uploads, so the question does come; a case that types nothing of its own
    // answers no.
    s.upload("up.txt", c.typed.empty() ? "n\r" : c.typed);
    EXPECT_EQ(s.sent(), c.sent);
    EXPECT_TRUE(s.shows("Transmission Started"));
    EXPECT_TRUE(s.shows("Should a CTRL-Z be transmitted? (y or n)  :"));
    EXPECT_FALSE(s.shows("Transmission Canceled"));
    EXPECT_EQ(s.label(), "ON LINE  V8.1");
  }
}

TEST(Upload, PromptsWithTheDirectoryAndAsksAgainForAMissingFile) {
  Uploads s;
  s.write_file("there.txt", "ok");
  // Both names are typed in one go: the first Enter submits the missing file, and the second name
  // is left for the repeated prompt.
  s.upload("missing.txt\rthere.txt");
  EXPECT_TRUE(s.shows("Enter Name of the PC File to Transmit"));
  EXPECT_TRUE(s.shows("[d:][path][filename[.ext]][={x,c,t}]"));
  EXPECT_TRUE(s.shows("(Press ENTER to cancel upload and return to emulator)"));
  EXPECT_TRUE(s.shows("File not found as specified"));
  EXPECT_EQ(s.sent(), "ok");
}

TEST(Upload, TheHostsUploadEndsWithCtrlZAndARefusalWithEm) {
  {
    Uploads s;
    s.write_file("up.txt", "line\r\n");
    // The name has to be in the keyboard buffer before the drain, since it is the host's sequence
    // that opens the prompt there.
    s.sim.keyboard.type("up.txt\r");
    s.host("\x1b[?22h");
    s.drain();
    EXPECT_EQ(s.sent(), "line\r\x1a");
    EXPECT_FALSE(s.shows("Should a CTRL-Z"));
  }
  {
    Uploads s;
    // Enter on an empty name cancels. As the host asked for this upload, it is told with a single
    // EM.
    s.sim.keyboard.type("\r");
    s.host("\x1b[?22h");
    s.drain();
    EXPECT_EQ(s.sent(), std::string(1, kEmChar));
  }
  {
    Uploads s;
    s.command(PcKey::kCtrlF4, "\r");
    EXPECT_EQ(s.sent(), "") << "the user's own cancel tells the host nothing";
  }
}

// The host asks for a transfer as the upload's first byte reaches it.
TEST(Upload, TheHostsRequestForATransferDuringAnUploadIsRefused) {
  const struct {
    const char* name;
    std::string request;
  } cases[] = {{"transmit", "\x1b[?22h"}, {"receive", "\x1b[?21h"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Uploads s;
    s.write_file("up.txt", "abcdef");
    bool asked = false;
    // Runs for each byte sent, and what it returns comes back from the host. The flag is set
    // before the request is returned, so the EM that answers it does not set off another request.
    s.sim.serial.ports[0].answer = [&](uint8_t) {
      if (asked) return std::string();
      asked = true;
      return c.request;
    };
    s.upload("up.txt");
    EXPECT_EQ(s.sent(), "a\x19" "bcdef") << "refused with EM, and the upload goes on";
    EXPECT_FALSE(s.shows("Enter Name of the PC File to Receive"));
    int prompts = 0;
    // Counts the rows that hold the transmit prompt: a second one would mean that the host's
    // request had opened a prompt of its own.
    for (int r = 0; r < kStatusRow; ++r) prompts += s.row(r) == "Enter Name of the PC File to Transmit";
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(s.sys.capture.capture_active, 0);
    EXPECT_FALSE(s.shows("Transmission Canceled"));
  }
}

// The first line goes at once, the second after the $ at two seconds. The last line end is waited
// for too, so the upload finishes only with the $ at three seconds. The ok at one second contains
// no $ and changes nothing.
TEST(Upload, ATextUploadWaitsForTheTurnaroundAfterEachLineEnd) {
  for (const std::string file : {"l1\r\nl2\r\n", "l1\nl2\n"}) {
    SCOPED_TRACE(file[2] == '\r' ? "CR LF" : "LF");
    Uploads s;
    s.sys.settings().record().turnaround_char = '$';
    s.write_file("up.txt", file);
    s.sim.machine.at(kSecond, [&] {
      EXPECT_EQ(s.sent(), "l1\r") << "held for the host's $";
      s.host("ok");
    });
    s.sim.machine.at(2 * kSecond, [&] {
      EXPECT_EQ(s.sent(), "l1\r") << "other bytes do not release it";
      s.host("$");
    });
    s.sim.machine.at(3 * kSecond, [&] {
      EXPECT_EQ(s.sent(), "l1\rl2\r");
      s.host("\r\n$");
    });
    s.upload("up.txt=t", "");
    EXPECT_EQ(s.sent(), "l1\rl2\r");
    EXPECT_TRUE(s.shows("ok$")) << "the host's answers are shown while it waits";
    EXPECT_FALSE(s.shows("Should a CTRL-Z")) << "a text upload asks no question";
  }
}

TEST(Upload, TheTurnaroundIsSeenInTheMiddleOfTheHostsText) {
  for (const std::string answer : {"$ ", "ok $ more text"}) {
    SCOPED_TRACE(answer);
    Uploads s;
    s.sys.settings().record().turnaround_char = '$';
    s.write_file("up.txt", "l1\nl2\n");
    s.sim.machine.at(kSecond, [&] { s.host("\r\n" + answer); });
    s.sim.machine.at(2 * kSecond, [&] { s.host("\r\n" + answer); });
    const uint64_t start = s.now();
    s.upload("up.txt=t", "");
    EXPECT_EQ(s.sent(), "l1\rl2\r");
    // The answers come at one and two seconds, so an upload that notices both is through shortly
    // after the second. The limit of three leaves no room for a missed one.
    EXPECT_LT(s.now() - start, 3 * kSecond) << "each line went on at the host's answer";
  }
}

TEST(Upload, NoTurnaroundWaitWithoutTheCharacterOrOutsideATextUpload) {
  // Each pair lacks one of the two conditions: first a text upload with the character set to 0,
  // then a plain upload with $ set. The host never sends anything, so a wait for the turnaround
  // would show in the elapsed time.
  for (const auto& [turnaround, name] : {std::pair<uint8_t, std::string>{0, "up.txt=t"}, {'$', "up.txt"}}) {
    SCOPED_TRACE(name + (turnaround ? " with $" : " with 0"));
    Uploads s;
    s.sys.settings().record().turnaround_char = turnaround;
    s.write_file("up.txt", "l1\r\nl2\r\n");
    const uint64_t start = s.now();
    s.upload(name, turnaround ? "n\r" : "");
    EXPECT_EQ(s.sent(), "l1\rl2\r");
    // A plain upload waits five seconds before its question, nothing more.
    EXPECT_LT(s.now() - start, (turnaround ? 6 : 1) * kSecond);
  }
}

TEST(Upload, TheScreenAndTheClockKeepGoingWhileAnUploadSends) {
  Uploads s;
  s.sys.settings().record().show_clock = 1;
  const std::string text = payload(60 * 1024);
  s.write_file("up.txt", text);
  std::set<std::string> clocks;
  bool echoed = false;
  // Sending never sleeps: the clock moves on while the program only pumps.
  s.sim.machine.on_tick = [&] {
    // Each tick moves the clock 20 ms, so fifty ticks make one second on the status row.
    s.sim.clock.advance_us(20'000);
    const std::size_t sent = s.sim.serial.ports[0].sent.size();
    // Clock readings count only while bytes are still to go; otherwise the five-second wait before
    // the question could supply the three different times by itself.
    if (sent < text.size()) clocks.insert(s.row_text(kStatusRow).substr(50, 8));
    if (!echoed && sent >= 1000) {
      echoed = true;
      s.host("\r\nthe host's echo");
    }
  };
  s.upload("up.txt");
  EXPECT_EQ(s.sent(), text);
  EXPECT_GE(clocks.size(), 3u) << "the status clock ran";
  EXPECT_TRUE(s.shows("the host's echo"));
}

TEST(Upload, ATerminationSignalEndsAnUploadInOrder) {
  SimSystem s;
  // The 61440 bytes are far more than the 1000 after which termination is raised, so the signal
  // lands in the middle of the file.
  const std::string text = payload(60 * 1024);
  { std::ofstream(s.sim.path("up.txt"), std::ios::binary) << text; }
  s.sim.keyboard.type("x");
  // The upload is started from a scheduled event because run() holds control until the program
  // ends.
  s.sim.machine.at(10 * kSecond, [&] {
    s.sim.keyboard.press_extended(PcKey::kCtrlF4);
    s.sim.keyboard.type("up.txt\r");
  });
  s.sim.machine.on_tick = [&] {
    if (s.sim.serial.ports[0].sent.size() >= 1000) s.sim.machine.terminate = true;
  };
  EXPECT_EQ(s.sys.run(), 0);
  EXPECT_LT(s.sent().size(), text.size());
  EXPECT_EQ(s.row(1), "ZARIN Terminated...");
}

// 01h takes the byte after it as the new turnaround character, here >, and 02h pauses; none of
// these three bytes is sent, which leaves abc. The capital T selects a text upload just as t does.
TEST(Upload, InFileCommandsOnlyInATextUpload) {
  Uploads s;
  s.write_file("up.txt", "a\x01>b\x02" "c");
  const uint64_t start = s.now();
  s.upload("up.txt=T", "");
  EXPECT_EQ(s.sent(), "abc");
  EXPECT_EQ(s.sys.settings().record().turnaround_char, '>');
  EXPECT_GE(s.now() - start, kSecond) << "02h pauses a second";
  EXPECT_LT(s.now() - start, 2 * kSecond);
}

TEST(Upload, CtrlYCtrlF4CtrlCAndTheHostsSubCancel) {
  const struct {
    const char* name;
    std::string typed_ahead;  // behind the name
    std::string received;     // waiting when the upload starts
  } cases[] = {
      {"Ctrl-Y", "\x19", ""},
      {"Ctrl-F4", std::string("\0\x61", 2), ""},
      {"Ctrl-C", "\x03", ""},
      {"the host's SUB", "", "\x1a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Uploads s;
    s.write_file("up.txt", "abcdef");
    s.host(c.received);
    s.type_later("n\r");
    const uint64_t start = s.now();
    // The cancel key must stand right behind the name's Enter; upload() would add another Enter
    // after it. One byte still goes out before the cancel takes effect, hence the lone a.
    s.command(PcKey::kCtrlF4, "up.txt\r" + c.typed_ahead);
    EXPECT_EQ(s.sent(), "a");
    EXPECT_TRUE(s.shows("Transmission Canceled"));
    EXPECT_TRUE(s.shows("Should a CTRL-Z be transmitted?")) << "the question follows a cancel too";
    EXPECT_GE(s.now() - start, 10 * kSecond) << "five seconds after the cancel, five before the question";
  }
}

TEST(Upload, OtherKeysAreThrownAway) {
  Uploads s;
  s.write_file("up.txt", "abcdef");
  // Typed later than the keys below, so that it is not thrown away with them and still answers the
  // question.
  s.type_later("n\r");
  s.sim.keyboard.press_extended(PcKey::kCtrlF4);
  s.sim.keyboard.type("up.txt\rxyz");
  s.sim.keyboard.press_extended(PcKey::kF1);
  s.sys.keys.poll_keyboard();
  EXPECT_EQ(s.sent(), "abcdef");
  EXPECT_FALSE(s.shows("Transmission Canceled"));
}

TEST(Upload, TheHostsXoffHoldsTheUpload) {
  Uploads s;
  s.sys.settings().record().auto_xon_xoff = 1;
  s.write_file("up.txt", "abcdef");
  // The XOFF is still unread when the upload starts, so the first byte gets out before the hold is
  // noticed.
  s.host("\x13");
  s.sim.machine.at(2 * kSecond, [&] {
    EXPECT_EQ(s.sent(), "a") << "nothing sent while the host holds it";
    EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 0) << "no byte refused";
    s.host("\x11");
  });
  // Four seconds falls after the release at two and before the question, which comes five seconds
  // after the last byte.
  s.sim.machine.at(4 * kSecond, [&] { s.sim.keyboard.type("n\r"); });
  s.command(PcKey::kCtrlF4, "up.txt\r");
  EXPECT_EQ(s.sent(), "abcdef");
  EXPECT_FALSE(s.shows("Transmission Canceled"));
}

TEST(Upload, AnXoffInForceBeforeTheUploadHoldsItsFirstByte) {
  Uploads s;
  s.sys.settings().record().auto_xon_xoff = 1;
  s.write_file("up.txt", "abcdef");
  s.host("\x13");
  // Draining makes the system take in the XOFF before the upload begins. This is why not even the
  // first byte goes, unlike an XOFF that is still waiting to be read.
  s.drain();
  ASSERT_EQ(s.sys.serial.host_xoff(), 1);
  s.sim.machine.at(2 * kSecond, [&] {
    EXPECT_EQ(s.sent(), "") << "nothing sent while the host holds it";
    s.host("\x11");
  });
  s.sim.machine.at(4 * kSecond, [&] { s.sim.keyboard.type("n\r"); });
  s.command(PcKey::kCtrlF4, "up.txt\r");
  EXPECT_EQ(s.sent(), "abcdef");
  EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 0) << "no byte refused";
  EXPECT_FALSE(s.shows("Transmission Canceled"));
}

TEST(Upload, TheClosingCtrlZWaitsOutAHoldThatCameAfterTheFile) {
  Uploads s;
  s.sys.settings().record().auto_xon_xoff = 1;
  s.write_file("up.txt", "abc");
  // The file goes at once; the host holds the line while the question waits.
  s.sim.machine.at(kSecond / 100, [&] { s.host("\x13"); });
  // By nine seconds the five-second wait is over and the question has been put, so only the hold
  // keeps the Ctrl-Z back.
  s.sim.machine.at(9 * kSecond, [&] {
    EXPECT_EQ(s.sent(), "abc") << "held";
    s.host("\x11");
  });
  s.upload("up.txt", "y\r");
  EXPECT_EQ(s.sent(), "abc\x1a");
  EXPECT_EQ(s.sim.speaker.count(kBeepDivisor), 0) << "no byte refused";
}

TEST(Upload, ACancelDropsTheHostsHold) {
  Uploads s;
  s.sys.settings().record().auto_xon_xoff = 1;
  s.write_file("up.txt", "abcdef");
  s.host("\x13");
  s.sim.machine.at(2 * kSecond, [&] { s.sim.keyboard.type("\x19"); });
  // The cancel at two seconds is followed by two waits of five, so the question comes at about
  // twelve and finds this answer already typed.
  s.sim.machine.at(10 * kSecond, [&] { s.sim.keyboard.type("y\r"); });
  s.command(PcKey::kCtrlF4, "up.txt\r");
  // No XON ever arrives: the Ctrl-Z can go out only because the cancel cleared the hold.
  EXPECT_EQ(s.sent(), "a\x1a");
  EXPECT_EQ(s.sys.serial.host_xoff(), 0);
  EXPECT_EQ(s.row_text(kStatusRow)[41], ' ') << "no XOFF mark";
}

TEST(Upload, LabelsShowWhereTheCommandIs) {
  Uploads s;
  s.write_file("up.txt", "ab");
  std::string at_prompt, while_sending;
  s.sim.machine.at(kSecond / 2, [&] {
    at_prompt = s.label();
    s.sim.keyboard.type("up.txt\r");
  });
  // The two bytes went out soon after the name was typed at half a second, so this label is read
  // in the wait before the question.
  s.sim.machine.at(2 * kSecond, [&] {
    while_sending = s.label();
    s.sim.keyboard.type("n\r");
  });
  // Only the key is pressed, so that the prompt stands open until the first event reads its label
  // and types the name.
  s.key(PcKey::kCtrlF4);
  EXPECT_EQ(at_prompt, "LOCAL    V8.1") << "LOCAL and two blanks over the label";
  EXPECT_EQ(while_sending, "ON LINE  V8.1");
  EXPECT_EQ(s.label(), "ON LINE  V8.1");
}

TEST(Upload, AHomeRelativeNameIsReadFromTheHomeDirectory) {
  Uploads s;
  std::filesystem::create_directory(s.sim.path("home"));
  s.write_file("home/up.txt", "from home");
  s.sim.machine.env = {"HOME=" + s.sim.path("home")};
  s.upload("~/up.txt");
  EXPECT_EQ(s.sent(), "from home");
}

TEST(Upload, TheLineIsPausedAroundEveryReadOnAPcJr) {
  Uploads s;
  s.sys.frame.machine_model = kModelPcJr;
  s.sys.settings().record().auto_xon_xoff = 1;
  s.write_file("up.txt", payload(130));
  s.upload("up.txt=t", "");
  // There are three reads, each between XOFF and XON: one for 128 bytes, one for the remaining 2
  // and one that finds the end of the file.
  EXPECT_EQ(s.sent(), "\x13\x11" + payload(128) + "\x13\x11" + payload(130).substr(128) + "\x13\x11");
}

TEST(Upload, AnUploadCapturedKeepsTheHostsEcho) {
  Uploads s;
  s.write_file("up.txt", "ab\r\n");
  s.command(PcKey::kCtrlF3, "cap.txt\r");
  s.host("\n");
  s.drain();
  s.sim.machine.at(kSecond / 2, [&] { s.host("echo"); });
  // The o is the last letter of the host's echo, so the upload waits at its line end until the
  // whole word has arrived.
  s.sys.settings().record().turnaround_char = 'o';
  s.upload("up.txt=t", "");
  // The second Ctrl-F3 closes the capture, and only then is its file compared. It holds the echo
  // but not the ab that was sent.
  s.key(PcKey::kCtrlF3);
  EXPECT_EQ(s.file("cap.txt"), records("echo"));
}

}  // namespace
}  // namespace zarin::test
