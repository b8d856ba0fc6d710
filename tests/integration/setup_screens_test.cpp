// The real program in tmux: setup over a screen of host text and back, storing the user memory,
// a speed change reaching the serial device, and Ctrl-F8.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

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
namespace {

namespace fs = std::filesystem;

std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

std::string run_output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One program in a detached 80 x 25 tmux session on a server of its own.
class TmuxProgram {
 public:
  explicit TmuxProgram(const std::string& command) {
    static int sessions = 0;
    socket_ = "zarin-setup-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
    tmux("-f /dev/null new-session -d -s t -x 80 -y 25 " + shell_quote(command));
    tmux("set-option -t t remain-on-exit on");
    socket_path_ = tmux("display-message -p '#{socket_path}'");
    while (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
  }
  ~TmuxProgram() {
    tmux("kill-server");
    if (!socket_path_.empty()) unlink(socket_path_.c_str());  // the server leaves it behind
  }
  TmuxProgram(const TmuxProgram&) = delete;
  TmuxProgram& operator=(const TmuxProgram&) = delete;

  // tmux key names, e.g. "C-F1", "Escape", "Tab".
  void keys(const std::string& names) { tmux("send-keys -t t " + names); }
  void text(const std::string& literal) { tmux("send-keys -t t -l " + shell_quote(literal)); }

  std::vector<std::string> screen() {
    std::vector<std::string> rows;
    std::string all = tmux("capture-pane -p -t t");
    std::size_t from = 0;
    while (from < all.size()) {
      std::size_t end = all.find('\n', from);
      if (end == std::string::npos) end = all.size();
      rows.push_back(all.substr(from, end - from));
      from = end + 1;
    }
    rows.resize(25);
    return rows;
  }
  std::string cursor() { return tmux("display-message -p -t t '#{cursor_x},#{cursor_y}'"); }
  bool dead() { return tmux("display-message -p -t t '#{pane_dead}'").rfind("1", 0) == 0; }

  // Polls until the condition holds; false after a generous time.
  bool wait_until(const std::function<bool()>& condition) {
    for (int i = 0; i < 200; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
  }
  bool wait_for_row(int row, const std::string& start) {
    return wait_until([&] { return screen()[row].rfind(start, 0) == 0; });
  }

 private:
  std::string tmux(const std::string& args) {
    return run_output("LC_ALL=C.UTF-8 tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  std::string socket_;
  std::string socket_path_;
};

class SetupInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("ZARIN_BINARY");
    if (!binary || !fs::exists(binary)) GTEST_SKIP() << "ZARIN_BINARY not set";
    if (run_output("command -v tmux").empty()) GTEST_SKIP() << "no tmux";
    binary_ = binary;
    dir_ = fs::temp_directory_path() / ("zarin-setup-it-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    host_ = dir_ / "host.sh";
    std::ofstream(host_) << "sleep 1\n"
                            "i=1; while [ $i -le 30 ]; do echo \"host line $i of some text\"; i=$((i+1)); done\n"
                            "printf 'prompt> '\n"
                            "exec sleep 600\n";
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  std::string command(const std::string& options) {
    return "ZARIN=" + dir_.string() + " " + binary_ + " " + options;
  }
  std::string exec_host() { return "--com1 " + shell_quote("exec:sh " + host_.string()); }

  // Past the banner, with the host's text on the screen.
  void start(TmuxProgram& p) {
    ASSERT_TRUE(p.wait_until([&] {
      for (const std::string& row : p.screen())
        if (row.find("Press any key") != std::string::npos) return true;
      return false;
    })) << "no banner";
    p.keys("Enter");
  }

  std::string binary_;
  fs::path dir_;
  fs::path host_;
};

std::vector<std::string> emulation_rows(std::vector<std::string> rows) {
  rows.resize(24);
  return rows;
}

void setup_and_back(TmuxProgram& p) {
  ASSERT_TRUE(p.wait_for_row(23, "prompt>")) << "no host text";
  const std::vector<std::string> before = emulation_rows(p.screen());
  const std::string cursor = p.cursor();

  p.keys("C-F1");
  ASSERT_TRUE(p.wait_for_row(0, "ZARIN SETUP A"));
  EXPECT_EQ(p.screen()[22].substr(0, 9), "        T");
  p.text("5");
  ASSERT_TRUE(p.wait_for_row(0, "ZARIN SETUP B"));
  EXPECT_EQ(p.screen()[23], " 1 X100 2 0X11 3 0000 4 1100 5 00XX 6 0100 7 XX10");
  p.keys("Tab Tab");
  p.text("6");  // margin bell on
  ASSERT_TRUE(p.wait_for_row(23, " 1 X100 2 1X11"));
  p.keys("Escape");
  ASSERT_TRUE(p.wait_until([&] { return emulation_rows(p.screen()) == before; }));
  EXPECT_EQ(p.cursor(), cursor);
}

TEST_F(SetupInTmux, SetupComesBackToTheTerminalAsItWas) {
  TmuxProgram p(command(exec_host()));
  start(p);
  setup_and_back(p);
}

TEST_F(SetupInTmux, MonochromeSetupComesBackToTheTerminalAsItWas) {
  TmuxProgram p(command("--mono " + exec_host()));
  start(p);
  setup_and_back(p);
}

TEST_F(SetupInTmux, ShiftSStoresExactlyTheChangedBytes) {
  TmuxProgram p(command(exec_host()));
  start(p);
  const fs::path params = dir_ / "params.dat";
  ASSERT_TRUE(p.wait_until([&] { return read_file(params).size() == 165; })) << "no params.dat";
  const std::string created = read_file(params);

  p.keys("C-F1");
  ASSERT_TRUE(p.wait_for_row(0, "ZARIN SETUP A"));
  p.text("5");
  ASSERT_TRUE(p.wait_for_row(0, "ZARIN SETUP B"));
  p.keys("Tab Tab");
  p.text("6");  // margin bell, offset 04h
  p.text("5");
  ASSERT_TRUE(p.wait_for_row(0, "ZARIN SETUP A"));
  p.text("L");  // turnaround character, offset A4h
  p.text("S");
  ASSERT_TRUE(p.wait_for_row(22, "New USER MEMORY File Created"));
  ASSERT_TRUE(p.wait_for_row(22, "        T"));
  p.keys("Escape");

  const std::string stored = read_file(params);
  ASSERT_EQ(stored.size(), 165u);
  std::vector<int> changed;
  for (int i = 0; i < 165; ++i)
    if (stored[i] != created[i]) changed.push_back(i);
  EXPECT_EQ(changed, (std::vector<int>{0x04, 0xA4}));
  EXPECT_EQ(stored[0x04], 1);
  EXPECT_EQ(stored[0xA4], '%');
}

TEST_F(SetupInTmux, ASpeedChangeReachesTheDevice) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  TmuxProgram p(command(std::string("--com1 ") + name));
  start(p);
  auto speed = [&] {
    termios t{};
    tcgetattr(slave, &t);
    return cfgetospeed(&t);
  };
  EXPECT_TRUE(p.wait_until([&] { return speed() == B1200; })) << "installed at the setup's speed";
  p.keys("C-F1");
  ASSERT_TRUE(p.wait_for_row(0, "ZARIN SETUP A"));
  p.text("57");
  ASSERT_TRUE(p.wait_for_row(20, " P=8N1    T/R=2400"));
  p.keys("Escape");
  EXPECT_TRUE(p.wait_until([&] { return speed() == B2400; }));
  close(slave);
  close(master);
}

TEST_F(SetupInTmux, CtrlF8EndsTheProgram) {
  TmuxProgram p(command(exec_host()));
  start(p);
  ASSERT_TRUE(p.wait_for_row(23, "prompt>"));
  p.keys("C-F8");
  EXPECT_TRUE(p.wait_until([&] { return p.dead(); }));
  bool said_so = false;
  for (const std::string& row : p.screen()) said_so |= row.find("ZARIN Terminated...") != std::string::npos;
  EXPECT_TRUE(said_so);
}

}  // namespace
}  // namespace zarin::test
