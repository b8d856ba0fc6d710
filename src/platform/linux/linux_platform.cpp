/*
 * Builds the devices around the user's terminal, hands them out as one Platform and gives the
 * terminal back at the end. Members are built in the order the class declares them, and several
 * steps rely on it: the terminal modes are read before the presenter changes them, and the
 * equipment word needs the presenter and the printers. The destructor runs shutdown, which does
 * its work only once.
 */
#include "platform/linux/linux_platform.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/linux/page_text.h"

namespace zarin {

namespace {

termios modes_of(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

std::string_view terminal_type() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "";
}

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

LinuxPlatform::LinuxPlatform(const LinuxOptions& options)
    : log_file_(options.log.empty() ? nullptr : std::make_unique<LogFile>(options.log)),
      signals_(wake_),
      user_modes_(modes_of(STDOUT_FILENO)),
      presenter_(stdout, stdin, PresenterOptions{options.mono, nullptr}),
      crash_restore_(STDOUT_FILENO, user_modes_, presenter_.exit_sequences()),
      keyboard_(STDIN_FILENO, KeyDecoder(key_family_for(terminal_type()))),
      speaker_(presenter_),
      clipboard_(presenter_),
      printers_(options.lpt1, options.lpt2),
      files_(std::filesystem::current_path().string(), true),
      serial_(make_serial_ports(options.lines, wake_)),
      machine_(video_, presenter_, keyboard_, wake_, signals_, equipment(options.mono)),
      platform_{video_, keyboard_, clock_, speaker_, *serial_, printers_, dos_files_, machine_, clipboard_} {
  // The keyboard is built before the machine, which holds a reference to it, so the link back is
  // made here.
  keyboard_.set_machine(machine_);
}

LinuxPlatform::~LinuxPlatform() { shutdown(); }

uint16_t LinuxPlatform::equipment(bool mono) const {
  // A terminal smaller than the PC's screen is this platform's 40-column display.
  const bool too_small = presenter_.start_rows() < kRows || presenter_.start_columns() < kColumns;
  // Size is tested first, so a small terminal counts as 40 columns even with the mono option.
  const uint16_t video = too_small ? kVideoMode40Colour : mono ? kVideoModeMono : kVideoMode80Colour;
  return static_cast<uint16_t>(printers_.count() << kEquipPrinterShift | video << kEquipVideoShift);
}

void LinuxPlatform::shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  // The terminal is given back before the page text goes out, and the flush keeps buffered output
  // ahead of that direct write.
  presenter_.finish();
  std::fflush(stdout);
  write_all(STDOUT_FILENO, page_text(video_, video_.displayed_page()));
}

}  // namespace zarin
