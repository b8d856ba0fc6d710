/*
 * Loads fixed-size data files at start-up and from local screens, and turns the outcome into a
 * message or a retry. Callers pass the file-specific read and create steps in as functions; an
 * empty text from one means success, any other text is shown to the user. load_data_file borrows
 * the terminal cursor and puts it back, while recall_data_file switches display pages and leaves
 * on the local one.
 */
#include "setup/data_file.h"

#include "frame/system.h"
#include "platform/dos_console.h"
#include "platform/open_file.h"
#include "platform/replace_file.h"

namespace zarin {

ReadOutcome read_data_file(FileSystem& files, const std::string& path, uint8_t* into, uint32_t size) {
  const DosResult<int> h = files.open(path, OpenMode::kRead);
  if (!h.ok()) return h.error == DosError::kFileNotFound ? ReadOutcome::kMissing : ReadOutcome::kNotOpened;
  OpenFile file(files, h.value);
  // The bytes go straight into the caller's buffer, so after kFailed it may hold part of a file:
  // 100 bytes read for a size of 165 end that way.
  const DosResult<uint32_t> n = files.read(h.value, into, size);
  // Closed by hand before the verdict, because an error from the close also makes the read fail.
  const DosError closed = file.close();
  if (!n.ok() || n.value != size || closed != DosError::kNone) return ReadOutcome::kFailed;
  return ReadOutcome::kRead;
}

namespace {
constexpr int kRecallPromptRow = 22;

void show_load_message(System& sys, std::string_view text, std::size_t width) {
  std::string padded(text);
  // The padding blanks what a longer text left on the row; a text over the width is not cut.
  if (padded.size() < width) padded.resize(width, ' ');
  dos_write_text(sys.pc.video, padded);
}
}  // namespace

LoadResult load_data_file(System& sys, const DataFileLoad& load) {
  TextVideo& v = sys.pc.video;
  const CursorPos terminal_cursor = v.video_get_cursor();
  v.video_set_cursor(kStatusRow, kLoadMessageColumn);

  bool missing = false;
  std::string_view failure = load.read(missing);
  if (missing) {
    // The outcome of the creation replaces the read's text, so a file that was merely missing
    // still ends in kOk.
    failure = load.create();
    if (failure.empty()) {
      sys.waits.beep();
      show_load_message(sys, load.created, load.message_width);
      sys.waits.timed_wait(kMessageHundredths);
    }
  }
  if (!failure.empty()) {
    show_load_message(sys, failure, load.message_width);
    sys.waits.beep();
    sys.waits.timed_wait(kMessageHundredths);
    sys.waits.beep();
  }
  v.video_set_cursor(terminal_cursor.row, terminal_cursor.col);
  return failure.empty() ? LoadResult::kOk : LoadResult::kFailed;
}

void recall_data_file(System& sys, const std::function<bool()>& read, std::string_view prompt,
                      int local_page) {
  TextVideo& v = sys.pc.video;
  for (;;) {
    v.video_set_page(kTerminalPage);
    if (read()) {
      v.video_set_page(local_page);
      return;
    }
    sys.waits.beep();
    v.video_set_page(local_page);
    v.video_set_cursor(kRecallPromptRow, 0, local_page);
    dos_write_text(v, prompt);
    const uint8_t key = sys.frame.read_key_waiting();
    v.video_set_page(kTerminalPage);
    if (key == 0 || key == kCtrlC) {  // an extended key (F1) gives up, and so does Ctrl-C
      // An extended key arrives as 0 and then its code; the code is taken here so that the next
      // reader does not see it as a keystroke.
      if (key == 0) sys.frame.read_key_waiting();
      v.video_set_page(local_page);
      return;
    }
  }
}

std::string_view create_data_file(FileSystem& files, const std::string& path, const uint8_t* bytes,
                                  uint32_t size, std::string_view disk_full) {
  switch (replace_file(files, path, bytes, size)) {
    case ReplaceStep::kDone: return {};
    case ReplaceStep::kWrite: return disk_full;
    case ReplaceStep::kCommit: return setup_text::kSwapError;
    case ReplaceStep::kRefused:
    case ReplaceStep::kCreate:
    case ReplaceStep::kPutInPlace: break;
  }
  return setup_text::kDirectoryFull;
}

}  // namespace zarin
