// Select graphic rendition and the light or dark screen. Bold and blink live in both the normal
// and the reverse attribute, so they survive a later reverse; underline only in the current one.
// Faint (2), like italic and concealed, is a rendition the PC screen does not have.
// Under --color the host's colours are the PC's colours of the attribute: the foreground and
// background of the normal attribute, exchanged in the reverse one, so that reverse video
// shows the colours exchanged, as other terminals do.
#include "emulator/emulator.h"

#include "display/screen.h"
#include "frame/start_up_facts.h"
#include "platform/machine.h"
#include "setup/settings.h"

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

// The colour parameters: ANSI's colour order (red before green before blue) in the PC's
// numbers (blue in bit 0, green in bit 1, red in bit 2). The PC's background has no bright
// colours (that bit is blink): 100-107 give the colours of 40-47.
enum class ColourLayer : uint8_t { kNone, kForeground, kBackground };
struct SgrColour {
  ColourLayer layer = ColourLayer::kNone;
  uint8_t colour = 0;
};
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kBrightForeground = 0x08;
constexpr uint8_t kForegroundColours = 30, kBackgroundColours = 40, kBrightForegrounds = 90,
                  kBrightBackgrounds = 100, kDefaultForeground = 39, kDefaultBackground = 49;
// 38 and 48 choose from more colours in the parameters after them, which are no renditions.
constexpr uint8_t kExtendedForeground = 38, kExtendedBackground = 48;

constexpr std::array<SgrColour, kSgrParamMask + 1> make_colour_table() {
  std::array<SgrColour, kSgrParamMask + 1> t{};
  for (uint8_t i = 0; i < 8; ++i) {
    t[kForegroundColours + i] = {ColourLayer::kForeground, kAnsiToPc[i]};
    t[kBackgroundColours + i] = {ColourLayer::kBackground, kAnsiToPc[i]};
    t[kBrightForegrounds + i] = {ColourLayer::kForeground, static_cast<uint8_t>(kAnsiToPc[i] | kBrightForeground)};
    t[kBrightBackgrounds + i] = {ColourLayer::kBackground, kAnsiToPc[i]};
  }
  t[kDefaultForeground] = {ColourLayer::kForeground, kDefaultColour};
  t[kDefaultBackground] = {ColourLayer::kBackground, kDefaultColour};
  return t;
}
constexpr std::array<SgrColour, kSgrParamMask + 1> kSgrColours = make_colour_table();

}  // namespace

void Emulator::select_graphic_rendition() {
  const uint16_t n = stored_params();
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t p = term.params[i] & kSgrParamMask;
    if (p < kSgrTable.size()) {
      (this->*kSgrTable[p])();
    } else if (host_colours_) {
      if (p == kExtendedForeground || p == kExtendedBackground) return;
      select_colour(p);
    }
  }
}

void Emulator::select_colour(uint8_t p) {
  const SgrColour c = kSgrColours[p];
  if (c.layer == ColourLayer::kNone) return;
  (c.layer == ColourLayer::kForeground ? term.colours.fg : term.colours.bg) = c.colour;
  apply_host_colours(term.reverse_attr);
}

void Emulator::apply_host_colours(uint8_t bold_blink) {
  const bool light = settings_.screen_reverse();
  const HostColours& c = term.colours;
  const uint8_t fg = c.fg != kDefaultColour ? c.fg : light ? kBlack : kLightGrey;
  const uint8_t bg = c.bg != kDefaultColour ? c.bg : light ? kLightGrey : kBlack;
  const uint8_t kept = bold_blink & kAttrBoldBlink;
  term.normal_attr = static_cast<uint8_t>(kept | bg << kAttrBackgroundShift | fg);
  term.reverse_attr =
      static_cast<uint8_t>(kept | (fg & kAttrForeground) << kAttrBackgroundShift | bg);
  term.current_attr = c.reverse ? term.reverse_attr : term.normal_attr;
}

void Emulator::normal_rendition() {
  term.normal_attr &= static_cast<uint8_t>(~kAttrBoldBlink);
  term.reverse_attr &= static_cast<uint8_t>(~kAttrBoldBlink);
  term.current_attr = term.normal_attr;
  if (host_colours_) {
    term.colours = HostColours{};
    apply_host_colours(term.reverse_attr);
  }
}

void Emulator::bold() {
  term.current_attr |= kAttrBold;
  term.normal_attr |= kAttrBold;
  term.reverse_attr |= kAttrBold;
}

// Only the monochrome adapter can show underline.
void Emulator::underline() {
  if (facts_.video_mode_code != kVideoModeMono) return;
  term.current_attr = static_cast<uint8_t>((term.current_attr & kUnderlineKeep) | kUnderlineColour);
}

void Emulator::blink() {
  term.current_attr |= kAttrBlink;
  term.normal_attr |= kAttrBlink;
  term.reverse_attr |= kAttrBlink;
}

void Emulator::reverse_video() {
  term.current_attr = term.reverse_attr;
  if (host_colours_) term.colours.reverse = true;
}

// The light and the dark screen differ in nothing but the colours: every cell, the three
// attributes and the saved cursor's attribute exchange foreground and background, so reverse
// video stays reverse and the rendition in force stays in force.
void Emulator::set_screen_reverse(bool on) {
  if (!settings_.set_screen_reverse(on)) return;
  if (host_colours_) {
    apply_host_colours(term.reverse_attr);
    if (term.saved_cursor.saved_attr != kNothingSaved)
      term.saved_cursor.saved_attr = exchange_default_colours(term.saved_cursor.saved_attr);
    screen_.swap_screen_colours(exchange_default_colours);
    return;
  }
  term.normal_attr = swap_colours(term.normal_attr);
  term.reverse_attr = swap_colours(term.reverse_attr);
  term.current_attr = swap_colours(term.current_attr);
  if (term.saved_cursor.saved_attr != kNothingSaved)
    term.saved_cursor.saved_attr = swap_colours(term.saved_cursor.saved_attr);
  screen_.swap_screen_colours();
}

void Emulator::screen_reverse_on() { set_screen_reverse(true); }
void Emulator::screen_reverse_off() { set_screen_reverse(false); }

}  // namespace zarin
