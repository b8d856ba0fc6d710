/*
 * Moves the settings record between memory and its file, and resets it to the defaults on request.
 * Loading and recalling both go through read_record, while creating and storing write the record
 * as it stands in memory. A successful load is followed by finish_load, which brings the
 * terminal's character sets and the stop bits in line with the record. Storing and recalling work
 * with setup_page, which load_user_memory sets to 0 on a monochrome adapter, so the load has to
 * come first.
 */
#include "frame/system.h"
#include "platform/data_file_name.h"
#include "platform/replace_file.h"
#include "setup/data_file.h"
#include "setup/setup.h"
#include "setup/setup_screens.h"

namespace zarin {

Setup::Setup(System& sys) : sys_(sys) {}

std::string Setup::params_path() const {
  return data_file_path(sys_.pc.files, sys_.frame.data_directory, kParamsFileName);
}

void Setup::run_setup_screens() { SetupScreens(sys_).run(); }

// The file is read into a scratch record: the settings change only when the whole record
// arrived, never by the part a short or failing read got.
std::string_view Setup::read_record(bool& missing) {
  SettingsRecord scratch = settings.record();
  const ReadOutcome r = read_data_file(sys_.pc.files, params_path(), scratch.bytes(), kSettingsSize);
  // Missing and unopenable files share one message below, so this flag is the only way the caller
  // can tell them apart.
  missing = r == ReadOutcome::kMissing;
  switch (r) {
    case ReadOutcome::kRead: settings.record() = scratch; return {};
    case ReadOutcome::kMissing:
    case ReadOutcome::kNotOpened: return setup_text::kOpenError;
    case ReadOutcome::kFailed: break;
  }
  return setup_text::kAccessError;
}

std::string_view Setup::create_file() {
  return create_data_file(sys_.pc.files, params_path(), settings.record().bytes(), kSettingsSize, setup_text::kDiskFull);
}

void Setup::finish_load() {
  if (settings.uk_character_set()) sys_.term().g0_set = sys_.term().g1_set = kUkSet;
  settings.sync_stop_bits();
}

LoadResult Setup::load_user_memory() {
  // Done before any file access, and regardless of how the load ends.
  if (sys_.frame.video_mode_code == kVideoModeMono) setup_page = 0;
  const LoadResult result = load_data_file(sys_, {[this](bool& missing) { return read_record(missing); },
                                               [this] { return create_file(); }, setup_text::kCreated,
                                               kLoadMessageWidth});
  if (result == LoadResult::kOk) finish_load();
  return result;
}

void Setup::recall_user_memory() {
  recall_data_file(
      sys_,
      [this] {
        bool missing = false;
        // Recall needs only success or failure, and an empty message means success.
        return read_record(missing).empty();
      },
      setup_text::kRecallPrompt, setup_page);
}

// Written beside the old file and put in its place: a store that fails part-way leaves the
// settings stored before as they were.
StoreResult Setup::store_user_memory() {
  TextVideo& v = sys_.pc.video;
  // Page 0 is selected for the duration of the write, and the setup page comes back whether or not
  // it succeeded.
  v.video_set_page(0);
  const ReplaceStep step = replace_file(sys_.pc.files, params_path(), settings.record().bytes(), kSettingsSize);
  v.video_set_page(setup_page);
  return step == ReplaceStep::kDone ? StoreResult::kOk : StoreResult::kFailed;
}

void Setup::select_general_default() {
  settings.restore_general_default();

  TerminalState& t = sys_.term();
  // The record alone does not reset the running terminal, so its character sets, attributes,
  // margins and modes are set here too. Rows count from 0, so 0 to 23 is a full 24-row scrolling
  // region.
  t.g0_set = t.g1_set = kAsciiSet;
  t.active_set = CharsetSlot::kG0;
  sys_.emulator.set_key_table(t.mode_key_table);
  t.normal_attr = kAttrNormal;
  t.reverse_attr = kAttrReverse;
  t.scroll_top = 0;
  t.scroll_bottom = 23;
  t.origin_top = 0;
  t.origin_bottom = 23;
  t.keyboard_locked = t.auto_print = t.printer_controller = t.cursor_key_mode = 0;
}

void Setup::select_tab_default() { settings.restore_tab_default(); }

}  // namespace zarin
