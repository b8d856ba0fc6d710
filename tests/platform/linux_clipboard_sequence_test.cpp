// The OSC 52 sequence that sets the user's terminal's clipboard: the text as UTF-8 in base64.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/clipboard_sequence.h"

namespace zarin {
namespace {

TEST(ClipboardSequence, TheTextInUtf8AsBase64) {
  struct Case { std::string cp437; const char* base64; } cases[] = {
      {"", ""},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {"line 1\nline 2", "bGluZSAxCmxpbmUgMg=="},  // LF between lines stays LF
      {"\x82", "w6k="},                            // the PC's e acute as U+00E9
      {"\xFF", "wqA="},                            // the blank FFh as a no-break space
      {"\xB3 \xB0", "4pSCIOKWkQ=="},               // a box line and a shade
  };
  for (const Case& c : cases)
    EXPECT_EQ(clipboard_sequence(c.cp437), std::string("\x1b]52;c;") + c.base64 + "\a") << c.cp437;
}

}  // namespace
}  // namespace zarin
