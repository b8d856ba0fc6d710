// ZMODEM the way a user runs it: the real program in tmux on a shell (an exec: line), lrzsz's
// sz or rz typed into that shell, then (unless the host's header already started it) Ctrl-F3
// with "=z" or Ctrl-F4 with the name and "=z". The file arrives whole, at its exact size, and
// the far end ends with success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "transfer_tmux.h"

namespace zarin::test {
namespace {

std::string random_file(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

enum class Way { kFromSz, kToRz };

class ZmodemInTmux : public TransferInTmux, public testing::WithParamInterface<Way> {
 protected:
  void SetUp() override {
    TransferInTmux::SetUp();
    if (IsSkipped()) return;
    if (run_output("command -v sz && command -v rz").empty()) GTEST_SKIP() << "lrzsz is not installed";
  }
  std::string shell() { return command("env PS1='shell$ ' HISTFILE=/dev/null bash --norc --noprofile -i"); }
  void type(TmuxSession& p, const std::string& line) { p.keys(shell_quote(line) + " Enter"); }
};

TEST_P(ZmodemInTmux, TheFileArrivesWholeAndTheFarEndEndsWithSuccess) {
  const bool from_sz = GetParam() == Way::kFromSz;
  const std::string data = random_file(300'000, 9);
  std::filesystem::create_directories(dir_ / "far");
  std::ofstream(dir_ / (from_sz ? "far/sends.bin" : "sends.bin"), std::ios::binary) << data;
  const std::filesystem::path got = dir_ / (from_sz ? "sends.bin" : "far/sends.bin");
  TmuxSession p(shell());
  start(p, "shell$");
  type(p, from_sz ? "sz far/sends.bin; echo $? >far.status" : "cd far && rz; echo $? >../far.status; cd ..");
  const std::string prompt = from_sz ? "Enter Name of the PC File to Receive" : "Enter Name of the PC File to Transmit";
  // Where the emulator finds the host's header the transfer, or the prompt, starts by itself.
  const bool started = TmuxSession::wait_until(
      [&] { return from_sz ? std::filesystem::exists(got) : p.shows(prompt); }, 2);
  if (!started || !from_sz) {
    if (!started) p.keys(from_sz ? "C-F3" : "C-F4");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows(prompt); })) << p.screen_text();
    type(p, from_sz ? "=z" : "sends.bin=z");
  }
  ASSERT_TRUE(TmuxSession::wait_until([&] { return !read_file(dir_ / "far.status").empty(); }, 60))
      << "the far end goes on:\n" << p.screen_text();
  EXPECT_EQ(read_file(dir_ / "far.status"), "0\n");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return read_file(got).size() == data.size(); }, 10));
  EXPECT_TRUE(read_file(got) == data);
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, ZmodemInTmux, testing::Values(Way::kFromSz, Way::kToRz),
                         [](const testing::TestParamInfo<Way>& info) {
                           return std::string(info.param == Way::kFromSz ? "SzTypedAtTheHost" : "RzTypedAtTheHost");
                         });

}  // namespace
}  // namespace zarin::test
