#include "platform/linux/command_line.h"

#include "platform/linux/key_help.h"

namespace zarin {

namespace {

constexpr std::string_view kUsage =
    "Usage: zarin [--com1 LINE] [--com2 LINE] [--lpt1 PRINTER] [--lpt2 PRINTER] [--mono]\n"
    "             [--utf8] [--help] [--version]\n"
    "\n"
    "A VT102/VT52 terminal with setup screens, a dialing directory, macro keys and file\n"
    "transfer, run in this terminal (at least 80 columns and 25 lines).\n"
    "\n"
    "Options:\n"
    "  --com1 LINE      what COM1 is (default /dev/ttyS0)\n"
    "  --com2 LINE      what COM2 is (default /dev/ttyS1)\n"
    "  --lpt1 PRINTER   what LPT1 is (default: no printer)\n"
    "  --lpt2 PRINTER   what LPT2 is (default: no printer)\n"
    "  --mono           a monochrome adapter: underline shown, no colours\n"
    "  --utf8           the host speaks UTF-8: its text is shown in the PC's characters\n"
    "                   (others as a shaded block), typed characters are sent in UTF-8\n"
    "  --help           this text\n"
    "  --version        the program's version\n"
    "\n"
    "LINE is one of:\n"
    "  DEVICE[@SPEED]   a serial device, e.g. /dev/ttyUSB0; @SPEED sets a speed above the\n"
    "                   9600 bit/s the setup can choose (the setup keeps its own setting)\n"
    "  exec:COMMAND     COMMAND run on a pty as the host, with TERM=vt102\n"
    "  tcp:HOST:PORT    a TCP connection\n"
    "A line that cannot be opened is shown as such and stays dead; the setup can pick the\n"
    "other port.\n"
    "\n"
    "PRINTER is one of:\n"
    "  FILE             a file the printed characters are appended to\n"
    "  |COMMAND         a command the printed characters are piped into, e.g. '|lpr'\n"
    "  DEVICE           a printer device, e.g. /dev/usb/lp0\n"
    "\n"
    "Environment:\n"
    "  ZARIN=DIR        the directory of params.dat, macro.dat, dialer.dat and help.dat\n"
    "                   (default: the current directory)\n"
    "  COMSPEC=PROGRAM  the command processor of the DOS shell key (default: $SHELL)\n"
    "\n";

}  // namespace

std::string help_text() {
  std::string text(kUsage);
  text += kAlternativeKeysHelp;
  return text;
}

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine cl;
  for (int i = 1; i < argc && cl.error.empty(); ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg;
    std::string_view inline_value;
    bool has_inline = false;
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
      has_inline = true;
    }
    std::string* target = nullptr;
    if (name == "--com1") target = &cl.options.lines.com1;
    else if (name == "--com2") target = &cl.options.lines.com2;
    else if (name == "--lpt1") target = &cl.options.lpt1;
    else if (name == "--lpt2") target = &cl.options.lpt2;
    if (target != nullptr) {
      if (has_inline) {
        *target = inline_value;
      } else if (i + 1 < argc) {
        *target = argv[++i];
      } else {
        cl.error = "option " + std::string(name) + " needs a value";
      }
      continue;
    }
    if (has_inline) {
      cl.error = "unknown option " + std::string(arg);
    } else if (arg == "--mono") {
      cl.options.mono = true;
    } else if (arg == "--utf8") {
      cl.options.lines.host_utf8 = true;
    } else if (arg == "--help" || arg == "-h") {
      cl.help = true;
    } else if (arg == "--version") {
      cl.version = true;
    } else {
      cl.error = "unknown option " + std::string(arg);
    }
  }
  return cl;
}

}  // namespace zarin
