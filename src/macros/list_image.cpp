/*
 * Builds a list's memory image from plain strings, in the byte layout of the file.
 */
#include "macros/list_image.h"

#include <algorithm>

namespace zarin {

namespace {
// Blanks go in first to pad a short text; a longer one is cut, so 25 characters keep their first
// 20.
template <std::size_t N>
void fill_field(std::array<uint8_t, N>& field, std::string_view text) {
  field.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
}
}  // namespace

ListLine make_list_line(std::string_view name, std::string_view text) {
  ListLine line{};
  fill_field(line.name, name);
  fill_field(line.text, text);
  line.cr = '\r';
  line.lf = '\n';
  return line;
}

ListBuffer make_list_buffer(const std::array<ListLine, kListLines>& lines) {
  ListBuffer buffer{};
  buffer.lines = lines;
  buffer.end_mark = '$';
  return buffer;
}

}  // namespace zarin
