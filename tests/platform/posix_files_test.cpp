// The DOS file services on the host's file system: only regular files are files, and opening
// a name that is something else (a FIFO, a device, a directory) is refused at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/posix_files.h"

namespace zarin {
namespace {

namespace fs = std::filesystem;

constexpr int kPatienceSteps = 300;  // 3 s
constexpr useconds_t kStepUs = 10000;

class PosixFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "zarin-files-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(PosixFiles, NamesThatAreNotRegularFilesAreRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(path("read fifo").c_str(), 0600), 0);
  fs::create_directory(path("dir"));
  // A FIFO with a reader: opening it for writing would succeed without the check.
  const int reader = ::open(path("read fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  PosixFileSystem files(dir_, false);
  const struct {
    const char* name;
    std::function<DosResult<int>()> open;
  } cases[] = {
      {"FIFO for reading", [&] { return files.open("fifo", OpenMode::kRead); }},
      {"FIFO for writing", [&] { return files.open("fifo", OpenMode::kWrite); }},
      {"FIFO with a reader, for writing", [&] { return files.open("read fifo", OpenMode::kWrite); }},
      {"FIFO created over", [&] { return files.create("fifo"); }},
      {"FIFO with a reader, created over", [&] { return files.create("read fifo"); }},
      {"device", [&] { return files.open("/dev/null", OpenMode::kReadWrite); }},
      {"device created over", [&] { return files.create("/dev/null"); }},
      {"directory", [&] { return files.open("dir", OpenMode::kRead); }},
  };
  for (const auto& c : cases) {
    // In a child of its own, so that an open that waits is seen as such and not the test's.
    const pid_t pid = fork();
    if (pid == 0) _exit(static_cast<int>(c.open().error));
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < kPatienceSteps && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i) usleep(kStepUs);
    if (done == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      ADD_FAILURE() << c.name << ": the open waits";
      continue;
    }
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(DosError::kAccessDenied)) << c.name;
  }
  close(reader);
  EXPECT_TRUE(fs::is_fifo(path("fifo"))) << "left as it was";
}

TEST_F(PosixFiles, RegularFilesOpenAndCreateTruncates) {
  std::ofstream(path("Data.TXT")) << "old contents";
  PosixFileSystem files(dir_, false);
  DosResult<int> h = files.open("data.txt", OpenMode::kRead);
  ASSERT_TRUE(h.ok());
  uint8_t buf[32];
  EXPECT_EQ(files.read(h.value, buf, sizeof buf).value, 12u);
  EXPECT_EQ(files.close(h.value), DosError::kNone);

  h = files.create("data.txt");
  ASSERT_TRUE(h.ok());
  EXPECT_EQ(files.write(h.value, reinterpret_cast<const uint8_t*>("new"), 3).value, 3u);
  files.close(h.value);
  EXPECT_EQ(fs::file_size(path("Data.TXT")), 3u) << "the existing name, truncated";
  EXPECT_EQ(files.open("missing", OpenMode::kRead).error, DosError::kFileNotFound);
}

}  // namespace
}  // namespace zarin
