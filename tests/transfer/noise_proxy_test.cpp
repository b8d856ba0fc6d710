// The noisy line's proxy itself: what a program says reaches the line spoiled as asked, and
// with a start text, whole up to the end of that text and spoiled from there on.
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <string>
#include <vector>

#include "noisy_line.h"

extern char** environ;

namespace zarin::test {
namespace {

// What the program writes, as it reaches the proxy's standard output; its standard input is
// held open meanwhile, as a line is.
std::string through_proxy(const std::vector<std::string>& proxy_args, const std::string& says) {
  std::vector<std::string> args = {noise_proxy()};
  args.insert(args.end(), proxy_args.begin(), proxy_args.end());
  for (const char* a : {"--", "printf", "%s"}) args.emplace_back(a);
  args.push_back(says);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return "no pipes";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  std::string got;
  char buf[256];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (spawned != 0 || poll(&p, 1, 10'000) <= 0) break;
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  close(in[1]);
  close(out[0]);
  if (spawned == 0) waitpid(pid, nullptr, 0);
  return got;
}

bool one_bit_flipped(const std::string& got, const std::string& sent) {
  if (got.size() != sent.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (std::popcount(static_cast<unsigned>(static_cast<uint8_t>(got[i] ^ sent[i]))) != 1) return false;
  return true;
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string says;
  std::string clean;    // what arrives whole, at the start
  std::string spoiled;  // what follows, every byte with one bit flipped
};

TEST(NoiseProxy, SpoilsWhatFollowsTheStartText) {
  ASSERT_FALSE(noise_proxy().empty()) << "zarin-noise-proxy is not built beside the tests";
  const std::vector<Case> cases = {
      {"NoStartText", {"--flip", "1"}, "abcdef", "", "abcdef"},
      {"StartText", {"--flip", "1", "--from", "MARK"}, "abcMARKxyz", "abcMARK", "xyz"},
      {"EscapedStartText", {"--flip", "1", "--from", "\\x18B\\r"}, "ab\x18" "B\rcd", "ab\x18" "B\r", "cd"},
      {"StartTextNeverSaid", {"--flip", "1", "--from", "MARK"}, "abcMARxyz", "abcMARxyz", ""},
      {"DroppedAfterTheText", {"--drop", "1", "--from", "MARK"}, "MARKxyz", "MARK", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = through_proxy(c.args, c.says);
    ASSERT_EQ(got.substr(0, c.clean.size()), c.clean);
    const std::string rest = got.substr(std::min(got.size(), c.clean.size()));
    const std::string sent = c.says.substr(c.clean.size());
    EXPECT_TRUE(c.spoiled.empty() ? rest.empty() : one_bit_flipped(rest, sent)) << rest.size() << " bytes after";
  }
}

}  // namespace
}  // namespace zarin::test
