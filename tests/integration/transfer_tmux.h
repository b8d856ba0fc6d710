// The real program in tmux on a program on a pty, for the transfer tests: started in a
// directory of the test's own (its home and data directory), past the banner, with the
// Ctrl-F3 and Ctrl-F4 prompts answered as a user does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tmux_session.h"

namespace zarin::test {

class TransferInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = real_program();
    if (binary_.empty()) GTEST_SKIP() << "no ZARIN_BINARY or no tmux";
    dir_ = std::filesystem::canonical(fresh_test_directory("transfer-it", test_name()));
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  static std::string test_name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

  // The program, exec'd (so the pane's process is the program), in the test's directory, which
  // is also its home and its data directory.
  // launcher: what runs the program (with its arguments after it).
  std::string command(const std::string& host_command, const std::string& launcher = "") {
    const std::string d = shell_quote(dir_.string());
    return "cd " + d + " && HOME=" + d + " ZARIN=" + d + " exec " + launcher + shell_quote(binary_) +
           " --com1 " + shell_quote("exec:" + host_command);
  }
  // Past the banner, with the host up.
  void start(TmuxSession& p, const std::string& ready = RecordingHost::kReady) {
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Press any key"); })) << "no banner";
    p.keys("Enter");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows(ready); })) << "no host";
  }
  // The host's text reaches the last row of the emulation area.
  static bool last_row_shows(TmuxSession& p, const std::string& start) {
    return TmuxSession::wait_until([&] { return p.screen()[23].rfind(start, 0) == 0; });
  }
  static bool status_shows(TmuxSession& p, const std::string& text) {
    return p.screen()[24].find(text) != std::string::npos;
  }
  // Ctrl-F3 and a name: the capture runs.
  void start_capture(TmuxSession& p, const std::string& name) {
    p.keys("C-F3");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows("Enter Name of the PC File to Receive"); }));
    p.keys(shell_quote(name) + " Enter");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return status_shows(p, "RCV"); })) << "no capture";
  }
  // The user's shell on the line, with a prompt of its own (and no history file written into
  // the test's directory as the session ends).
  std::string shell() { return command("env PS1='shell$ ' HISTFILE=/dev/null bash --norc --noprofile -i"); }
  void type(TmuxSession& p, const std::string& line) { p.keys(shell_quote(line) + " Enter"); }
  // Ctrl-F3 or Ctrl-F4 and the answer to its prompt.
  void answer(TmuxSession& p, const std::string& key, const std::string& prompt, const std::string& name) {
    p.keys(key);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return p.shows(prompt); })) << "no prompt";
    type(p, name);
  }
  void write_host(const std::string& name, const std::string& script) { std::ofstream(dir_ / name) << script; }
  // A launcher for command(): the program may write files of at most `bytes` (RLIMIT_FSIZE).
  // Python ignores SIGXFSZ and SIGPIPE for itself; the program starts with them as a shell
  // would leave them.
  std::string file_size_limit(int bytes) {
    write_host("limit.py", R"(import os, resource, signal, sys
limit = int(sys.argv[1])
resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
os.execv(sys.argv[2], sys.argv[2:])
)");
    return "python3 " + (dir_ / "limit.py").string() + " " + std::to_string(bytes) + " ";
  }

  std::string binary_;
  std::filesystem::path dir_;
};

}  // namespace zarin::test
