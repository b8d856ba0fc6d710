#include "display/screen.h"
#include "display/status_line.h"
#include "emulator/emulator.h"
#include "emulator/terminal_state.h"
#include "frame/beep_wait.h"
#include "frame/start_up_facts.h"
#include "frame/waiting.h"
#include "platform/data_file_name.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/replace_file.h"
#include "platform/text_video.h"
#include "setup/data_file.h"
#include "setup/settings.h"
#include "setup/setup.h"
#include "setup/setup_screens.h"

namespace zarin {

Setup::Setup(TextVideo& video, FileSystem& files, StartUpFacts& facts, Emulator& emulator, Screen& screen,
             StatusLine& status, BeepWait& waits, Waiting& waiting)
    : video_(video),
      files_(files),
      facts_(facts),
      emulator_(emulator),
      screen_(screen),
      status_(status),
      waits_(waits),
      waiting_(waiting) {}

std::string Setup::params_path() const {
  return data_file_path(files_, facts_.data_directory, kParamsFileName);
}

void Setup::run_setup_screens() {
  SetupScreens(*this, emulator_.term, waits_, LocalScreen(video_, screen_, status_, facts_, waiting_, setup_page)).run();
}

// The file is read into a scratch record: the settings change only when the whole record
// arrived, never by the part a short or failing read got.
std::string_view Setup::read_record(bool& missing) {
  SettingsRecord scratch = settings.record();
  const ReadOutcome r = read_data_file(files_, params_path(), scratch.bytes(), kSettingsSize);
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
  return create_data_file(files_, params_path(), settings.record().bytes(), kSettingsSize, setup_text::kDiskFull);
}

void Setup::finish_load() {
  if (settings.uk_character_set()) emulator_.term.g0_set = emulator_.term.g1_set = kUkSet;
  settings.sync_stop_bits();
}

LoadResult Setup::load_user_memory() {
  if (facts_.video_mode_code == kVideoModeMono) setup_page = 0;
  const LoadResult result = load_data_file(video_, waits_, {[this](bool& missing) { return read_record(missing); },
                                               [this] { return create_file(); }, setup_text::kCreated,
                                               kLoadMessageWidth});
  if (result == LoadResult::kOk) finish_load();
  return result;
}

void Setup::recall_user_memory() {
  recall_data_file(
      video_, waits_, waiting_,
      [this] {
        bool missing = false;
        return read_record(missing).empty();
      },
      setup_text::kRecallPrompt, setup_page);
}

// Written beside the old file and put in its place: a store that fails part-way leaves the
// settings stored before as they were.
StoreResult Setup::store_user_memory() {
  TextVideo& v = video_;
  v.video_set_page(0);
  const ReplaceStep step = replace_file(files_, params_path(), settings.record().bytes(), kSettingsSize);
  v.video_set_page(setup_page);
  return step == ReplaceStep::kDone ? StoreResult::kOk : StoreResult::kFailed;
}

void Setup::select_general_default() {
  settings.restore_general_default();

  TerminalState& t = emulator_.term;
  t.g0_set = t.g1_set = kAsciiSet;
  t.active_set = CharsetSlot::kG0;
  emulator_.set_key_table(t.mode_key_table);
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
