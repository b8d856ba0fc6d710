// The real program in a real xterm on a virtual X display, with Alt keys typed by xdotool: the
// program asks the terminal to send Alt as an ESC prefix and puts the terminal's own mode
// back at its end; a terminal that ignores the request (here an xterm whose output is passed
// on without it) sends eight-bit meta, UTF-8 encoded in a UTF-8 locale and as the raw byte
// otherwise, and the Alt commands arrive all the same. A relay between the xterm and the
// program records what the xterm sent and what the program wrote.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "tmux_session.h"
#include "xterm_display.h"

namespace zarin::test {
namespace {

constexpr const char* kAskForEscPrefix = "\x1b[?1036s\x1b[?1036h";
constexpr const char* kModeBack = "\x1b[?1036r";

// Between the xterm and the program: records the keys (KEYLOG) and the program's output
// (KEYLOG.screen), and with "strip" keeps the program's requests for the Alt key mode from
// the xterm, as a terminal that does not know them would.
constexpr const char* kRelay = R"(import fcntl, os, pty, select, sys, termios, tty
keylog, strip, argv = sys.argv[1], sys.argv[2] == "strip", sys.argv[3:]
requests = (b"\x1b[?1036s", b"\x1b[?1036h", b"\x1b[?1036r")
size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, size)
    os.execvp(argv[0], argv)
tty.setraw(0)
keys = open(keylog, "ab", buffering=0)
screen = open(keylog + ".screen", "ab", buffering=0)
while True:
    ready, _, _ = select.select([0, master], [], [])
    if 0 in ready:
        data = os.read(0, 4096)
        if not data:
            break
        keys.write(data)
        os.write(master, data)
    if master in ready:
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data:
            break
        screen.write(data)
        if strip:
            for r in requests:
                data = data.replace(r, b"")
        os.write(1, data)
)";

struct Form {
  const char* name;
  bool strip;          // the xterm does not see the program's request
  const char* locale;  // the xterm's
  std::string sent;    // what the xterm sends for Alt-w and Alt-=
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

class XtermAltKeys : public XtermTest<::testing::TestWithParam<Form>> {
 protected:
  void SetUp() override {
    if (const std::string why = set_up("xterm-it", GetParam().name, {"python3"}); !why.empty()) GTEST_SKIP() << why;
    std::ofstream(dir_ / "relay.py") << kRelay;
  }

  std::string keylog() const { return read_file(dir_ / "keys"); }
  std::string screen() const { return read_file(dir_ / "keys.screen"); }
};

TEST_P(XtermAltKeys, AltCommandsArrive) {
  const Form& form = GetParam();
  const std::string program = "ZARIN=" + dir_.string() + " exec " + binary_ + " --com1 " +
                              shell_quote("exec:" + host_->command());
  xterm_ = spawn({"xterm", "-geometry", "80x25", "-xrm", "XTerm*metaSendsEscape: false", "-e", "python3",
                  (dir_ / "relay.py").string(), (dir_ / "keys").string(), form.strip ? "strip" : "pass", "sh",
                  "-c", program},
                 {"DISPLAY=" + display_->name(), std::string("LC_ALL=") + form.locale});
  ASSERT_TRUE(TmuxSession::wait_until([&] { return screen().find("Press any key") != std::string::npos; }))
      << "no banner";
  ASSERT_FALSE(display_->focused_xterm().empty());
  display_->xdotool("key space");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return screen().find(RecordingHost::kReady) != std::string::npos; }))
      << "the host did not start";

  display_->xdotool("key alt+w alt+equal");
  // Alt-W sends the status report, Alt-= a DEL.
  EXPECT_TRUE(TmuxSession::wait_until([&] { return host_->received().size() >= 5; }));
  EXPECT_EQ(host_->received(), "\x1b[0n\x7f");
  // The xterm's answer to the question whether it took the request is no key.
  const std::string keys = std::regex_replace(keylog(), std::regex("\x1b\\[\\?1036;[0-9]\\$y"), "");
  EXPECT_EQ(keys.substr(1), form.sent) << "what the xterm sent after the banner's space";

  // Asked for at the start; the xterm's own mode is put back at the end.
  display_->xdotool("key ctrl+F8");
  ASSERT_TRUE(TmuxSession::wait_until([&] { return !xterm_.running(); })) << "the program did not end";
  const std::string written = screen();
  const std::size_t asked = written.find(kAskForEscPrefix);
  ASSERT_NE(asked, std::string::npos);
  EXPECT_NE(written.find(kModeBack, asked), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, XtermAltKeys,
    ::testing::Values(Form{"EscPrefixAsAsked", false, "C.UTF-8", "\x1bw\x1b="},
                      Form{"Utf8MetaWhenTheRequestIsLost", true, "C.UTF-8", "\xC3\xB7\xC2\xBD"},
                      Form{"RawMetaWhenTheRequestIsLost", true, "C", "\xF7\xBD"}),
    [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarin::test
