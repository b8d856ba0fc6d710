/*
 * Loads one block of text on the first run and then moves a start offset through it, page by page.
 * The key loop asks for the next or previous offset, stores it and redraws, while any other key
 * only beeps. Since the block and the offset outlive a run, help opens again on the page last
 * shown.
 */
#include "utilities/help_viewer.h"

#include <new>
#include <string>

#include "frame/system.h"
#include "platform/data_file_name.h"
#include "platform/dos_console.h"
#include "platform/open_file.h"
#include "setup/local_screen.h"

namespace zarin {

namespace {

// Other errors do not count as absence, so they reach the caller without a try at the shipped
// copy.
bool not_there(DosError e) { return e == DosError::kFileNotFound || e == DosError::kPathNotFound; }

}  // namespace

// With "A$B$" and a Ctrl-Z, 5 bytes in all, page 0 ends at 1 and gives 2; page 2 ends at 3, finds
// the Ctrl-Z at 4 and wraps to 0.
uint16_t HelpViewer::next_page_start() const {
  std::size_t end = help_page_start;
  while (end < help_length && help_text[end] != kHelpPageEnd) ++end;
  const std::size_t next = end + 1;
  if (next >= help_length || help_text[next] == kHelpFileEnd) return 0;
  return static_cast<uint16_t>(next);
}

uint16_t HelpViewer::previous_page_start() const {
  // From the first page the scan starts before the last page's "$" and the Ctrl-Z; from any
  // other, at the last byte of the page before.
  const long from = help_page_start == 0 ? long{help_length} - 3 : long{help_page_start} - 2;
  // In the same 5 bytes, page 0 scans from 2, meets the "$" at 1 and returns 2. Page 2 scans from
  // 0, so the loop is skipped and the first page is the answer. Signed offsets let a very short
  // text end the scan at once.
  for (long at = from; at > 0; --at)
    if (help_text[static_cast<std::size_t>(at)] == kHelpPageEnd) return static_cast<uint16_t>(at + 1);
  return 0;
}

std::string_view HelpViewer::load_help() {
  FileSystem& files = sys_.pc.files;
  DosResult<int> opened = files.open(data_file_path(files, sys_.frame.data_directory, kHelpFileName), OpenMode::kRead);
  if (not_there(opened.error)) {
    // The data directory has none of its own: the copy the program was installed with.
    const std::string shipped = sys_.pc.machine.shipped_file(std::string(kHelpFileName));
    if (!shipped.empty()) opened = files.open(shipped, OpenMode::kRead);
  }
  if (!opened.ok()) return help_text_message::kCannotLoad;
  OpenFile file(files, opened.value);
  try {
    help_text.assign(kHelpTextBytes, 0);
  } catch (const std::bad_alloc&) {
    help_text = {};
    return help_text_message::kNoMemory;
  }
  const DosResult<uint32_t> got = files.read(file.handle(), help_text.data(), kHelpTextBytes);
  if (!got.ok()) {
    help_text = {};
    return help_text_message::kCannotLoad;
  }
  help_length = static_cast<uint16_t>(got.value);
  // Set only after a good read, so a failed load is tried again at the next help key.
  help_loaded = 1;
  help_page_start = 0;
  return {};
}

void HelpViewer::show_page() {
  Screen& screen = sys_.screen;
  screen.clear_screen_area();
  screen.clear_status_row();
  screen.cursor_home();
  // The view runs to the end of the text, not to the end of the page.
  const std::string_view page(reinterpret_cast<const char*>(help_text.data()) + help_page_start,
                              help_length - help_page_start);
  dos_write_text(sys_.pc.video, page);
}

void HelpViewer::run_help() {
  SavedScreen saved(sys_, SavedScreen::kOverTerminalPage);
  if (help_loaded != 1) {
    const std::string_view failure = load_help();
    if (!failure.empty()) {
      sys_.waits.show_message(failure);
      sys_.waits.timed_wait(kHelpMessageHundredths);
      return;
    }
  }
  LocalScreen keys(sys_, kTerminalPage);
  show_page();
  for (;;) {
    const MenuKey key = keys.read_menu_key();
    if (key.is_char(menu_key::kEsc) || key.is_char(kCtrlC)) return;
    if (key.is_extended(PcKey::kPgDn)) {
      help_page_start = next_page_start();
    } else if (key.is_extended(PcKey::kPgUp)) {
      help_page_start = previous_page_start();
    } else {
      sys_.waits.beep();
      continue;
    }
    show_page();
  }
}

}  // namespace zarin
