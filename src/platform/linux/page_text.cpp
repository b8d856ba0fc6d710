#include "platform/linux/page_text.h"

#include "platform/cp437_unicode.h"
#include "platform/utf8.h"

namespace zarin {

std::string page_text(const TextVideo& video, int page) {
  std::string text;
  std::size_t kept = 0;  // length of the text up to the last row that was not blank
  for (int row = 0; row < kRows; ++row) {
    int end = kColumns;
    while (end > 0 && cp437_to_unicode(video.cell(row, end - 1, page).ch) == U' ') --end;
    for (int col = 0; col < end; ++col) append_utf8(text, cp437_to_unicode(video.cell(row, col, page).ch));
    text.push_back('\n');
    if (end > 0) kept = text.size();
  }
  text.resize(kept);
  return text;
}

}  // namespace zarin
