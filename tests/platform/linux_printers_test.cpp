// The printers of the linux platform: a file, a pipe into a command, a device, and the status
// byte when they cannot take characters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/linux/printers.h"

namespace zarin {
namespace {

namespace fs = std::filesystem;

struct PrinterFiles : ::testing::Test {
  PrinterFiles() {
    std::string tmpl = (fs::temp_directory_path() / "zarin-lpt-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
  }
  ~PrinterFiles() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  static std::string contents(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void print(LinePrinters& lp, int n, const std::string& text) {
    for (char c : text) EXPECT_EQ(lp.print_char(n, static_cast<uint8_t>(c)), kPrinterReady);
  }
  // A failing command or device may take a moment to show it; give it a few seconds.
  template <typename Poll>
  static uint8_t first_fault(Poll&& poll) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    uint8_t st = poll();
    while ((st & kPrinterFaultMask) == 0 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      st = poll();
    }
    return st;
  }
  std::string dir;
};

TEST_F(PrinterFiles, FileIsAppendedTo) {
  { std::ofstream(path("lpt1.txt")) << "old\n"; }
  LinePrinters lp(path("lpt1.txt"), "");
  EXPECT_EQ(lp.count(), 1);
  EXPECT_EQ(lp.status(0), kPrinterReady);
  print(lp, 0, "AB\xDA\r\n");
  EXPECT_EQ(contents(path("lpt1.txt")), "old\nAB\xDA\r\n");
}

TEST_F(PrinterFiles, CountIsTheNumberConfigured) {
  EXPECT_EQ(LinePrinters("", "").count(), 0);
  LinePrinters only_lpt2("", path("lpt2.txt"));
  EXPECT_EQ(only_lpt2.count(), 1);
  EXPECT_NE(only_lpt2.status(0) & kPrinterFaultMask, 0) << "LPT1 is not there";
  EXPECT_NE(only_lpt2.print_char(0, 'x') & kPrinterFaultMask, 0);
  EXPECT_EQ(only_lpt2.print_char(1, 'x'), kPrinterReady);
  EXPECT_EQ(contents(path("lpt2.txt")), "x");
}

TEST_F(PrinterFiles, PipeFeedsTheCommand) {
  const std::string out = path("piped.txt");
  {
    LinePrinters lp("|cat > '" + out + "'", "");
    EXPECT_EQ(lp.status(0), kPrinterReady);
    print(lp, 0, "through the pipe\r\n");
  }  // closing the pipe ends the command, which is given a moment to finish
  EXPECT_EQ(contents(out), "through the pipe\r\n");
}

TEST_F(PrinterFiles, CommandThatExitsIsAFaultNotAHang) {
  LinePrinters lp("|true", "");
  // Characters may go into the pipe until the command has gone; then every one is refused.
  const uint8_t st = first_fault([&] { return lp.print_char(0, 'x'); });
  EXPECT_NE(st & kPrinterFaultMask, 0);
  EXPECT_NE(lp.status(0) & kPrinterFaultMask, 0);
  EXPECT_NE(lp.print_char(0, 'y') & kPrinterFaultMask, 0);
}

TEST_F(PrinterFiles, StatusSeesACommandThatExited) {
  LinePrinters lp("|exit 0", "");
  EXPECT_NE(first_fault([&] { return lp.status(0); }) & kPrinterFaultMask, 0);
}

TEST_F(PrinterFiles, CommandThatStopsReadingTimesOut) {
  LinePrinters lp("|sleep 3", "");
  // The pipe fills; the character that finds it full waits for the time-out, and so does
  // each one after it while the printer stays stuck.
  constexpr int kMoreThanAPipeHolds = 1 << 22;
  uint8_t st = kPrinterReady;
  for (int i = 0; i < kMoreThanAPipeHolds && st == kPrinterReady; ++i) st = lp.print_char(0, 'x');
  EXPECT_EQ(st, kPrinterTimedOut);
  EXPECT_EQ(lp.print_char(0, 'x'), kPrinterTimedOut);
  EXPECT_NE(lp.status(0) & kPrinterTimeOut, 0);
}

TEST_F(PrinterFiles, UnwritableTargetsAreFaults) {
  struct Case { std::string target; uint8_t bits; const char* what; } cases[] = {
      {path("no/such/dir/lpt1.txt"), kPrinterIoError, "a file that cannot be created"},
      {dir, kPrinterIoError, "a directory"},
      {"/dev/full", kPrinterOutOfPaper, "a device whose medium is full"},
  };
  for (const Case& c : cases) {
    LinePrinters lp(c.target, "");
    const uint8_t printed = lp.print_char(0, 'x');
    EXPECT_NE(printed & kPrinterFaultMask, 0) << c.what;
    EXPECT_EQ(printed & c.bits, c.bits) << c.what;
    if (c.bits != kPrinterOutOfPaper) {
      EXPECT_NE(lp.status(0) & kPrinterFaultMask, 0) << c.what;
    }
  }
}

}  // namespace
}  // namespace zarin
