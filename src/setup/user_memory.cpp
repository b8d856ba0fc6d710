#include "frame/system.h"
#include "platform/dos_console.h"
#include "setup/setup.h"
#include "setup/setup_screens.h"

namespace zarin {

Setup::Setup(System& sys) : settings(built_in_settings()), sys_(sys) {}

std::string Setup::params_path() const {
  return sys_.frame.data_directory + std::string(kParamsFileName);
}

uint8_t Setup::setup_entry(uint8_t mode) {
  switch (mode) {
    case 0: SetupScreens(sys_).run(); return 0;
    case 1: return load_user_memory();
    default: sys_.waits.beep(); return 0;
  }
}

// The file is read into a scratch record: the settings change only when the whole record
// arrived, never by the part a short or failing read got.
std::string_view Setup::read_record(bool& missing) {
  FileSystem& fs = sys_.pc.files;
  missing = false;
  const DosResult<int> h = fs.open(params_path(), OpenMode::kRead);
  if (!h.ok()) {
    missing = h.error == DosError::kFileNotFound;
    return setup_text::kOpenError;
  }
  SettingsRecord scratch = settings;
  const DosResult<uint32_t> n = fs.read(h.value, scratch.bytes(), kSettingsSize);
  const DosError closed = fs.close(h.value);
  if (!n.ok() || n.value != kSettingsSize || closed != DosError::kNone) return setup_text::kAccessError;
  settings = scratch;
  return {};
}

std::string_view Setup::create_file() {
  FileSystem& fs = sys_.pc.files;
  const DosResult<int> h = fs.create(params_path());
  if (!h.ok()) return setup_text::kDirectoryFull;
  const DosResult<uint32_t> n = fs.write(h.value, settings.bytes(), kSettingsSize);
  if (!n.ok() || n.value != kSettingsSize) {
    fs.close(h.value);
    return setup_text::kDiskFull;
  }
  if (fs.close(h.value) != DosError::kNone) return setup_text::kSwapError;
  return {};
}

void Setup::show_load_message(std::string_view text) {
  std::string padded(text);
  padded.resize(kLoadMessageWidth, ' ');
  dos_write_text(sys_.pc.video, padded);
}

void Setup::finish_load() {
  if (settings.uk_character_set == 1) sys_.term().g0_set = sys_.term().g1_set = kUkSet;
  if (settings.two_stop_bits == 1) settings.line_setting |= kLineTwoStopBits;
  else settings.line_setting &= static_cast<uint8_t>(~kLineTwoStopBits);
}

uint8_t Setup::load_user_memory() {
  if (sys_.frame.video_mode_code == kVideoModeMono) setup_page = 0;
  TextVideo& v = sys_.pc.video;
  const CursorPos terminal_cursor = v.video_get_cursor();
  v.video_set_cursor(kStatusRow, kLoadMessageColumn);

  bool missing = false;
  std::string_view failure = read_record(missing);
  if (missing) {
    failure = create_file();
    if (failure.empty()) {
      sys_.waits.beep();
      show_load_message(setup_text::kCreated);
      sys_.waits.timed_wait(kMessageHundredths);
    }
  }
  if (!failure.empty()) {
    show_load_message(failure);
    sys_.waits.beep();
    sys_.waits.timed_wait(kMessageHundredths);
    sys_.waits.beep();
    v.video_set_cursor(terminal_cursor.row, terminal_cursor.col);
    return kLoadFailed;
  }
  v.video_set_cursor(terminal_cursor.row, terminal_cursor.col);
  finish_load();
  return kLoadOk;
}

void Setup::recall_user_memory() {
  TextVideo& v = sys_.pc.video;
  for (;;) {
    v.video_set_page(0);
    bool missing = false;
    if (read_record(missing).empty()) {
      v.video_set_page(setup_page);
      return;
    }
    sys_.waits.beep();
    v.video_set_page(setup_page);
    v.video_set_cursor(22, 0, setup_page);
    dos_write_text(v, setup_text::kRecallPrompt);
    const uint8_t key = sys_.frame.read_key_waiting();
    v.video_set_page(0);
    if (key == 0) {  // an extended key gives up
      sys_.frame.read_key_waiting();
      v.video_set_page(setup_page);
      return;
    }
  }
}

uint8_t Setup::store_user_memory() {
  FileSystem& fs = sys_.pc.files;
  TextVideo& v = sys_.pc.video;
  v.video_set_page(0);
  uint8_t result = kStoreFailed;
  DosResult<int> h = fs.open(params_path(), OpenMode::kWrite);
  if (!h.ok() && h.error == DosError::kFileNotFound) h = fs.create(params_path());
  if (h.ok()) {
    const DosResult<uint32_t> n = fs.write(h.value, settings.bytes(), kSettingsSize);
    fs.close(h.value);
    if (n.ok() && n.value == kSettingsSize) result = kStoreOk;
  }
  v.video_set_page(setup_page);
  return result;
}

void Setup::select_general_default() {
  std::copy(settings.default_switches.begin(), settings.default_switches.end(), settings.bytes());
  settings.line_setting = kDefaultLineSetting;
  settings.answerback_delimiter = '.';
  settings.answerback_text[0] = '.';
  settings.turnaround_char = '$';
  settings.mode_code = 0;
  settings.show_escapes = 0;
  settings.transparent_receive = 0;

  TerminalState& t = sys_.term();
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

void Setup::select_tab_default() { settings.tab_stops = tab_default_table(); }

}  // namespace zarin
