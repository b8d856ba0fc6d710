// The real program in a tmux window: banner, help box, the data file it creates, the orderly
// end on SIGTERM with the terminal given back, and the early exits whose messages stay
// readable after the program has gone.
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPatienceSeconds = 10;
constexpr std::size_t kParamsSize = 165;
constexpr std::size_t kVersionOffset = 160;
constexpr unsigned char kRecordVersion = 0x81;

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool eventually(const std::function<bool()>& condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A detached tmux window on a server of its own (so parallel tests never meet), running the
// program under a shell that reports afterwards how it ended and whether the terminal modes
// are those it had before.
class Window {
 public:
  Window(int columns, int rows, const std::string& program_and_args) {
    static int count = 0;
    server_ = "zarin-start-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    const std::string script = "before=$(stty -g); " + program_and_args +
                               "; echo \"EXIT=$?\"; "
                               "if [ \"$(stty -g)\" = \"$before\" ]; then echo MODES=SAME; "
                               "else echo MODES=CHANGED; fi; sleep 60";
    tmux("-f /dev/null new-session -d -s main -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " " + quote("sh -c " + quote(script)));
    socket_path_ = tmux("display-message -p '#{socket_path}'");
    while (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
  }
  ~Window() {
    tmux("kill-server");
    if (!socket_path_.empty()) unlink(socket_path_.c_str());  // the server leaves it behind
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  std::string screen() { return tmux("capture-pane -p -J -t main"); }  // wrapped lines joined
  bool shows(const std::string& text) {
    return eventually([&] { return screen().find(text) != std::string::npos; });
  }
  void press(const std::string& key) { tmux("send-keys -t main " + key); }
  // Whether the pane shows the terminal's alternate screen (the program's full-screen mode).
  bool alternate_screen() { return tmux("display-message -p -t main '#{alternate_on}'").rfind("1", 0) == 0; }
  // The program itself: the child of the pane's shell.
  std::string program_pid() {
    const std::string shell = tmux("display-message -p -t main '#{pane_pid}'");
    std::string pid;
    eventually([&] {
      pid = output_of("pgrep -P " + std::to_string(std::atoi(shell.c_str())));
      return !pid.empty();
    });
    return std::to_string(std::atoi(pid.c_str()));
  }

 private:
  std::string tmux(const std::string& args) {
    return output_of("LC_ALL=C.UTF-8 tmux -L " + server_ + " " + args + " 2>/dev/null");
  }
  std::string server_;
  std::string socket_path_;
};

class StartUpInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("ZARIN_BINARY");
    if (binary == nullptr) GTEST_SKIP() << "ZARIN_BINARY is not set";
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    std::string tmpl = (fs::temp_directory_path() / "zarin-start-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    binary_ = binary;
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string program(const std::string& args = "--com1 exec:/bin/cat") const {
    return "cd " + quote(dir_) + " && ZARIN=" + quote(dir_ + "/") + " " + quote(binary_) + " " +
           args;
  }
  std::string params_path() const { return dir_ + "/params.dat"; }
  // Past the banner the program shows the message and leaves early, the terminal as it was.
  static void expect_early_exit(Window& w, const std::string& message) {
    ASSERT_TRUE(w.shows("Press any key to continue....")) << w.screen();
    w.press("x");
    EXPECT_TRUE(w.shows(message)) << w.screen();
    EXPECT_TRUE(w.shows("EXIT=1")) << w.screen();
    EXPECT_TRUE(w.shows("MODES=SAME")) << w.screen();
  }
  std::string params() const {
    std::ifstream in(params_path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string dir_;
  std::string binary_;
};

TEST_F(StartUpInTmux, BannerHelpBoxAndOrderlyEndOnSigterm) {
  Window w(80, 25, program());
  ASSERT_TRUE(w.shows("*****  ZARIN  VT100/102 Emulator  *****")) << w.screen();
  ASSERT_TRUE(w.shows("Press any key to continue....")) << w.screen();
  w.press("x");
  EXPECT_TRUE(w.shows("\u250C" + [] { std::string s; for (int i = 0; i < 25; ++i) s += "\u2500"; return s; }() + "\u2510"))
      << w.screen();
  EXPECT_TRUE(w.shows("\u2502 Press Ctrl F8 to Exit   \u2502")) << w.screen();
  EXPECT_TRUE(w.shows("\u2502 Press Alt H for HELP    \u2502")) << w.screen();

  const std::string p = params();
  ASSERT_EQ(p.size(), kParamsSize) << "created with the built-in settings";
  EXPECT_EQ(static_cast<unsigned char>(p[kVersionOffset]), kRecordVersion);

  const std::string pid = w.program_pid();
  ASSERT_EQ(std::system(("kill -TERM " + pid).c_str()), 0);
  EXPECT_TRUE(w.shows("ZARIN Terminated...")) << w.screen();
  EXPECT_TRUE(w.shows("EXIT=0")) << w.screen();
  EXPECT_TRUE(w.shows("MODES=SAME")) << "the terminal is given back as it was\n" << w.screen();
}

// tmux does not take the window-size request: a window smaller than the PC's screen (the
// most common 80x24 included) is refused before the banner, naming both sizes and how to get
// the size needed, and no data file is made.
TEST_F(StartUpInTmux, TerminalSmallerThanThePcScreenIsRefusedBeforeTheBanner) {
  struct Case { int columns, rows; const char* found, *resize; } cases[] = {
      {80, 24, "80x24", "tmux resize-window -y 25"}, {60, 20, "60x20", "tmux resize-window -x 80 -y 25"}};
  for (const Case& c : cases) {
    Window w(c.columns, c.rows, program());
    ASSERT_TRUE(w.shows("EXIT=1")) << w.screen();
    EXPECT_TRUE(w.shows(std::string("zarin: needs a terminal of 80x25 at least (columns x lines); this one is ") +
                        c.found))
        << w.screen();
    EXPECT_TRUE(w.shows(c.resize)) << w.screen();
    EXPECT_TRUE(w.shows("tmux set -g default-size 80x25")) << w.screen();
    EXPECT_TRUE(w.shows("xterm -geometry 80x25")) << w.screen();
    EXPECT_EQ(w.screen().find("Press any key"), std::string::npos) << w.screen();
    EXPECT_TRUE(w.shows("MODES=SAME")) << w.screen();
    EXPECT_FALSE(fs::exists(params_path()));
  }
}

// What the refusal tells a tmux user to type gives the program its 25th line.
TEST_F(StartUpInTmux, TheRefusalsTmuxCommandGetsTheProgramStarted) {
  const std::string refusal = dir_ + "/refusal";
  Window w(80, 24, program() + " 2>" + quote(refusal) + "; tmux resize-window -y 25 && " + program());
  EXPECT_TRUE(w.shows("Press any key to continue....")) << w.screen();
  const std::string told = output_of("cat " + quote(refusal));
  EXPECT_NE(told.find("this one is 80x24"), std::string::npos) << told;
}

// Without ZARIN= the data files are kept in the user's configuration directory, made private
// on first start, and not in the directory the program was started in.
TEST_F(StartUpInTmux, DataFilesAreKeptInTheUsersConfigurationDirectory) {
  const std::string home = dir_ + "/home", xdg = dir_ + "/xdg", here = dir_ + "/here";
  fs::create_directories(here);
  const struct {
    std::string env;
    std::string expected;
  } cases[] = {
      {"unset ZARIN XDG_CONFIG_HOME; export HOME=" + quote(home), home + "/.config/zarin"},
      {"unset ZARIN; export HOME=" + quote(home) + " XDG_CONFIG_HOME=" + quote(xdg), xdg + "/zarin"},
  };
  // Side by side, as each first start takes its seconds making the files.
  std::vector<std::unique_ptr<Window>> windows;
  for (const auto& c : cases) {
    windows.push_back(std::make_unique<Window>(80, 25, c.env + "; cd " + quote(here) + " && " + quote(binary_) +
                                                           " --com1 exec:/bin/cat"));
    ASSERT_TRUE(windows.back()->shows("Press any key to continue....")) << windows.back()->screen();
    windows.back()->press("x");
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    for (const char* file : {"params.dat", "macro.dat", "dialer.dat"})
      EXPECT_TRUE(eventually([&] { return fs::exists(c.expected + "/" + file); })) << file;
    EXPECT_EQ(fs::status(c.expected).permissions(), fs::perms::owner_all) << "only the user's";
  }
  EXPECT_TRUE(fs::is_empty(here)) << "nothing where it was started";
}

TEST_F(StartUpInTmux, TerminalThatCannotAddressTheCursorIsRefused) {
  Window w(80, 25, "export TERM=dumb; " + program());
  ASSERT_TRUE(w.shows("EXIT=1")) << w.screen();
  EXPECT_TRUE(w.shows("zarin: TERM=dumb cannot address the cursor; ZARIN needs a terminal that can")) << w.screen();
  EXPECT_EQ(w.screen().find("Press any key"), std::string::npos) << w.screen();
}

TEST_F(StartUpInTmux, ShortParamsFileIsAnAccessError) {
  { std::ofstream(params_path(), std::ios::binary) << std::string(kParamsSize - 1, '\0'); }
  Window w(80, 30, program());
  expect_early_exit(w, "USER MEMORY File Access Error");
  EXPECT_EQ(params().size(), kParamsSize - 1) << "the file is left as it was";
}

// A FIFO (or anything but a regular file) named params.dat is not a file that can be read:
// the open-error message and the early exit, at once, with the terminal given back.
TEST_F(StartUpInTmux, AFifoAsParamsFileIsAnOpenError) {
  ASSERT_EQ(mkfifo(params_path().c_str(), 0600), 0);
  Window w(80, 30, program());
  expect_early_exit(w, "Error While Opening USER MEMORY File");
  EXPECT_TRUE(fs::is_fifo(params_path())) << "left as it was";
}

// Every signal that would end the program asks for the orderly end: the terminal comes back
// as it was, out of the alternate screen, with the termination message.
class SignalInTmux : public StartUpInTmux, public ::testing::WithParamInterface<int> {};

TEST_P(SignalInTmux, EndsInOrderAndGivesTheTerminalBack) {
  Window w(80, 25, program());
  ASSERT_TRUE(w.shows("Press any key to continue....")) << w.screen();
  w.press("x");
  ASSERT_TRUE(w.shows("Press Ctrl F8 to Exit")) << w.screen();
  ASSERT_TRUE(w.alternate_screen());
  const int sig = GetParam() == 0 ? SIGRTMIN + 1 : GetParam();
  ASSERT_EQ(kill(std::stoi(w.program_pid()), sig), 0);
  EXPECT_TRUE(w.shows("ZARIN Terminated...")) << w.screen();
  EXPECT_TRUE(w.shows("EXIT=0")) << w.screen();
  EXPECT_TRUE(w.shows("MODES=SAME")) << "the terminal is given back as it was\n" << w.screen();
  EXPECT_FALSE(w.alternate_screen());
}

// 0 stands for a real-time signal.
INSTANTIATE_TEST_SUITE_P(Signals, SignalInTmux,
                         ::testing::Values(SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF,
                                           SIGIO, SIGPWR, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("RealTime") : std::string(sigabbrev_np(info.param));
                         });

// A file-size limit makes writes fail instead of ending the program: the printer file stops
// at the limit and the terminal goes on.
TEST_F(StartUpInTmux, AFileSizeLimitIsAWriteErrorNotTheEnd) {
  {
    std::ofstream host(dir_ + "/host.sh");
    host << "printf '\\033[5i'\n"
            "head -c 20000 /dev/zero | tr '\\0' x\n"
            "printf '\\033[4iprinted past the limit\\r\\n'\n"
            "exec cat >/dev/null\n";
  }
  const std::string printed = dir_ + "/printed";
  Window w(80, 25, "ulimit -f 8; " + program("--com1 " + quote("exec:sh " + dir_ + "/host.sh") + " --lpt1 " + quote(printed)));
  ASSERT_TRUE(w.shows("Press any key to continue....")) << w.screen();
  w.press("x");
  EXPECT_TRUE(w.shows("printed past the limit")) << w.screen();
  const auto size = fs::file_size(printed);
  EXPECT_GT(size, 0u);
  EXPECT_LT(size, 20000u) << "the limit stopped the file";
  w.press("C-F8");
  EXPECT_TRUE(w.shows("EXIT=0")) << w.screen();
  EXPECT_TRUE(w.shows("MODES=SAME")) << w.screen();
}

TEST_F(StartUpInTmux, CommandLineMistakesAreRefusedWithStatusTwo) {
  struct Case { const char* args; const char* message; } cases[] = {
      {"--bogus", "unknown option --bogus"},
      {"--com1 tcp:localhost:70000", "the port must be a number from 1 to 65535"},
      {"--com1 tcp:localhost:0", "the port must be a number from 1 to 65535"},
      {"--lpt1 out.txt --lpt1 other.txt", "option --lpt1 given twice"},
      {"--lpt2 '|'", "the command to pipe into is missing"},
      {"--lpt1 tcp:printer:9100", "not a printer; give a FILE, |COMMAND or DEVICE"},
      {"--lpt1 /no/such/dir/file", "there is no directory /no/such/dir to make the file in"},
  };
  for (const Case& c : cases) {
    const std::string out = output_of(quote(binary_) + " " + c.args + " 2>&1 </dev/null; echo \"rc=$?\"");
    EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
    EXPECT_NE(out.find("Try 'zarin --help'"), std::string::npos) << c.args << "\n" << out;
    EXPECT_NE(out.find("rc=2"), std::string::npos) << c.args << "\n" << out;
  }
  const std::string help = output_of(quote(binary_) + " --help; echo \"rc=$?\"");
  EXPECT_NE(help.find("--com1 LINE"), std::string::npos) << help;
  EXPECT_NE(help.find("rc=0"), std::string::npos) << help;
}

}  // namespace
