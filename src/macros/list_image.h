// The list file shared by MACRO.DAT and DIALER.DAT: ten 72-byte lines (a 20-byte name, a
// 50-byte text, CR LF), 720 bytes read and written as they stand, and the 721-byte buffer that
// holds one in memory with a "$" behind it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zarin {

inline constexpr int kListLines = 10;
inline constexpr int kListNameSize = 20;
inline constexpr int kListTextSize = 50;
inline constexpr int kListLineSize = 72;
inline constexpr std::size_t kListFileSize = 720;
inline constexpr std::size_t kListBufferSize = kListFileSize + 1;

struct ListLine {
  std::array<uint8_t, kListNameSize> name;
  std::array<uint8_t, kListTextSize> text;
  uint8_t cr;
  uint8_t lf;
};

struct ListBuffer {
  std::array<ListLine, kListLines> lines;
  uint8_t end_mark;  // "$"

  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
  // Byte col of line i: the editor's row and column address the buffer directly.
  uint8_t& at(int line, int col) { return bytes()[line * kListLineSize + col]; }
};

static_assert(sizeof(ListLine) == kListLineSize);
static_assert(offsetof(ListLine, name) == 0);
static_assert(offsetof(ListLine, text) == 20);
static_assert(offsetof(ListLine, cr) == 70);
static_assert(offsetof(ListLine, lf) == 71);
static_assert(sizeof(ListBuffer) == kListBufferSize);
static_assert(offsetof(ListBuffer, end_mark) == kListFileSize);

// A line of this name and text, each padded with blanks to its field, then CR LF.
ListLine make_list_line(std::string_view name, std::string_view text);
// The buffer of these ten lines with its "$".
ListBuffer make_list_buffer(const std::array<ListLine, kListLines>& lines);

}  // namespace zarin
