// LPT1 and LPT2 on the linux platform: each a file to append to, "|COMMAND" piped into a
// command, or a device; answered with the BIOS printer service's status byte. A printer that
// cannot take characters shows it in its status and never holds the program for more than
// about a second per character.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/printer.h"

namespace zarin {

inline constexpr uint8_t kPrinterReady = kPrinterNotBusy | kPrinterSelected;  // 90h
inline constexpr uint8_t kPrinterBusy = kPrinterSelected;
inline constexpr uint8_t kPrinterTimedOut = kPrinterTimeOut | kPrinterSelected;
inline constexpr uint8_t kPrinterNoPaper = kPrinterOutOfPaper | kPrinterIoError | kPrinterSelected;
inline constexpr uint8_t kPrinterFailed = kPrinterIoError;
inline constexpr uint8_t kPrinterAbsent = kPrinterTimeOut | kPrinterIoError;

// A path that is printed to as a device (a character device or FIFO, or anything under
// /dev/, which may come later), not appended to as a file.
bool is_printer_device(const std::string& path);

class PrinterOutput {
 public:
  // target: a file path, "|COMMAND", or a device path (/dev/..., a character device or FIFO).
  explicit PrinterOutput(std::string target);
  ~PrinterOutput();
  PrinterOutput(const PrinterOutput&) = delete;
  PrinterOutput& operator=(const PrinterOutput&) = delete;

  uint8_t print(uint8_t ch);
  uint8_t status();

 private:
  enum class Kind { kFile, kDevice, kPipe };
  void start_command(const std::string& command);
  bool ensure_open();
  uint8_t failed(int err);
  void close_output();
  void reap(bool wait_a_while);

  std::string target_;
  Kind kind_ = Kind::kFile;
  int fd_ = -1;
  pid_t child_ = -1;
  bool dead_ = false;       // the command ended or its pipe broke: it stays failed
  bool timed_out_ = false;  // the last character timed out: the status says so until one is taken
  uint8_t open_fault_ = kPrinterFailed;
};

class LinePrinters : public Printers {
 public:
  // Empty targets are printers not configured.
  LinePrinters(const std::string& lpt1, const std::string& lpt2);
  int count() const override { return count_; }
  uint8_t print_char(int printer, uint8_t ch) override;
  uint8_t status(int printer) override;

 private:
  std::unique_ptr<PrinterOutput> outputs_[2];
  int count_ = 0;
};

}  // namespace zarin
