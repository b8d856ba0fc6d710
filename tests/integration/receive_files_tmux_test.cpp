// The file a receive writes, on the real program in tmux: only a regular file is received into
// (a FIFO or a link that leads nowhere is refused, a link to a file is written through), a
// typed name is the file system's spelling and may be as long as Linux allows, and a file that
// may grow no more (a file-size limit) ends with the last whole record or block.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <random>
#include <string>

#include "transfer_tmux.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReceiveHint = "(Press ENTER to cancel download and return to emulator)";
constexpr const char* kBadName = "Filename is not in correct format";
constexpr const char* kOverwrite = "File already exists. Do you want to overwrite it? (y or n)  :";
constexpr std::size_t kRecord = 128;

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ReceiveFilesInTmux : public TransferInTmux {
 protected:
  // The cursor at the start of the line below the prompt's last one.
  static bool prompting(TmuxSession& p) {
    const std::string at = p.cursor();
    const int row = std::atoi(at.substr(at.find(',') + 1).c_str());
    return at.rfind("0,", 0) == 0 && row > 0 && p.screen()[row - 1].rfind(kReceiveHint, 0) == 0;
  }
  // Ctrl-F3, then each name typed at its prompt; the prompt comes again for each refused one.
  void answer_prompts(TmuxSession& p, const std::vector<std::string>& names) {
    p.keys("C-F3");
    for (const std::string& name : names) {
      ASSERT_TRUE(TmuxSession::wait_until([&] { return prompting(p); })) << "no prompt for " << name << ":\n"
                                                                          << p.screen_text();
      p.keys(shell_quote(name) + " Enter");
    }
  }
  // Ends the capture and waits until the file is closed.
  void end_capture(TmuxSession& p) {
    p.keys("C-F3");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return !status_shows(p, "RCV"); }));
  }
};

TEST_F(ReceiveFilesInTmux, ANameThatIsNoFileIsRefusedAndALinkToAFileIsWrittenThrough) {
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  fs::create_symlink("made.txt", dir_ / "dangling");
  std::ofstream(dir_ / "real.txt") << "old contents";
  fs::create_symlink("real.txt", dir_ / "link.txt");
  RecordingHost host(dir_);
  TmuxSession p(command(host.command()));
  start(p);

  answer_prompts(p, {"pipe", "dangling", "link.txt"});
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows(kOverwrite); })) << p.screen_text();
  EXPECT_EQ(count(p.screen_text(), kBadName), 2u) << "the FIFO and the dangling link, each refused";
  EXPECT_EQ(count(p.screen_text(), "File already exists"), 1u) << "asked for the link to a file only";
  p.keys("y Enter");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status_shows(p, "RCV"); })) << p.screen_text();
  const std::string body = "captured through the link\r\n";
  ASSERT_TRUE(host.send("rest of the line\r\n" + body));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("captured through the link"); }));
  end_capture(p);

  const std::string got = read_file(dir_ / "real.txt");
  EXPECT_EQ(got.substr(0, body.size()), body);
  EXPECT_EQ(got.size(), kRecord);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt")) << "the link stays";
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe")) << "the FIFO stays";
  EXPECT_FALSE(fs::exists(dir_ / "made.txt")) << "nothing made where the dangling link leads";
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
}

TEST_F(ReceiveFilesInTmux, ATypedNameIsTheFileSystemsSpellingAndMayBe255CharactersLong) {
  std::ofstream(dir_ / "h1.txt") << "old contents";
  const std::string long_name = std::string(251, 'n') + ".txt";
  ASSERT_EQ(long_name.size(), 255u);
  RecordingHost host(dir_);
  TmuxSession p(command(host.command()));
  start(p);

  answer_prompts(p, {"H1.TXT"});
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status_shows(p, "RCV"); })) << p.screen_text();
  EXPECT_FALSE(p.shows("File already exists"));
  end_capture(p);
  EXPECT_TRUE(fs::exists(dir_ / "H1.TXT"));
  EXPECT_EQ(read_file(dir_ / "h1.txt"), "old contents") << "another file";

  answer_prompts(p, {long_name + "X"});  // the 256th character is refused
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status_shows(p, "RCV"); })) << p.screen_text();
  EXPECT_TRUE(p.shows(std::string(80, 'n'))) << "the name goes on below the row it began in";
  end_capture(p);
  EXPECT_TRUE(fs::exists(dir_ / long_name));
}

// The limit is not a whole number of records: the write that reaches it gets part of one.
constexpr std::size_t kLimit = 32 * kRecord + kRecord / 2;

TEST_F(ReceiveFilesInTmux, UnderAFileSizeLimitTheCaptureEndsWithTheLastWholeRecord) {
  RecordingHost host(dir_);
  TmuxSession p(command(host.command(), file_size_limit(static_cast<int>(kLimit))));
  start(p);
  answer_prompts(p, {"cap.txt"});
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status_shows(p, "RCV"); }));
  // Bytes that do not scroll the screen, so that the message stays.
  std::string resets;
  while (resets.size() < 2 * kLimit) resets += "\x1b[0m";
  ASSERT_TRUE(host.send("\r\n" + resets));
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Disk full. Receive terminated"); })) << p.screen_text();
  EXPECT_TRUE(TmuxSession::wait_until([&] { return !status_shows(p, "RCV"); }));
  const std::string got = read_file(dir_ / "cap.txt");
  EXPECT_EQ(got.size(), kLimit / kRecord * kRecord);
  EXPECT_TRUE(got == resets.substr(0, got.size()));
}

TEST_F(ReceiveFilesInTmux, UnderAFileSizeLimitAnXmodemFileEndsWithTheLastWholeBlock) {
  if (run_output("command -v sx").empty()) GTEST_SKIP() << "lrzsz is not installed";
  std::mt19937 gen(7);
  std::string data(3 * kLimit, '\0');
  for (char& c : data) c = static_cast<char>(gen() & 0xFF);
  std::ofstream(dir_ / "sends.bin", std::ios::binary) << data;
  TmuxSession p(command("env PS1='shell$ ' HISTFILE=/dev/null bash --norc --noprofile -i", file_size_limit(static_cast<int>(kLimit))));
  start(p, "shell$");
  p.keys(shell_quote("sx sends.bin") + " Enter");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("receive command now"); }));
  answer_prompts(p, {"got.bin=c"});
  // The file is cut back before the message is shown.
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Disk full. Receive terminated"); }, 60)) << p.screen_text();
  const std::string got = read_file(dir_ / "got.bin");
  EXPECT_EQ(got.size(), kLimit / kRecord * kRecord);
  EXPECT_TRUE(got == data.substr(0, got.size()));
}

}  // namespace
}  // namespace zarin::test
