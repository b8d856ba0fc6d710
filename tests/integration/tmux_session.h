// The real program in a detached 80 x 25 tmux session on a tmux server of its own: keys in,
// screen rows out, and a host at the far end of its line that records what it receives and
// sends what the test gives it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace zarin::test {

inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

inline std::string run_output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The program under test (env ZARIN_BINARY, set by CTest), or empty when it cannot run here:
// no binary, or no tmux to run it in.
inline std::string real_program() {
  const char* binary = std::getenv("ZARIN_BINARY");
  if (!binary || !std::filesystem::exists(binary)) return {};
  if (run_output("command -v tmux").empty()) return {};
  return binary;
}

// A fresh, empty directory for one test: <tmp>/zarin-<what>-<pid>-<test>; the caller removes it.
inline std::filesystem::path fresh_test_directory(const std::string& what, const std::string& test) {
  std::string name = test;  // a parameterised test's name has a "/" in it
  for (char& c : name)
    if (c == '/') c = '-';
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("zarin-" + what + "-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A row as code points, so that columns count characters (the presenter draws code page 437
// glyphs such as E0h as multi-byte UTF-8).
inline std::u32string code_points(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) c = c << 6 | (utf8[i + k] & 0x3F);
    out.push_back(c);
    i += 1 + extra;
  }
  return out;
}

class TmuxSession {
 public:
  explicit TmuxSession(const std::string& command, const std::string& name = "zarin", int rows = 25) : rows_(rows) {
    static int sessions = 0;
    socket_ = name + "-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
    tmux("-f /dev/null new-session -d -s t -x 80 -y " + std::to_string(rows) + " " + shell_quote(command));
    tmux("set-option -t t remain-on-exit on");
    socket_path_ = tmux("display-message -p '#{socket_path}'");
    while (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
  }
  ~TmuxSession() {
    tmux("kill-server");
    if (!socket_path_.empty()) unlink(socket_path_.c_str());  // the server leaves it behind
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names, e.g. "F1", "S-F3", "C-Left", "BSpace", "Enter".
  void keys(const std::string& names) { tmux("send-keys -t t " + names); }

  // The rows as text; with_attributes: with the escape sequences of their attributes, and
  // line-drawing characters between SO and SI as the letters that chose them.
  std::vector<std::string> screen(bool with_attributes = false) {
    std::vector<std::string> rows;
    const std::string all = tmux(std::string("capture-pane -p ") + (with_attributes ? "-e " : "") + "-t t");
    std::size_t from = 0;
    while (from < all.size()) {
      std::size_t end = all.find('\n', from);
      if (end == std::string::npos) end = all.size();
      rows.push_back(all.substr(from, end - from));
      from = end + 1;
    }
    rows.resize(static_cast<std::size_t>(rows_));
    return rows;
  }
  // The rows as one text, for a failure's message.
  std::string screen_text() {
    std::string s;
    for (const std::string& r : screen()) s += r + "\n";
    return s;
  }
  // Row r as code points, padded with blanks to 80 columns.
  std::u32string row(int r) {
    std::u32string s = code_points(screen()[r]);
    s.resize(80, U' ');
    return s;
  }
  bool shows(const std::string& text) {
    for (const std::string& r : screen())
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
  // From now on every bell the program rings is counted, in `file`.
  void count_bells(const std::filesystem::path& file) {
    bell_file_ = file;
    std::filesystem::remove(file);
    tmux("set-hook -g alert-bell " + shell_quote("run-shell " + shell_quote("printf b >> " + file.string())));
  }
  int bells() const { return static_cast<int>(read_file(bell_file_).size()); }
  // "column,row" of the cursor as the terminal shows it.
  std::string cursor() { return tmux("display-message -p -t t '#{cursor_x},#{cursor_y}'"); }
  // The process the pane runs (the program, when the command execs it).
  pid_t pane_pid() { return static_cast<pid_t>(std::atoi(tmux("display-message -p -t t '#{pane_pid}'").c_str())); }
  // From now on a program in the pane may set tmux's clipboard (OSC 52): each setting makes
  // a paste buffer.
  void allow_clipboard() { tmux("set-option -s set-clipboard on"); }
  // The newest paste buffer; empty when there is none.
  std::string paste_buffer() { return tmux("show-buffer"); }
  // The program has ended (the pane stays to be read).
  bool ended() { return tmux("display-message -p -t t '#{pane_dead}'").rfind("1", 0) == 0; }

  // Polls until the condition holds; false after a generous time. The first looks come
  // quickly, for what is on the screen almost at once; then one each 50 ms.
  static bool wait_until(const std::function<bool()>& condition, int seconds = 10) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::chrono::milliseconds pause(2);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return true;
  }

 private:
  std::string tmux(const std::string& args) {
    return run_output("LC_ALL=C.UTF-8 tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  int rows_;
  std::string socket_;
  std::string socket_path_;
  std::filesystem::path bell_file_;
};

// The far end of the line, run by the program as `exec:` + command(): records every byte it
// receives to a file and sends the bytes the test writes into its control fifo. It says
// kReady once its line is raw; bytes sent before that may be lost.
class RecordingHost {
 public:
  static constexpr const char* kReady = "host ready";

  explicit RecordingHost(const std::filesystem::path& dir)
      : script_(dir / "host.py"), record_(dir / "received"), control_(dir / "to_send") {
    std::ofstream(script_) << R"(import os, select, sys, tty
tty.setraw(0)
os.write(1, b"host ready\r\n")
record = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_APPEND)
control = os.open(sys.argv[2], os.O_RDWR)  # never at end of file
while True:
    ready, _, _ = select.select([0, control], [], [])
    if 0 in ready:
        data = os.read(0, 4096)
        if not data:
            break
        os.write(record, data)
    if control in ready:
        os.write(1, os.read(control, 4096))
)";
    mkfifo(control_.c_str(), 0600);
  }
  ~RecordingHost() {
    if (fd_ >= 0) close(fd_);
  }

  std::string command() const {
    return "python3 " + script_.string() + " " + record_.string() + " " + control_.string();
  }
  std::string received() const { return read_file(record_); }
  // False when the host did not start.
  bool send(const std::string& bytes) {
    if (fd_ < 0 && !TmuxSession::wait_until([&] {
          fd_ = open(control_.c_str(), O_WRONLY | O_NONBLOCK);
          return fd_ >= 0;
        }))
      return false;
    return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

 private:
  std::filesystem::path script_, record_, control_;
  int fd_ = -1;
};

}  // namespace zarin::test
