// Select graphic rendition and the light or dark screen. Bold and blink live in both the normal
// and the reverse attribute, so they survive a later reverse; underline only in the current one.
#include "emulator/emulator.h"
#include "frame/system.h"

namespace zarin {

namespace {

constexpr uint8_t kSgrParamMask = 0x7F;
constexpr uint8_t kUnderlineKeep = 0xF8;
constexpr uint8_t kUnderlineColour = 0x01;

constexpr std::array<Emulator::SequenceAction, 8> kSgrTable = {
    &Emulator::normal_rendition,  // 0
    &Emulator::bold,              // 1
    &Emulator::clear_and_home,    // 2
    &Emulator::ignore_sequence,   // 3
    &Emulator::underline,         // 4
    &Emulator::blink,             // 5
    &Emulator::ignore_sequence,   // 6
    &Emulator::reverse_video,     // 7
};

}  // namespace

void Emulator::select_graphic_rendition() {
  const uint16_t n = stored_params();
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t p = term.params[i] & kSgrParamMask;
    if (p < kSgrTable.size()) (this->*kSgrTable[p])();
  }
}

void Emulator::normal_rendition() {
  term.normal_attr &= static_cast<uint8_t>(~kAttrBoldBlink);
  term.reverse_attr &= static_cast<uint8_t>(~kAttrBoldBlink);
  term.current_attr = term.normal_attr;
}

void Emulator::bold() {
  term.current_attr |= kAttrBold;
  term.normal_attr |= kAttrBold;
  term.reverse_attr |= kAttrBold;
}

void Emulator::clear_and_home() {
  sys_.screen.clear_screen_area();
  sys_.screen.cursor_home();
}

// Only the monochrome adapter can show underline.
void Emulator::underline() {
  if (sys_.frame.video_mode_code != kVideoModeMono) return;
  term.current_attr = static_cast<uint8_t>((term.current_attr & kUnderlineKeep) | kUnderlineColour);
}

void Emulator::blink() {
  term.current_attr |= kAttrBlink;
  term.normal_attr |= kAttrBlink;
  term.reverse_attr |= kAttrBlink;
}

void Emulator::reverse_video() { term.current_attr = term.reverse_attr; }

// The two renditions swap their colours, each keeping its bold and blink, and the screen is
// repainted for the new background.
void Emulator::set_screen_reverse(uint8_t on) {
  SettingsRecord& s = sys_.settings();
  if (s.screen_reverse == on) return;
  s.screen_reverse = on;
  const uint8_t normal_base = on == 1 ? kAttrReverse : kAttrNormal;
  const uint8_t reverse_base = on == 1 ? kAttrNormal : kAttrReverse;
  const uint8_t normal = static_cast<uint8_t>((term.reverse_attr & kAttrBoldBlink) | normal_base);
  term.reverse_attr = static_cast<uint8_t>((term.normal_attr & kAttrBoldBlink) | reverse_base);
  term.current_attr = term.normal_attr = normal;
  sys_.screen.refresh_screen_background();
}

void Emulator::screen_reverse_on() { set_screen_reverse(1); }
void Emulator::screen_reverse_off() { set_screen_reverse(0); }

}  // namespace zarin
