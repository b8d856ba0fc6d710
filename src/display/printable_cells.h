// The screen writer's inner loop for a run of printable ASCII bytes in the ASCII character set:
// each byte becomes a cell with one attribute, until the first byte that is not printable
// (below 20h or from 80h on) or is a "*" that may begin "**" (the start of the host's ZMODEM
// header, which the emulator looks at first). Sixteen bytes at a time where the processor has
// SSE2, so that the length of a word costs no mispredicted branch; byte by byte elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text_video.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarin {

inline constexpr uint8_t kRunStop = '*';

// Whether a run of text ends at bytes[i] (of `readable`): a byte that is not printable, or a
// "*" followed by another or by what is not there yet.
inline bool run_stops_at(const uint8_t* bytes, std::size_t i, std::size_t readable) {
  const uint8_t b = bytes[i];
  if (b < 0x20 || b >= 0x80) return true;
  return b == kRunStop && (i + 1 == readable || bytes[i + 1] == kRunStop);
}

// Writes cells[i] = {bytes[i], attr} for the leading printable bytes, at most `most` of them;
// returns how many. `readable` bytes may be read from `bytes` and `room` cells may be read and
// written back from `cells` (the rest of the row): more than `most` of either only lets the
// block writes go further.
inline std::size_t write_printable_cells(Cell* cells, const uint8_t* bytes, std::size_t most,
                                         std::size_t readable, std::size_t room, uint8_t attr) {
  std::size_t n = 0;
#if defined(__SSE2__)
  constexpr std::size_t kBlock = 16;
  static_assert(sizeof(Cell) == 2);
  const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
  const __m128i below_printable = _mm_set1_epi8(0x1F);
  const __m128i star = _mm_set1_epi8(static_cast<char>(kRunStop));
  const __m128i low_places = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  const __m128i high_places = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
  while (n + kBlock <= readable && n + kBlock <= room && n < most) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n));
    // As signed bytes, 20h-7Fh are exactly those above 1Fh.
    auto printable = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(block, below_printable)));
    // A star followed by another ends the run; the block's last looks at the byte after it.
    if (const auto stars = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, star))); stars != 0) {
      const bool star_after = n + kBlock == readable || bytes[n + kBlock] == kRunStop;
      printable &= ~(stars & (stars >> 1 | (star_after ? 1u << (kBlock - 1) : 0u)));
    }
    std::size_t take = static_cast<std::size_t>(__builtin_ctz(~printable));  // 16 when all are
    if (take > most - n) take = most - n;
    // Each half of the block is eight cells; those past `take` are written back as they were.
    const __m128i keep = _mm_set1_epi16(static_cast<short>(take));
    auto* at = reinterpret_cast<__m128i*>(cells + n);
    auto merge = [](__m128i fresh, __m128i old, __m128i mask) {
      return _mm_or_si128(_mm_and_si128(mask, fresh), _mm_andnot_si128(mask, old));
    };
    _mm_storeu_si128(at, merge(_mm_unpacklo_epi8(block, attrs), _mm_loadu_si128(at),
                               _mm_cmplt_epi16(low_places, keep)));
    _mm_storeu_si128(at + 1, merge(_mm_unpackhi_epi8(block, attrs), _mm_loadu_si128(at + 1),
                                   _mm_cmplt_epi16(high_places, keep)));
    n += take;
    if (take < kBlock) return n;
  }
#endif
  for (; n < most && bytes[n] >= 0x20 && bytes[n] < 0x80; ++n) {
    if (bytes[n] == kRunStop && (n + 1 == readable || bytes[n + 1] == kRunStop)) break;
    cells[n] = Cell{bytes[n], attr};
  }
  return n;
}

}  // namespace zarin
