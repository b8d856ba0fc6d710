// The command line of the program.
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/command_line.h"

namespace zarin {
namespace {

CommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "zarin");
  return parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, LinesPrintersAndMono) {
  const CommandLine cl = parse({"--com1", "exec:/bin/sh", "--com2=tcp:host:23", "--lpt1",
                                "|lpr", "--lpt2=out.txt", "--mono", "--utf8"});
  EXPECT_EQ(cl.error, "");
  EXPECT_EQ(cl.options.lines.com1, "exec:/bin/sh");
  EXPECT_EQ(cl.options.lines.com2, "tcp:host:23");
  EXPECT_EQ(cl.options.lpt1, "|lpr");
  EXPECT_EQ(cl.options.lpt2, "out.txt");
  EXPECT_TRUE(cl.options.mono);
  EXPECT_TRUE(cl.options.lines.host_utf8);
}

TEST(CommandLine, DefaultsAndMistakes) {
  const CommandLine none = parse({});
  EXPECT_EQ(none.options.lines.com1, "/dev/ttyS0");
  EXPECT_EQ(none.options.lines.com2, "/dev/ttyS1");
  EXPECT_EQ(none.options.lpt1, "");
  EXPECT_FALSE(none.options.mono);
  EXPECT_FALSE(none.options.lines.host_utf8);
  struct Case { std::vector<const char*> args; const char* error; } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--mono=1"}, "unknown option --mono=1"},
      {{"--com1"}, "option --com1 needs a value"},
      {{"extra"}, "unknown option extra"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.args).error, c.error);
}

TEST(CommandLine, HelpNamesEveryKindOfLineAndPrinter) {
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
  const std::string help = help_text();
  for (const char* word : {"--com1", "--com2", "--lpt1", "--lpt2", "--mono", "--utf8", "--version", "@SPEED",
                           "exec:COMMAND", "TERM=vt102", "tcp:HOST:PORT", "|COMMAND", "ZARIN=",
                           "COMSPEC"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace zarin
