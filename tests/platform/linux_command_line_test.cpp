// The command line of the program.
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/command_line.h"

namespace zarin {
namespace {

// Checks how arguments become a CommandLine: parse puts a program name in front, as main would
// receive it, and hands the pointers to parse_command_line. The outcome is read from `error`,
// which is empty when the arguments are accepted, and from the option fields, which otherwise show
// the defaults. The tables compare messages word for word, so a new wording in the parser has to
// be made here as well. A few cases ask the real file system and rely on /tmp being a directory
// and /etc/passwd a plain file. The help tests search the text for what it must name.
CommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "zarin");
  return parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, LinesPrintersAndMono) {
  // Mixes the two ways of giving a value, as the next argument and after an equals sign, because
  // both must fill the same fields.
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
  // An option without a value refuses one, so "--mono=1" is unknown as a whole, while an empty
  // value, "--com1=", counts as missing. Repeats are recognised across spellings: -h followed by
  // --help is reported under the long name. Messages join option and value with a blank even when
  // they were given with an equals sign. The speed after @ is no part of the port, so
  // "telnet:host@9600" has no port at all, and a port too big for 32 bits must give the range
  // message rather than wrap round to a valid number.
  struct Case { std::vector<const char*> args; const char* error; } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--mono=1"}, "unknown option --mono=1"},
      {{"--com1"}, "option --com1 needs a value"},
      {{"--com1="}, "option --com1 needs a value"},
      {{"extra"}, "unknown option extra"},
      {{"--com1", "a", "--com1=b"}, "option --com1 given twice"},
      {{"--mono", "--mono"}, "option --mono given twice"},
      {{"-h", "--help"}, "option --help given twice"},
      {{"--com2", "tcp:host:0"}, "--com2 tcp:host:0: the port must be a number from 1 to 65535"},
      {{"--com1", "tcp:host:65536"}, "--com1 tcp:host:65536: the port must be a number from 1 to 65535"},
      {{"--com1", "tcp:host:99999999999"}, "--com1 tcp:host:99999999999: the port must be a number from 1 to 65535"},
      {{"--com1", "tcp:host:telnet"}, "--com1 tcp:host:telnet: the port must be a number from 1 to 65535"},
      {{"--com1", "tcp:host:"}, "--com1 tcp:host:: the port must be a number from 1 to 65535"},
      {{"--com1", "tcp:host"}, "--com1 tcp:host: expected tcp:HOST:PORT"},
      {{"--com1", "tcp::23"}, "--com1 tcp::23: expected tcp:HOST:PORT"},
      {{"--com1", "telnet:host"}, "--com1 telnet:host: expected telnet:HOST:PORT"},
      {{"--com2", "telnet:host:0@9600"}, "--com2 telnet:host:0@9600: the port must be a number from 1 to 65535"},
      {{"--com2", "telnet:host@9600"}, "--com2 telnet:host@9600: expected telnet:HOST:PORT"},
      {{"--lpt1", "|"}, "--lpt1 |: the command to pipe into is missing"},
      {{"--lpt2=|  "}, "--lpt2 |  : the command to pipe into is missing"},
      {{"--lpt1", "tcp:printer:9100"}, "--lpt1 tcp:printer:9100: not a printer; give a FILE, |COMMAND or DEVICE"},
      {{"--lpt1", "exec:lpr"}, "--lpt1 exec:lpr: not a printer; give a FILE, |COMMAND or DEVICE"},
      {{"--lpt1", "telnet:printer:23"}, "--lpt1 telnet:printer:23: not a printer; give a FILE, |COMMAND or DEVICE"},
      {{"--lpt1", "/no/such/dir/file"}, "--lpt1 /no/such/dir/file: there is no directory /no/such/dir to make the file in"},
      {{"--lpt2=/etc/passwd/x"}, "--lpt2 /etc/passwd/x: there is no directory /etc/passwd to make the file in"},
      {{"--lpt1", "/tmp"}, "--lpt1 /tmp: a directory, not a file to print into"},
  };
  // The last argument labels a failure, as it is the one that tells most cases apart.
  for (const Case& c : cases) EXPECT_EQ(parse(c.args).error, c.error) << c.args.back();
  // The edges of the port range, and an IPv6 host, are taken.
  for (const char* line : {"tcp:host:1", "tcp:host:65535", "tcp:[::1]:23", "telnet:host:2000", "telnet:[::1]:23@115200"})
    EXPECT_EQ(parse({"--com1", line}).error, "") << line;
}

// Colour and log are both off by default. Colour also depends on another option, so its final
// value is settled only when all the arguments are known.
TEST(CommandLine, ColourAndTheSessionLog) {
  const CommandLine none = parse({});
  EXPECT_FALSE(none.options.lines.colour);
  EXPECT_EQ(none.options.log, "");
  const CommandLine cl = parse({"--color", "--log", "/tmp/session.log"});
  EXPECT_EQ(cl.error, "");
  EXPECT_TRUE(cl.options.lines.colour);
  EXPECT_EQ(cl.options.log, "/tmp/session.log");
  EXPECT_EQ(parse({"--log=out.log"}).options.log, "out.log");
  // --mono comes after --color here, so the parser can't settle colour when it meets --color; the
  // two together are accepted and mono wins.
  EXPECT_FALSE(parse({"--color", "--mono"}).options.lines.colour) << "a monochrome adapter has no colours";
  // The log file gets the same checks of its path as a printer file, but the message for a
  // directory speaks of logging instead of printing.
  struct Case { std::vector<const char*> args; const char* error; } cases[] = {
      {{"--log"}, "option --log needs a value"},
      {{"--color=1"}, "unknown option --color=1"},
      {{"--log", "a", "--log", "b"}, "option --log given twice"},
      {{"--log", "/tmp"}, "--log /tmp: a directory, not a file to log into"},
      {{"--log=/no/such/dir/x.log"}, "--log /no/such/dir/x.log: there is no directory /no/such/dir to make the file in"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.args).error, c.error) << c.args.back();
  const std::string help = help_text();
  for (const char* word : {"--color", "--log FILE", "zarin-color"}) EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(CommandLine, ScrollbackTakesACountOfLines) {
  EXPECT_EQ(parse({}).scrollback_lines, kDefaultScrollbackLines);
  // Both ends of the range, 0 and 1000000, are allowed, and after a mistake the count stays at its
  // default. The twenty nines exceed even 64 bits, so they must be caught as out of range instead
  // of overflowing to some smaller count. "-5" is taken as the option's value although it starts
  // with a dash, and "12k" is refused rather than read as 12.
  struct Case { const char* value; std::size_t lines; const char* error; } cases[] = {
      {"0", 0, ""},
      {"250", 250, ""},
      {"1000000", 1000000, ""},
      {"1000001", kDefaultScrollbackLines, "--scrollback 1000001: the number of lines must be from 0 to 1000000"},
      {"99999999999999999999", kDefaultScrollbackLines,
       "--scrollback 99999999999999999999: the number of lines must be from 0 to 1000000"},
      {"-5", kDefaultScrollbackLines, "--scrollback -5: the number of lines must be from 0 to 1000000"},
      {"12k", kDefaultScrollbackLines, "--scrollback 12k: the number of lines must be from 0 to 1000000"},
  };
  for (const Case& c : cases) {
    const CommandLine cl = parse({"--scrollback", c.value});
    EXPECT_EQ(cl.error, c.error) << c.value;
    EXPECT_EQ(cl.scrollback_lines, c.lines) << c.value;
  }
  // The equals form must reach the same field as the separate argument used in the table.
  EXPECT_EQ(parse({"--scrollback=42"}).scrollback_lines, 42u);
  EXPECT_EQ(parse({"--scrollback"}).error, "option --scrollback needs a value");
  EXPECT_NE(help_text().find("--scrollback N"), std::string::npos);
}

TEST(CommandLine, HelpNamesEveryKindOfLineAndPrinter) {
  // The three requests only set a flag in the result; what they print is left to the caller.
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
  EXPECT_TRUE(parse({"--terminfo"}).terminfo);
  const std::string help = help_text();
  // Each word is only looked for somewhere in the text, so the help may be rearranged freely, but
  // a new option needs its word added here to be covered.
  for (const char* word : {"--com1", "--com2", "--lpt1", "--lpt2", "--mono", "--utf8", "--terminfo", "--version",
                           "@SPEED", "exec:COMMAND", "TERM=zarin", "zarin-nam", "tcp:HOST:PORT", "telnet:HOST:PORT", "|COMMAND",
                           "ZARIN=", "COMSPEC", "Alt-F", "Ctrl-F10 or"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

// Eighty columns is the width of a standard terminal screen, so longer lines would wrap and spoil
// the layout.
TEST(CommandLine, HelpFitsEightyColumnsAndNamesThisPlatformsThings) {
  const std::string help = help_text();
  std::size_t from = 0;
  while (from < help.size()) {
    const std::size_t end = help.find('\n', from);
    const std::string line = help.substr(from, end - from);
    // The line is cut out without its newline, so exactly 80 characters still pass. size() counts
    // bytes, which equals columns only while the help is plain ASCII.
    EXPECT_LE(line.size(), 80u) << line;
    from = end + 1;
  }
  EXPECT_EQ(help.find("DOS"), std::string::npos);
}

}  // namespace
}  // namespace zarin
