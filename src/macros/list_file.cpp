#include "macros/list_file.h"

#include <algorithm>

#include "frame/system.h"
#include "platform/dos_console.h"
#include "platform/open_file.h"
#include "platform/replace_file.h"

namespace zarin {

namespace {
constexpr int kRecallPromptRow = 22;
}  // namespace

std::string ListFile::path() const { return sys_.frame.data_directory + std::string(kind.file_name); }

std::string_view ListFile::read_list(bool& missing) {
  FileSystem& fs = sys_.pc.files;
  missing = false;
  const DosResult<int> h = fs.open(path(), OpenMode::kRead);
  if (!h.ok()) {
    missing = h.error == DosError::kFileNotFound;
    return kind.texts.open_error;
  }
  OpenFile file(fs, h.value);
  std::array<uint8_t, kListFileSize> image;
  const DosResult<uint32_t> n = fs.read(h.value, image.data(), kListFileSize);
  const DosError closed = file.close();
  if (!n.ok() || n.value != kListFileSize || closed != DosError::kNone) return kind.texts.access_error;
  std::copy(image.begin(), image.end(), buffer.bytes());
  return {};
}

std::string_view ListFile::create_list() {
  switch (replace_file(sys_.pc.files, path(), buffer.bytes(), kListFileSize)) {
    case ReplaceStep::kDone: return {};
    case ReplaceStep::kWrite: return kind.texts.disk_full;
    case ReplaceStep::kCommit: return setup_text::kSwapError;
    case ReplaceStep::kRefused:
    case ReplaceStep::kCreate:
    case ReplaceStep::kPutInPlace: break;
  }
  return setup_text::kDirectoryFull;
}

void ListFile::show_load_message(std::string_view text) {
  std::string padded(text);
  padded.resize(std::max(padded.size(), kind.load_message_width), ' ');
  dos_write_text(sys_.pc.video, padded);
}

uint8_t ListFile::load_list_file() {
  if (sys_.frame.video_mode_code == kVideoModeMono) page = 0;
  TextVideo& v = sys_.pc.video;
  const CursorPos terminal_cursor = v.video_get_cursor();
  v.video_set_cursor(kStatusRow, kLoadMessageColumn);

  bool missing = false;
  std::string_view failure = read_list(missing);
  if (missing) {
    failure = create_list();
    if (failure.empty()) {
      sys_.waits.beep();
      show_load_message(kind.texts.created);
      sys_.waits.timed_wait(kMessageHundredths);
    }
  }
  if (!failure.empty()) {
    show_load_message(failure);
    sys_.waits.beep();
    sys_.waits.timed_wait(kMessageHundredths);
    sys_.waits.beep();
  }
  v.video_set_cursor(terminal_cursor.row, terminal_cursor.col);
  return failure.empty() ? kLoadOk : kLoadFailed;
}

void ListFile::recall_list_file() {
  TextVideo& v = sys_.pc.video;
  for (;;) {
    v.video_set_page(kTerminalPage);
    bool missing = false;
    if (read_list(missing).empty()) {
      v.video_set_page(page);
      return;
    }
    sys_.waits.beep();
    v.video_set_page(page);
    v.video_set_cursor(kRecallPromptRow, 0, page);
    dos_write_text(v, kind.texts.recall_prompt);
    const uint8_t key = sys_.frame.read_key_waiting();
    v.video_set_page(kTerminalPage);
    if (key == 0) {  // an extended key gives up
      sys_.frame.read_key_waiting();
      v.video_set_page(page);
      return;
    }
  }
}

uint8_t ListFile::store_list_file() {
  TextVideo& v = sys_.pc.video;
  v.video_set_page(kTerminalPage);
  const ReplaceStep step = replace_file(sys_.pc.files, path(), buffer.bytes(), kListFileSize);
  v.video_set_page(page);
  return step == ReplaceStep::kDone ? kStoreOk : kStoreFailed;
}

}  // namespace zarin
