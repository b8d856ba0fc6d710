// The real program with a |command printer that stalls: a host prints in printer controller
// mode while the command reads nothing for three seconds. Every character waits for the
// printer up to the time-out on its own, so only the few that timed out meanwhile are lost.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPrinted = 300000;  // several pipes full
constexpr std::size_t kAtMostLost = 5;    // one per second of the stall, and some slack

TEST(PrinterInTmux, AStallingCommandLosesOnlyTheCharactersThatTimedOut) {
  const std::string binary = real_program();
  if (binary.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
  const fs::path dir = fresh_test_directory("printer-it", "stall");
  const fs::path printed = dir / "printed";
  std::ofstream(dir / "host.sh") << "printf '\\033[5i'\n"
                                    "head -c " << kPrinted << " /dev/zero | tr '\\0' x\n"
                                    "printf '\\033[4iall sent\\r\\n'\n"
                                    "exec cat >/dev/null\n";
  // The command takes the first character, then stalls from that moment.
  const std::string printer =
      "|dd bs=1 count=1 of=/dev/null 2>/dev/null; sleep 3; exec cat > " + shell_quote(printed.string());
  auto session = std::make_unique<TmuxSession>(
      "ZARIN=" + dir.string() + " " + binary + " --com1 " + shell_quote("exec:sh " + (dir / "host.sh").string()) +
          " --lpt1 " + shell_quote(printer),
      "zarin-printer");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return session->shows("Press any key"); })) << "no banner";
  session->keys("Space");
  EXPECT_TRUE(TmuxSession::wait_until([&] { return session->shows("all sent"); }, 30));

  // The command writes what the pipe still holds once it reads again.
  std::uintmax_t size = 0;
  TmuxSession::wait_until([&] {
    std::error_code ec;
    const std::uintmax_t now = fs::file_size(printed, ec);
    const bool settled = now == size && now > 0;
    size = now;
    return settled || now >= kPrinted - 1;
  }, 20);
  EXPECT_LE(size, kPrinted - 1);
  EXPECT_GE(size, kPrinted - 1 - kAtMostLost) << kPrinted - 1 - size << " characters lost";
  const std::string got = read_file(printed);
  EXPECT_EQ(got.find_first_not_of('x'), std::string::npos) << "nothing but the host's characters";
  session->keys("C-F8");
  session.reset();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zarin::test
