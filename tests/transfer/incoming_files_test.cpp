// Where a batch receive puts what the far end names: a table of hostile and ordinary names,
// each offered to IncomingFiles on real files in the sim directory (with "recv" as the chosen
// directory and "outside" beside it), and the end of a received file: cut to its size, its
// time set, never made up to a size it did not reach.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "started_system.h"
#include "transfer/incoming_files.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so comparing the result with expected
// text also fails when the file is missing.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Joins the rows of the emulation area from 0 to kLastEmulationRow, one per line, so that a test
// can search the screen for a question without knowing its row.
std::string screen(const StartedSystem& s) {
  std::string text;
  for (int r = 0; r <= kLastEmulationRow; ++r) text += s.row(r) + "\n";
  return text;
}

// What stands in the directories before the offer.
enum class Before { kNothing, kFile, kFifo, kLinkToOutsideFile, kLinkToOutsideDirectory, kLinkToNowhere, kDirectory };

struct Case {
  // Also the source of the test's name through case_name(), so two rows must differ in more than
  // punctuation.
  const char* what;
  std::string offered;
  Before before;          // made under the name the offer comes to ("taken")
  const char* typed;      // the answer to the overwrite question, or nullptr: none may be asked
  bool resume;
  bool written;           // kWrite, with the file made in the chosen directory
  std::string name;       // the name in the directory
  std::string reason;     // kSkip: the reason holds this
};

// Put both into the file in the way and into the victim outside. Its 14 characters are the offset
// a resumed receive has to start from.
constexpr const char* kOld = "what was there";

// name counts only in rows with written set, reason only in the others. The literals with \x9b are
// split before "2J" because a hex escape takes in every hex digit that follows, and the 2 would
// become part of it.
const Case kCases[] = {
    {"a plain name", "report.txt", Before::kNothing, nullptr, false, true, "report.txt", ""},
    {"a name in UTF-8", "caf\xc3\xa9.txt", Before::kNothing, nullptr, false, true, "caf\xc3\xa9.txt", ""},
    {"a way up", "../x", Before::kNothing, nullptr, false, true, "x", ""},
    {"an absolute path", "/etc/passwd", Before::kNothing, nullptr, false, true, "passwd", ""},
    {"a DOS path", "C:\\DOS\\..\\autoexec.bat", Before::kNothing, nullptr, false, true, "autoexec.bat", ""},
    {"a path to the outside", "../outside/victim", Before::kNothing, nullptr, false, true, "victim", ""},
    {"an escape", "a\x1b[2Jb", Before::kNothing, nullptr, false, false, "", "control character"},
    {"a DEL", "a\x7f", Before::kNothing, nullptr, false, false, "", "control character"},
    {"a C1 control in UTF-8", "a\xc2\x9b" "2J", Before::kNothing, nullptr, false, false, "", "control character"},
    {"a C1 control byte", "a\x9b" "2J", Before::kNothing, nullptr, false, false, "", "control character"},
    {"a line feed", "a\nb", Before::kNothing, nullptr, false, false, "", "control character"},
    {"dot dot", "..", Before::kNothing, nullptr, false, false, "", "no file name"},
    {"dot", ".", Before::kNothing, nullptr, false, false, "", "no file name"},
    {"nothing", "", Before::kNothing, nullptr, false, false, "", "no file name"},
    {"a path to a directory", "sub/", Before::kNothing, nullptr, false, false, "", "no file name"},
    {"a path ending in dot dot", "a/..", Before::kNothing, nullptr, false, false, "", "no file name"},
    {"a file that exists, replaced", "taken", Before::kFile, "y\r", false, true, "taken", ""},
    {"a file that exists, kept", "taken", Before::kFile, "n\r", false, false, "", "exists"},
    {"a file that exists, resumed", "taken", Before::kFile, nullptr, true, true, "taken", ""},
    {"a FIFO", "taken", Before::kFifo, nullptr, false, false, "", "no regular file"},
    {"a FIFO, resumed", "taken", Before::kFifo, nullptr, true, false, "", "no regular file"},
    {"a link to a file outside", "taken", Before::kLinkToOutsideFile, nullptr, false, false, "", "link"},
    {"a link to a file outside, resumed", "taken", Before::kLinkToOutsideFile, nullptr, true, false, "", "link"},
    {"a link to a directory outside", "taken", Before::kLinkToOutsideDirectory, nullptr, false, false, "", "no regular file"},
    {"a link to nowhere", "taken", Before::kLinkToNowhere, nullptr, false, false, "", "no regular file"},
    {"a directory", "taken", Before::kDirectory, nullptr, false, false, "", "no regular file"},
};

class IncomingNames : public testing::TestWithParam<Case> {};

// Each row gets a fresh system and directories, makes what stands in the way, offers the name
// once, and then checks the verdict, the file and the surroundings. The checks on the outside run
// for written and refused names alike.
TEST_P(IncomingNames, AreReducedRefusedOrAskedAboutAndNothingOutsideIsTouched) {
  const Case& c = GetParam();
  StartedSystem s;
  const std::string recv = s.sim.path("recv");
  const std::string outside = s.sim.path("outside");
  fs::create_directory(recv);
  fs::create_directory(outside);
  std::ofstream(outside + "/victim") << kOld;
  const std::string taken = recv + "/taken";
  switch (c.before) {
    case Before::kNothing: break;
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the text
    // is in the file before the offer is made.
    case Before::kFile: std::ofstream(taken) << kOld; break;
    case Before::kFifo: ASSERT_EQ(mkfifo(taken.c_str(), 0644), 0); break;
    case Before::kLinkToOutsideFile: fs::create_symlink(outside + "/victim", taken); break;
    case Before::kLinkToOutsideDirectory: fs::create_symlink(outside, taken); break;
    // The target does not exist. Creating a file through the link would make outside/made, which
    // is looked for at the end.
    case Before::kLinkToNowhere: fs::create_symlink(outside + "/made", taken); break;
    case Before::kDirectory: fs::create_directory(taken); break;
  }
  // The answer has to be queued before accept(), which asks and returns its verdict within the one
  // call.
  if (c.typed != nullptr) s.sim.keyboard.type(c.typed);
  IncomingFiles& incoming = s.sys.incoming;
  ASSERT_TRUE(incoming.choose_directory("recv"));
  // The size of 100 is not reached by the 5 bytes written below; finish() is not called here, so
  // the verdict and the contents are what count.
  const IncomingOffer offer{c.offered, 100, 1'400'000'000, c.resume};
  Incoming in = incoming.accept(offer);

  // Keys left over mean nobody read the answer. Where none was typed this cannot show a question,
  // so the screen is searched for one instead.
  EXPECT_TRUE(s.sim.keyboard.keys.empty()) << "the question was not asked";
  if (c.typed == nullptr) {
    EXPECT_EQ(screen(s).find("overwrite"), std::string::npos);
  }
  EXPECT_EQ(in.verdict == Incoming::Verdict::kWrite, c.written) << in.reason;
  if (c.written) {
    // Asserted, not expected: the write below needs an open file.
    ASSERT_TRUE(in.file.is_open());
    EXPECT_EQ(in.name, c.name);
    EXPECT_EQ(in.offset, c.resume ? std::string(kOld).size() : 0u);
    ASSERT_TRUE(in.file.write(reinterpret_cast<const uint8_t*>("12345"), 5).ok());
    in.file.close();
    // The test does not seek, so accept() must leave the file positioned at the offset: resumed,
    // it reads "what was there12345". A replaced file must also have been emptied, or the old tail
    // would remain as "12345was there".
    EXPECT_EQ(contents(recv + "/" + c.name), c.resume ? std::string(kOld) + "12345" : "12345");
  } else {
    EXPECT_FALSE(in.file.is_open());
    EXPECT_NE(in.reason.find(c.reason), std::string::npos) << in.reason;
    // The reason shows no control character of the name.
    for (const char ch : in.reason) EXPECT_GE(static_cast<uint8_t>(ch), 0x20) << in.reason;
  }
  EXPECT_EQ(contents(outside + "/victim"), kOld);
  EXPECT_FALSE(fs::exists(outside + "/made"));
  // Where "../x" would land if it were followed from recv.
  EXPECT_FALSE(fs::exists(s.sim.path("x")));
  // After the answer n the old file must be whole: asking must not already have truncated it.
  if (c.before == Before::kFile && !c.written) {
    EXPECT_EQ(contents(taken), kOld);
  }
}

// googletest takes only letters, digits and underscores in a parameter's name, and wants each name
// once. Spaces become underscores and other characters are dropped: "a file that exists, kept"
// gives a_file_that_exists_kept.
std::string case_name(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.what; *p != 0; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    else if (*p == ' ') name += '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, IncomingNames, testing::ValuesIn(kCases), case_name);

// An existing regular file and a missing name are both turned down.
TEST(IncomingFiles, ANameThatIsNoDirectoryIsNotChosen) {
  StartedSystem s;
  std::ofstream(s.sim.path("plain")) << "x";
  EXPECT_FALSE(s.sys.incoming.choose_directory("plain"));
  EXPECT_FALSE(s.sys.incoming.choose_directory("missing"));
  EXPECT_TRUE(s.sys.incoming.choose_directory(""));
}

// finish(): the 1Ah filling cut off, the time set; a file that came short is left as it came.
TEST(IncomingFiles, AFinishedFileHasItsSizeAndTimeAndAShortOneIsNotMadeUp) {
  StartedSystem s;
  IncomingFiles& incoming = s.sys.incoming;
  ASSERT_TRUE(incoming.choose_directory(""));
  // 5 bytes of text and 123 of filling make 128, as a last block would bring them.
  const std::string padded = "hello" + std::string(123, '\x1a');
  // The same 128 bytes arrive each time and only the announced size differs: 5 is cut back, 128
  // fits exactly, and 200 is 72 short, so finish() reports false and the length stays 128.
  struct {
    uint64_t size;
    bool finished;
    std::size_t length;
  } const kEnds[] = {{5, true, 5}, {128, true, 128}, {200, false, 128}};
  for (const auto& e : kEnds) {
    // Each size gets a name of its own (f5, f128, f200), so no round finds the file of an earlier
    // one and has to ask about overwriting it.
    const IncomingOffer offer{"f" + std::to_string(e.size), e.size, 1'234'567'890, false};
    Incoming in = incoming.accept(offer);
    ASSERT_EQ(in.verdict, Incoming::Verdict::kWrite) << in.reason;
    in.file.write(reinterpret_cast<const uint8_t*>(padded.data()), static_cast<uint32_t>(padded.size()));
    EXPECT_EQ(incoming.finish(in, offer), e.finished) << e.size;
    // finish() closes the file whether or not it was complete.
    EXPECT_FALSE(in.file.is_open());
    struct stat st {};
    ASSERT_EQ(stat(s.sim.path(offer.name).c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::size_t>(st.st_size), e.length) << e.size;
    // The time is checked only for complete files; for a short one the test leaves it open.
    if (e.finished) {
      EXPECT_EQ(st.st_mtime, 1'234'567'890) << e.size;
    }
  }
}

}  // namespace
}  // namespace zarin::test
