// zarin: reads the command line, builds the linux platform in the user's terminal, runs the
// system from its banner to its end and gives the terminal back.
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "frame/system.h"
#include "platform/linux/command_line.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/presenter.h"
#include "platform/linux/terminal_description.h"
#include "platform/linux/terminal_fit.h"

namespace {
constexpr int kUsageError = 2;
constexpr int kCannotStart = 1;
constexpr int kInternalError = 70;
}  // namespace

int main(int argc, char** argv) {
  using namespace zarin;
  const CommandLine cl = parse_command_line(argc, argv);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "zarin: %s\nTry 'zarin --help' for the options.\n", cl.error.c_str());
    return kUsageError;
  }
  if (cl.help) {
    std::fputs(help_text().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::fwrite(kVersionText.data(), 1, kVersionText.size(), stdout);
    return 0;
  }
  if (cl.terminfo) {
    const std::string_view source = terminfo_source();
    std::fwrite(source.data(), 1, source.size(), stdout);
    return 0;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("zarin: needs a terminal as standard input and output\n", stderr);
    return kCannotStart;
  }
  // Before the banner: a terminal that cannot show the PC's screen is told so at once.
  const TerminalFit fit(STDOUT_FILENO);
  if (!fit.refusal().empty()) {
    std::fprintf(stderr, "zarin: %s\n", fit.refusal().c_str());
    return kCannotStart;
  }
  use_utf8_locale();
  try {
    LinuxPlatform machine(cl.options);
    int status = 0;
    try {
      System sys(machine.platform());
      sys.emulator.set_host_utf8(cl.options.lines.host_utf8);
      sys.emulator.set_host_colours(cl.options.lines.colour);
      if (AppendFile* log = machine.log_file()) sys.emulator.session_log.start(*log);
      sys.history.set_capacity(cl.scrollback_lines);
      status = sys.run();
    } catch (const std::exception& e) {
      machine.shutdown();
      std::fprintf(stderr, "zarin: internal error: %s\n", e.what());
      return kInternalError;
    }
    machine.shutdown();
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zarin: %s\n", e.what());
    return kCannotStart;
  }
}
