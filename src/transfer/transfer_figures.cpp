/*
 * Turns the byte counts, times and foreign text of a transfer into short strings for display. The
 * number functions use integer arithmetic only and build on one another: the summary takes its
 * size, duration and rate from the functions above it. shown_text stands apart, and yields one
 * byte for each displayed column, so its width is a count of columns.
 */
#include "transfer/transfer_figures.h"

#include <array>
#include <cstdio>

#include "platform/cp437_unicode.h"
#include "platform/utf8.h"

namespace zarin {

namespace {
constexpr uint64_t kUnitStep = 1000;
constexpr uint64_t kTenths = 10;
constexpr uint64_t kHundredthsPerSecond = 100;
constexpr uint64_t kSecondsPerMinute = 60;
constexpr uint8_t kUnknownGlyph = '?';
constexpr std::string_view kCut = "...";
constexpr std::array<std::string_view, 3> kUnits = {"B", "kB", "MB"};
}  // namespace

std::string size_text(uint64_t bytes) {
  if (bytes < kUnitStep) return std::to_string(bytes) + " B";
  uint64_t divisor = kUnitStep;
  std::size_t unit = 1;
  // Adding half the divisor rounds to the nearest tenth: 4,149 bytes give 41, shown as "4.1 kB".
  uint64_t tenths = (bytes * kTenths + divisor / 2) / divisor;
  // Up a unit while the figure would read 1000.0 or more.
  while (unit + 1 < kUnits.size() && tenths >= kUnitStep * kTenths) {
    // Tested after rounding: 999,950 bytes round to 1000.0 kB and so become "1.0 MB". MB is the
    // last unit, so its figure may pass 1000.
    divisor *= kUnitStep;
    ++unit;
    tenths = (bytes * kTenths + divisor / 2) / divisor;
  }
  return std::to_string(tenths / kTenths) + "." + std::to_string(tenths % kTenths) + " " +
         std::string(kUnits[unit]);
}

std::string duration_text(uint64_t hundredths) {
  // Rounded before the split into minutes, so 5950 hundredths read "1:00" and not "0:60". Minutes
  // are not carried into hours: an hour is "60:00".
  const uint64_t seconds = (hundredths + kHundredthsPerSecond / 2) / kHundredthsPerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / kSecondsPerMinute),
                static_cast<unsigned long long>(seconds % kSecondsPerMinute));
  return text;
}

std::string rate_text(uint64_t bytes, uint64_t hundredths) {
  if (bytes == 0 || hundredths == 0) return "0 B/s";
  // Multiplied first to keep the precision: 1,000,000 bytes in 250 hundredths make 400,000 a
  // second, "400.0 kB/s".
  return size_text(bytes * kHundredthsPerSecond / hundredths) + "/s";
}

std::string summary_text(unsigned files, uint64_t bytes, uint64_t hundredths) {
  return std::to_string(files) + (files == 1 ? " file, " : " files, ") + size_text(bytes) + " in " +
         duration_text(hundredths) + ", " + rate_text(bytes, hundredths);
}

std::string grouped_digits(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits is left: in "1234567" before the 2 and the
    // 5. The test of i keeps one from leading "123456".
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string shown_text(std::string_view text, std::size_t width) {
  std::string shown;
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    const Utf8Decoder::Step step = decoder.feed(b);
    if (step == Utf8Decoder::Step::kBroken) {  // the byte begins afresh
      shown += static_cast<char>(kUnknownGlyph);
      // i stays where it is, so the same byte is fed again as the start of a new character.
      continue;
    }
    ++i;
    if (step == Utf8Decoder::Step::kMore) continue;
    if (step == Utf8Decoder::Step::kMalformed) {
      shown += static_cast<char>(kUnknownGlyph);
      continue;
    }
    const int pc = unicode_to_cp437(decoder.character());
    // The result is tested as well as the character, because PC codes up to 1Fh have glyphs but
    // are also control codes.
    const bool shows = decoder.character() >= 0x20 && decoder.character() != 0x7F && pc > 0x1F;
    shown += static_cast<char>(shows ? static_cast<uint8_t>(pc) : kUnknownGlyph);
  }
  // The text ended inside a UTF-8 sequence.
  if (decoder.pending()) shown += static_cast<char>(kUnknownGlyph);
  if (shown.size() <= width) return shown;
  // No room for the dots and any text, so the start alone is kept.
  if (width <= kCut.size()) return shown.substr(0, width);
  // An odd column goes to the start: width 10 leaves 7, so 4 from the start and 3 from the end.
  const std::size_t tail = (width - kCut.size()) / 2;
  const std::size_t head = width - kCut.size() - tail;
  return shown.substr(0, head) + std::string(kCut) + shown.substr(shown.size() - tail);
}

}  // namespace zarin
