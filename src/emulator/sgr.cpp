// Select graphic rendition and the light or dark screen. Bold and blink live in both the normal
// and the reverse attribute, so they survive a later reverse; underline only in the current one.
// Faint (2), like italic and concealed, is a rendition the PC screen does not have.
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
    &Emulator::ignore_sequence,   // 2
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

// The light and the dark screen differ in nothing but the colours: every cell, the three
// attributes and the saved cursor's attribute exchange foreground and background, so reverse
// video stays reverse and the rendition in force stays in force.
void Emulator::set_screen_reverse(bool on) {
  if (!sys_.settings().set_screen_reverse(on)) return;
  term.normal_attr = swap_colours(term.normal_attr);
  term.reverse_attr = swap_colours(term.reverse_attr);
  term.current_attr = swap_colours(term.current_attr);
  if (term.saved_cursor.saved_attr != kNothingSaved)
    term.saved_cursor.saved_attr = swap_colours(term.saved_cursor.saved_attr);
  sys_.screen.swap_screen_colours();
}

void Emulator::screen_reverse_on() { set_screen_reverse(true); }
void Emulator::screen_reverse_off() { set_screen_reverse(false); }

}  // namespace zarin
