/*
 * Turns argv into a CommandLine: each argument is looked up in one table of options, its value is
 * checked according to the kind the table gives, and the row's own function stores it. The first
 * mistake ends the parse and comes back as text in error, with the options before it already
 * stored, so a caller has to look at error before the rest. Values are checked for their form and,
 * for files, with stat. That --mono beats --color is settled after the loop, so their order does
 * not matter.
 */
#include "platform/linux/command_line.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/linux/key_help.h"
#include "platform/linux/printers.h"

namespace zarin {

namespace {

// Plain text, not built from kOptions or the constants: a new option, or a changed default such as
// the 10000 lines, has to be written here as well. It ends with an empty line because help_text
// appends the key help directly.
constexpr std::string_view kUsage =
    "Usage: zarin [--com1 LINE] [--com2 LINE] [--lpt1 PRINTER] [--lpt2 PRINTER]\n"
    "             [--mono] [--utf8] [--terminfo] [--help] [--version]\n"
    "             [--color] [--log FILE] [--scrollback N]\n"
    "\n"
    "A VT102/VT52 terminal with setup screens, a dialing directory, macro keys and\n"
    "file transfer (XMODEM, YMODEM, and ZMODEM, which the host's sz or rz also\n"
    "starts), run in this terminal, with a box that shows how far a transfer has got.\n"
    "It needs 80 columns and 25 lines; a smaller window is asked to grow (xterm and\n"
    "the terminals that follow it do).\n"
    "\n"
    "Options:\n"
    "  --com1 LINE      what COM1 is (default /dev/ttyS0)\n"
    "  --com2 LINE      what COM2 is (default /dev/ttyS1)\n"
    "  --lpt1 PRINTER   what LPT1 is (default: no printer)\n"
    "  --lpt2 PRINTER   what LPT2 is (default: no printer)\n"
    "  --mono           a monochrome adapter: underline shown, no colours\n"
    "  --utf8           the host speaks UTF-8: its text shows in the PC's characters\n"
    "                   (others as a shaded block), typed characters go in UTF-8\n"
    "  --color          the host's colours (SGR 30-37, 40-47, 90-97, 39, 49) shown in\n"
    "                   the PC's; exec: programs are told TERM=zarin-color\n"
    "  --log FILE       append every line the host sends to FILE as text, each\n"
    "                   stamped with its date and time to the millisecond\n"
    "  --scrollback N   keep the last N lines that scrolled off the screen (default\n"
    "                   10000, 0: none); Alt-V or Shift-PgUp shows them\n"
    "  --terminfo       print the terminal description of ZARIN (terminfo source),\n"
    "                   e.g. for a host:  zarin --terminfo | ssh HOST tic -x -\n"
    "  --help           this text\n"
    "  --version        the program's version\n"
    "\n"
    "LINE is one of:\n"
    "  DEVICE[@SPEED]   a serial device, e.g. /dev/ttyUSB0; @SPEED sets a speed above\n"
    "                   the 9600 bit/s the setup can choose (the setup keeps its own)\n"
    "  exec:COMMAND     COMMAND run on a pty as the host, told TERM=zarin (zarin-nam\n"
    "                   while auto wrap is off) and a plain ASCII character type\n"
    "  tcp:HOST:PORT    a TCP connection; PORT is a number from 1 to 65535\n"
    "  telnet:HOST:PORT[@SPEED]  a serial port on the network (ser2net, a terminal\n"
    "                   server) over telnet; where the server has RFC 2217, the port\n"
    "                   is set up as SETUP B says (or at SPEED), with break and the\n"
    "                   modem signals\n"
    "A line that cannot be opened, or goes away, is shown as such and stays dead:\n"
    "keys typed beep. Ctrl-F10 or Alt-R opens it again; the setup can pick the\n"
    "other port.\n"
    "\n"
    "PRINTER is one of:\n"
    "  FILE             a file the printed characters are appended to\n"
    "  |COMMAND         a command the printed characters are piped into, e.g. '|lpr'\n"
    "  DEVICE           a printer device, e.g. /dev/usb/lp0\n"
    "\n"
    "Environment:\n"
    "  ZARIN=DIR        the directory of params.dat, macro.dat, dialer.dat and\n"
    "                   help.dat (default: $XDG_CONFIG_HOME/zarin, ~/.config/zarin)\n"
    "  COMSPEC=PROGRAM  the shell that Alt-F runs (default: $SHELL)\n"
    "\n"
    "At the Ctrl-F3 (receive) and Ctrl-F4 (transmit) prompts, NAME=y is YMODEM batch:\n"
    "received into the directory NAME (empty: the current one), or sent as the files\n"
    "NAME names (several, with wildcards), e.g. for sb and rb on the host.\n"
    "\n";

constexpr std::string_view kTcpPrefix = "tcp:";
constexpr std::string_view kTelnetPrefix = "telnet:";
constexpr std::string_view kExecPrefix = "exec:";
constexpr char kPipePrefix = '|';
constexpr unsigned long kHighestPort = 65535;
// As many digits as 65535 has. Checked before std::stoul, so a long run of digits cannot make it
// throw.
constexpr std::size_t kPortDigits = 5;
// A line of history takes 160 bytes: a million of them is 160 MB.
constexpr unsigned long kMostScrollbackLines = 1000000;
// As many digits as 1000000 has; 9999999 still gets past this and is refused by the limit itself.
constexpr std::size_t kMostCountDigits = 7;

// The kind of value an option takes. It picks the check in parse_command_line, and kNone also
// means that no argument is consumed and that NAME=VALUE is refused.
enum class Value { kNone, kLine, kPrinter, kFile, kCount };

// An empty alias means there is none. The take function does no checking of its own: it relies on
// the parser having passed the value first, as --scrollback does when it calls std::stoul.
struct OptionRow {
  std::string_view name;
  std::string_view alias;
  Value value;
  void (*take)(CommandLine& cl, std::string_view value);
};

// Every option once: the table the parser reads.
constexpr OptionRow kOptions[] = {
    {"--com1", "", Value::kLine, [](CommandLine& cl, std::string_view v) { cl.options.lines.com1 = v; }},
    {"--com2", "", Value::kLine, [](CommandLine& cl, std::string_view v) { cl.options.lines.com2 = v; }},
    {"--lpt1", "", Value::kPrinter, [](CommandLine& cl, std::string_view v) { cl.options.lpt1 = v; }},
    {"--lpt2", "", Value::kPrinter, [](CommandLine& cl, std::string_view v) { cl.options.lpt2 = v; }},
    {"--mono", "", Value::kNone, [](CommandLine& cl, std::string_view) { cl.options.mono = true; }},
    {"--utf8", "", Value::kNone, [](CommandLine& cl, std::string_view) { cl.options.lines.host_utf8 = true; }},
    {"--color", "", Value::kNone, [](CommandLine& cl, std::string_view) { cl.options.lines.colour = true; }},
    {"--log", "", Value::kFile, [](CommandLine& cl, std::string_view v) { cl.options.log = v; }},
    {"--scrollback", "", Value::kCount, [](CommandLine& cl, std::string_view v) { cl.scrollback_lines = std::stoul(std::string(v)); }},
    {"--terminfo", "", Value::kNone, [](CommandLine& cl, std::string_view) { cl.terminfo = true; }},
    {"--help", "-h", Value::kNone, [](CommandLine& cl, std::string_view) { cl.help = true; }},
    {"--version", "", Value::kNone, [](CommandLine& cl, std::string_view) { cl.version = true; }},
};

// The pointer leads into the static table, so it also identifies the option: -h and --help give
// the same row. The test for an empty alias keeps an empty argument from matching the first row
// without one.
const OptionRow* find_option(std::string_view name) {
  for (const OptionRow& row : kOptions)
    if (name == row.name || (!row.alias.empty() && name == row.alias)) return &row;
  return nullptr;
}

// What is wrong with a LINE, or empty. Only the forms are checked here; whether the device,
// program or host is there shows when the line is opened.
std::string line_mistake(std::string_view name, std::string_view line) {
  // A device path or an exec: command leaves here unchecked; only the two network forms have a
  // syntax to verify.
  const bool telnet = line.starts_with(kTelnetPrefix);
  if (!telnet && !line.starts_with(kTcpPrefix)) return {};
  const std::string_view kind = telnet ? kTelnetPrefix : kTcpPrefix;
  std::string_view host_port = line.substr(kind.size());
  // With no @ the rfind gives npos and the whole text stays. From telnet:box:2001@9600 this leaves
  // box:2001.
  if (telnet) host_port = host_port.substr(0, host_port.rfind('@'));  // the speed shows when it is opened
  // The last colon divides host from port, so a host may hold colons itself: ::1:23 splits into
  // ::1 and 23.
  const std::size_t colon = host_port.rfind(':');
  const std::string_view port = colon == std::string_view::npos ? "" : host_port.substr(colon + 1);
  // std::stoul alone would accept a sign or leading blanks and throw on letters. Whatever fails
  // here becomes port 0, which the range test below refuses.
  const bool digits = !port.empty() && port.size() <= kPortDigits &&
                      std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
  const unsigned long number = digits ? std::stoul(std::string(port)) : 0;
  // Tested before the port, because without a colon the port is empty too and would get the less
  // helpful message. A colon at 0 means an empty host, as in tcp::23.
  if (colon == std::string_view::npos || colon == 0)
    return std::string(name) + " " + std::string(line) + ": expected " + std::string(kind) + "HOST:PORT";
  if (number < 1 || number > kHighestPort)
    return std::string(name) + " " + std::string(line) + ": the port must be a number from 1 to 65535";
  return {};
}

// A FILE is appended to, and made in its directory when it is not there.
std::string appended_file_mistake(const std::string& what, const std::string& path, std::string_view use) {
  struct stat st {};
  // Anything there that is not a directory will do, whether a plain file, a pipe or a device.
  if (stat(path.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? what + ": a directory, not a file to " + std::string(use) : std::string();
  const std::size_t slash = path.rfind('/');
  // The directory is "." for out.txt, "/" for /out.txt and "logs" for logs/out.txt. The root needs
  // its own case, since the text before its slash is empty.
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // Only the last part of the path may be absent. Write permission is not tested, so making the
  // file can still fail later.
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return what + ": there is no directory " + dir + " to make the file in";
  return {};
}

// A count of lines: digits only, at most kMostScrollbackLines.
std::string count_mistake(std::string_view name, std::string_view count) {
  // The count must not be empty: all_of accepts an empty text and std::stoul would then throw. The
  // parser refuses empty values before it calls this.
  const bool digits = count.size() <= kMostCountDigits &&
                      std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits && std::stoul(std::string(count)) <= kMostScrollbackLines) return {};
  return std::string(name) + " " + std::string(count) + ": the number of lines must be from 0 to " +
         std::to_string(kMostScrollbackLines);
}

// The printer must not be empty, as front() is read at once; the parser sees to that.
std::string printer_mistake(std::string_view name, std::string_view printer) {
  const std::string what = std::string(name) + " " + std::string(printer);
  // Blanks alone after the bar count as no command, so "|" and "|  " are both refused.
  if (printer.front() == kPipePrefix &&
      printer.find_first_not_of(" \t", 1) == std::string_view::npos)
    return what + ": the command to pipe into is missing";
  // These are forms of a LINE. Without this test tcp:box:23 would pass as the name of a file to
  // append to; a file really called that can be given as ./tcp:box:23.
  if (printer.starts_with(kExecPrefix) || printer.starts_with(kTcpPrefix) || printer.starts_with(kTelnetPrefix))
    return what + ": not a printer; give a FILE, |COMMAND or DEVICE";
  const std::string path(printer);
  // Neither a command nor a device is a file to be made, so the directory test does not apply to
  // them.
  if (printer.front() == kPipePrefix || is_printer_device(path)) return {};
  return appended_file_mistake(what, path, "print into");
}

std::string log_mistake(std::string_view name, std::string_view log) {
  return appended_file_mistake(std::string(name) + " " + std::string(log), std::string(log), "log into");
}

}  // namespace

std::string help_text() {
  std::string text(kUsage);
  text += kAlternativeKeysHelp;
  return text;
}

// Starts at 1 to pass over the program's name. Arguments that are not options have no place here
// and end as unknown options.
CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine cl;
  std::vector<const OptionRow*> given;
  for (int i = 1; i < argc && cl.error.empty(); ++i) {
    const std::string_view arg = argv[i];
    std::string_view name = arg;
    std::string_view value;
    bool has_inline = false;
    // Split at the first =, so --log=a=b gives the value a=b. Only names with two dashes take this
    // form; -h=x stays whole and is unknown.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_inline = true;
    }
    const OptionRow* row = find_option(name);
    // A switch given a value, such as --mono=1, is reported with the whole argument, just like an
    // unknown name.
    if (row == nullptr || (has_inline && row->value == Value::kNone)) {
      cl.error = "unknown option " + std::string(arg);
      break;
    }
    // Compares rows, not spellings, so -h followed by --help counts as given twice.
    if (std::find(given.begin(), given.end(), row) != given.end()) {
      cl.error = "option " + std::string(row->name) + " given twice";
      break;
    }
    given.push_back(row);
    if (row->value != Value::kNone) {
      // The next argument is taken whatever it looks like: --log --mono names a file called
      // --mono. An inline value that is empty does not reach for the next argument.
      if (!has_inline && i + 1 < argc) value = argv[++i];
      // Catches both --log= and an option at the end of the line. The checks below depend on it,
      // since they read the first character or convert the text.
      if (value.empty()) {
        cl.error = "option " + std::string(name) + " needs a value";
        break;
      }
      switch (row->value) {
        case Value::kLine: cl.error = line_mistake(name, value); break;
        case Value::kPrinter: cl.error = printer_mistake(name, value); break;
        case Value::kFile: cl.error = log_mistake(name, value); break;
        case Value::kCount: cl.error = count_mistake(name, value); break;
        case Value::kNone: break;
      }
    }
    // Stored only after its check has passed; a refused value leaves the field as it was.
    if (cl.error.empty()) row->take(cl, value);
  }
  // The monochrome adapter has no colours: its attribute bits mean underline and reverse.
  if (cl.options.mono) cl.options.lines.colour = false;
  return cl;
}

}  // namespace zarin
