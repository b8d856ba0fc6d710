/*
 * Moves a list between its buffer and its data file, always as one block of the full file size.
 * Loading and recalling share one read, which reports by message text, where an empty text means
 * success. Creating and storing write the buffer as it stands.
 */
#include "macros/list_file.h"

#include <algorithm>

#include "frame/system.h"
#include "platform/data_file_name.h"
#include "platform/replace_file.h"
#include "setup/data_file.h"

namespace zarin {

std::string ListFile::path() const {
  return data_file_path(sys_.pc.files, sys_.frame.data_directory, kind.file_name);
}

std::string_view ListFile::read_list(bool& missing) {
  // Into a copy first: a read that fails part-way leaves the list as it was.
  std::array<uint8_t, kListFileSize> image;
  const ReadOutcome r = read_data_file(sys_.pc.files, path(), image.data(), kListFileSize);
  missing = r == ReadOutcome::kMissing;
  switch (r) {
    // The only place where the buffer changes. When the file is missing, the buffer keeps its
    // contents, at first start the defaults, and create_list writes those.
    case ReadOutcome::kRead: std::copy(image.begin(), image.end(), buffer.bytes()); return {};
    case ReadOutcome::kMissing:
    case ReadOutcome::kNotOpened: return kind.texts.open_error;
    case ReadOutcome::kFailed: break;
  }
  return kind.texts.access_error;
}

std::string_view ListFile::create_list() {
  return create_data_file(sys_.pc.files, path(), buffer.bytes(), kListFileSize, kind.texts.disk_full);
}

LoadResult ListFile::load_list_file() {
  // Set before loading, since recall, store and the editor all use this page later.
  if (sys_.frame.video_mode_code == kVideoModeMono) page = 0;
  return load_data_file(sys_, {[this](bool& missing) { return read_list(missing); },
                               [this] { return create_list(); }, kind.texts.created, kind.load_message_width});
}

void ListFile::recall_list_file() {
  recall_data_file(
      sys_,
      [this] {
        bool missing = false;
        return read_list(missing).empty();
      },
      kind.texts.recall_prompt, page);
}

StoreResult ListFile::store_list_file() {
  TextVideo& v = sys_.pc.video;
  v.video_set_page(kTerminalPage);
  const ReplaceStep step = replace_file(sys_.pc.files, path(), buffer.bytes(), kListFileSize);
  // Runs after success and failure alike, so the editor gets its page back before it shows the
  // result.
  v.video_set_page(page);
  return step == ReplaceStep::kDone ? StoreResult::kOk : StoreResult::kFailed;
}

}  // namespace zarin
