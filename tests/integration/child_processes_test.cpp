// What the programs this program starts inherit: a |command printer and an exec: host of the
// real program, and the command processor started by the platform from a process that holds
// a stray descriptor and ignores and blocks signals, each report their descriptors and signal
// masks from a child of theirs. They hold descriptors 0-2 only, and no signal is ignored or
// blocked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "platform/linux/command_processor.h"
#include "tmux_session.h"

namespace zarin::test {
namespace {

namespace fs = std::filesystem;

// Commands whose output lands in DIR/NAME.fds and DIR/NAME.status.
std::string report_commands(const fs::path& dir, const std::string& name) {
  const std::string base = shell_quote((dir / name).string());
  return "ls -l /proc/self/fd > " + base + ".fds; cat /proc/self/status > " + base + ".status";
}

// The descriptors a report lists other than 0-2 and the listing's own directory.
std::string extra_descriptors(const std::string& listing) {
  std::istringstream lines(listing);
  std::string extra;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::string target = line.substr(arrow + 4);
    const std::size_t name_at = line.rfind(' ', arrow - 1) + 1;
    const int fd = std::stoi(line.substr(name_at, arrow - name_at));
    const bool own_listing = target.rfind("/proc/", 0) == 0 && target.size() > 3 &&
                             target.compare(target.size() - 3, 3, "/fd") == 0;
    if (fd > 2 && !own_listing) extra += line + "\n";
  }
  return extra;
}

std::string status_field(const std::string& status, const std::string& field) {
  const std::size_t at = status.find(field + ":\t");
  if (at == std::string::npos) return "missing";
  return status.substr(at + field.size() + 2, status.find('\n', at) - at - field.size() - 2);
}

void expect_clean(const fs::path& dir, const std::string& name) {
  const std::string fds = read_file(dir / (name + ".fds"));
  const std::string status = read_file(dir / (name + ".status"));
  EXPECT_EQ(extra_descriptors(fds), "") << fds;
  EXPECT_EQ(status_field(status, "SigIgn"), "0000000000000000") << "ignored signals";
  EXPECT_EQ(status_field(status, "SigBlk"), "0000000000000000") << "blocked signals";
}

struct Spawner {
  const char* name;
  std::string (*options)(const std::string& report);  // the command line's line and printer
};

const Spawner kSpawners[] = {
    {"printer",
     [](const std::string& report) {
       return " --com1 exec:cat --lpt1 " + shell_quote("|" + report + "; exec cat >/dev/null");
     }},
    {"exec", [](const std::string& report) { return " --com1 " + shell_quote("exec:" + report + "; exec cat"); }},
};

void PrintTo(const Spawner& s, std::ostream* os) { *os << s.name; }

class ChildInTmux : public ::testing::TestWithParam<Spawner> {};

TEST_P(ChildInTmux, StartsWithDescriptorsZeroToTwoAndDefaultSignals) {
  const std::string binary = real_program();
  if (binary.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
  const Spawner& spawner = GetParam();
  const fs::path dir = fresh_test_directory("child-it", spawner.name);
  auto session = std::make_unique<TmuxSession>(
      "ZARIN=" + dir.string() + " " + binary + spawner.options(report_commands(dir, spawner.name)), "zarin-child");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return session->shows("Press any key"); })) << "no banner";
  session->keys("Space");
  const fs::path status_file = dir / (std::string(spawner.name) + ".status");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return read_file(status_file).find("SigBlk") != std::string::npos; }))
      << "the child reported nothing";
  expect_clean(dir, spawner.name);
  session->keys("C-F8");
  session.reset();
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Spawners, ChildInTmux, ::testing::ValuesIn(kSpawners),
                         [](const ::testing::TestParamInfo<Spawner>& info) { return std::string(info.param.name); });

// Puts a process's signal dispositions and mask back as they were.
class SignalStateKept {
 public:
  SignalStateKept() {
    for (std::size_t i = 0; i < std::size(kChanged); ++i) sigaction(kChanged[i], nullptr, &saved_[i]);
    sigprocmask(SIG_SETMASK, nullptr, &mask_);
  }
  ~SignalStateKept() {
    for (std::size_t i = 0; i < std::size(kChanged); ++i) sigaction(kChanged[i], &saved_[i], nullptr);
    sigprocmask(SIG_SETMASK, &mask_, nullptr);
  }
  static constexpr int kChanged[] = {SIGTTIN, SIGTTOU, SIGUSR1, SIGHUP};

 private:
  struct sigaction saved_[std::size(kChanged)];
  sigset_t mask_;
};

TEST(CommandProcessor, StartsWithDescriptorsZeroToTwoAndDefaultSignals) {
  const fs::path dir = fresh_test_directory("child-it", "shell");
  const fs::path script = dir / "shell.sh";
  std::ofstream(script) << "#!/bin/sh\n" << report_commands(dir, "shell") << "\n";
  chmod(script.c_str(), 0700);

  SignalStateKept kept;
  for (int sig : SignalStateKept::kChanged) signal(sig, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  const int stray = open("/dev/null", O_RDONLY);  // inherited unless the child closes it
  ASSERT_GE(stray, 3);

  EXPECT_EQ(run_interactive(script.string()), 0);
  close(stray);
  expect_clean(dir, "shell");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zarin::test
