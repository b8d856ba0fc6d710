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
  DosResult<int> h = files.open("Data.TXT", OpenMode::kRead);
  ASSERT_TRUE(h.ok());
  uint8_t buf[32];
  EXPECT_EQ(files.read(h.value, buf, sizeof buf).value, 12u);
  EXPECT_EQ(files.close(h.value), DosError::kNone);

  h = files.create("Data.TXT");
  ASSERT_TRUE(h.ok());
  EXPECT_EQ(files.write(h.value, reinterpret_cast<const uint8_t*>("new"), 3).value, 3u);
  files.close(h.value);
  EXPECT_EQ(fs::file_size(path("Data.TXT")), 3u) << "the existing name, truncated";
  EXPECT_EQ(files.open("missing", OpenMode::kRead).error, DosError::kFileNotFound);
}

TEST_F(PosixFiles, OnlyTheNameSpelledExactlyExists) {
  std::ofstream(path("h1.txt")) << "old contents";
  PosixFileSystem files(dir_, false);
  EXPECT_EQ(files.open("H1.TXT", OpenMode::kRead).error, DosError::kFileNotFound);
  EXPECT_EQ(files.name_kind("H1.TXT"), NameKind::kNone);
  const DosResult<int> h = files.create("H1.TXT");
  ASSERT_TRUE(h.ok());
  files.close(h.value);
  EXPECT_EQ(fs::file_size(path("H1.TXT")), 0u);
  EXPECT_EQ(fs::file_size(path("h1.txt")), 12u) << "the other spelling is another file";
}

// A link to a file stands for the file; one that leads nowhere is no name to make a file at.
TEST_F(PosixFiles, NamesAreKnownForWhatTheyAreAndCreateNeverMakesAFileAtALinksEnd) {
  std::ofstream(path("file")) << "old contents";
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_directory(path("dir"));
  fs::create_symlink("file", path("to file"));
  fs::create_symlink("nowhere", path("dangling"));
  fs::create_symlink("fifo", path("to fifo"));
  PosixFileSystem files(dir_, false);
  const struct {
    const char* name;
    NameKind kind;
  } cases[] = {
      {"missing", NameKind::kNone},    {"file", NameKind::kFile},       {"to file", NameKind::kLinkToFile},
      {"fifo", NameKind::kOther},      {"dir", NameKind::kOther},       {"dangling", NameKind::kOther},
      {"to fifo", NameKind::kOther},   {"/dev/null", NameKind::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(files.name_kind(c.name), c.kind) << c.name;

  EXPECT_EQ(files.create("dangling").error, DosError::kAccessDenied);
  EXPECT_FALSE(fs::exists(path("nowhere"))) << "nothing made where the link leads";
  const DosResult<int> h = files.create("to file");
  ASSERT_TRUE(h.ok());
  files.close(h.value);
  EXPECT_EQ(fs::file_size(path("file")), 0u) << "the file the link leads to, emptied";
  EXPECT_TRUE(fs::is_symlink(path("to file")));
  EXPECT_EQ(files.true_name("to file"), path("file"));
  EXPECT_EQ(files.true_name("dangling"), path("nowhere"));
  EXPECT_EQ(files.true_name("file"), path("file"));
}

// The file made to take another's place: a fresh name each time, never through a link, with
// the mode and owner of the file it is to replace, and refused for a file with other names.
TEST_F(PosixFiles, AFileBesideTakesTheModeAndOwnerOfTheOneItIsToReplace) {
  std::ofstream(path("secret")) << "x";
  ASSERT_EQ(chmod(path("secret").c_str(), 0600), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path("secret").c_str(), 65534, 65534), 0);
  }
  std::ofstream(path("linked")) << "x";
  fs::create_hard_link(path("linked"), path("other name"));
  PosixFileSystem files(dir_, false);

  const DosResult<NewFile> a = files.create_beside("secret");
  const DosResult<NewFile> b = files.create_beside("secret");
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  EXPECT_NE(a.value.path, b.value.path);
  EXPECT_EQ(fs::path(a.value.path).parent_path(), fs::path(dir_));
  struct stat st;
  ASSERT_EQ(fstat(a.value.handle, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
  }
  files.close(a.value.handle);
  files.close(b.value.handle);

  EXPECT_FALSE(files.create_beside("linked").ok()) << "its other name would keep the old content";
  const DosResult<NewFile> fresh = files.create_beside("new file");
  ASSERT_TRUE(fresh.ok());
  files.close(fresh.value.handle);
}

}  // namespace
}  // namespace zarin
