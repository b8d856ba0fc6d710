// What stays in the user's terminal after the end: the displayed page as text.
#include <gtest/gtest.h>

#include "platform/linux/page_text.h"

namespace zarin {
namespace {

TEST(PageText, RowsUpToTheLastTextTrimmedAsUtf8) {
  TextVideo video;
  EXPECT_EQ(page_text(video, 0), "");
  const std::string line = "ZARIN Terminated...";
  for (std::size_t i = 0; i < line.size(); ++i)
    video.set_cell(1, static_cast<int>(i), Cell{static_cast<uint8_t>(line[i]), 0x07});
  video.set_cell(3, 2, Cell{0xDA, 0x07});
  video.set_cell(3, 3, Cell{0x00, 0x07});  // shown blank, kept inside the row
  video.set_cell(3, 4, Cell{0xC4, 0x07});
  video.set_cell(3, 5, Cell{0xFF, 0x07});  // trailing blank glyph
  EXPECT_EQ(page_text(video, 0), "\nZARIN Terminated...\n\n  \xE2\x94\x8C \xE2\x94\x80\n");
  EXPECT_EQ(page_text(video, 1), "");
}

}  // namespace
}  // namespace zarin
