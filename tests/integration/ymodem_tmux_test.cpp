// YMODEM the way a user runs it: the real program in tmux on a shell (an exec: line), lrzsz's
// sb or rb typed into that shell, then Ctrl-F3 with a directory and "=y", or Ctrl-F4 with
// names and a wildcard and "=y". Every file arrives at its exact size with its time, and the
// far end ends with success; a name that exists is asked about.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "transfer_tmux.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

constexpr time_t kFirstModified = 1'600'000'000;

struct Made {
  std::string name;
  std::string data;
};

// Files in `dir`, each with its content and a time of its own.
std::vector<Made> make_files(const fs::path& dir, const std::vector<std::size_t>& sizes) {
  fs::create_directories(dir);
  std::vector<Made> made;
  std::mt19937 gen(5);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    Made m{"f" + std::to_string(i) + ".bin", std::string(sizes[i], '\0')};
    for (char& c : m.data) c = static_cast<char>(gen() & 0xFF);
    const fs::path path = dir / m.name;
    std::ofstream(path, std::ios::binary) << m.data;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {kFirstModified + static_cast<time_t>(i) * 100, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    made.push_back(std::move(m));
  }
  return made;
}

time_t modified_of(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

class YmodemInTmux : public TransferInTmux {
 protected:
  void SetUp() override {
    TransferInTmux::SetUp();
    if (IsSkipped()) return;
    if (run_output("command -v sb && command -v rb").empty()) GTEST_SKIP() << "lrzsz is not installed";
  }
  void expect_arrived(TmuxSession& p, const std::vector<Made>& made) {
    ASSERT_TRUE(TmuxSession::wait_until([&] { return !read_file(dir_ / "far.status").empty(); }, 120))
        << "the far end goes on:\n" << p.screen_text();
    EXPECT_EQ(read_file(dir_ / "far.status"), "0\n") << p.screen_text();
    ASSERT_TRUE(TmuxSession::wait_until([&] { return status_shows(p, "ON LINE"); }, 30)) << p.screen_text();
    for (std::size_t i = 0; i < made.size(); ++i) {
      const fs::path got = dir_ / "in" / made[i].name;
      EXPECT_TRUE(read_file(got) == made[i].data) << made[i].name << ": " << read_file(got).size() << " bytes";
      EXPECT_EQ(modified_of(got), kFirstModified + static_cast<time_t>(i) * 100) << made[i].name;
    }
  }
};

TEST_F(YmodemInTmux, SbOfThreeFilesIntoTheDirectoryTypedAtCtrlF3) {
  const std::vector<Made> made = make_files(dir_ / "out", {1025, 0, 300'000});
  fs::create_directories(dir_ / "in");
  TmuxSession p(shell());
  start(p, "shell$");
  type(p, "cd out; sb f0.bin f1.bin f2.bin; echo $? >../far.status; cd ..");
  // sb says nothing before it starts: it waits for the receiver's "C".
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  answer(p, "C-F3", "Enter Name of the PC File to Receive", "in=y");
  expect_arrived(p, made);
}

TEST_F(YmodemInTmux, NamesWithAWildcardAtCtrlF4ToRb) {
  const std::vector<Made> made = make_files(dir_ / "out", {1, 1024, 300'000});
  fs::create_directories(dir_ / "in");
  TmuxSession p(shell());
  start(p, "shell$");
  type(p, "cd in; rb; echo $? >../far.status; cd ..");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("rb waiting to receive"); })) << p.screen_text();
  answer(p, "C-F4", "Enter Name of the PC File to Transmit", "out/f*.bin=y");
  expect_arrived(p, made);
}

// A file of that name is there: the capture's overwrite question comes up in the middle of the
// batch, "n" keeps the file as it was and the next file of the batch still arrives.
TEST_F(YmodemInTmux, AnExistingFileIsAskedAboutAndKeptOnN) {
  const std::vector<Made> made = make_files(dir_ / "out", {2000, 3000});
  fs::create_directories(dir_ / "in");
  std::ofstream(dir_ / "in" / made[0].name) << "mine";
  TmuxSession p(shell());
  start(p, "shell$");
  type(p, "cd out; sb f0.bin f1.bin; echo $? >../far.status; cd ..");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  answer(p, "C-F3", "Enter Name of the PC File to Receive", "in=y");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Do you want to overwrite it?"); })) << p.screen_text();
  type(p, "n");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return !read_file(dir_ / "far.status").empty(); }, 120))
      << p.screen_text();
  ASSERT_TRUE(TmuxSession::wait_until([&] { return status_shows(p, "ON LINE"); }, 30)) << p.screen_text();
  EXPECT_EQ(read_file(dir_ / "in" / made[0].name), "mine");
  EXPECT_TRUE(read_file(dir_ / "in" / made[1].name) == made[1].data) << p.screen_text();
}

}  // namespace
}  // namespace zarin::test
