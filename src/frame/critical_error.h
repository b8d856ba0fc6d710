// The critical-error exit: a disk error met inside a file call is asked about at the cursor of
// the screen on show ("Abort, Retry, Ignore? "), and Abort ends the program in order.
#pragma once

#include <string_view>

#include "platform/files.h"

namespace zarin {

class BeepWait;
class Screen;
struct StartUpFacts;
class Waiting;

namespace critical_error_text {
inline constexpr std::string_view kFatal = "Fatal FAT Error. ZARIN Terminating";
inline constexpr std::string_view kDiskError = "Disk not ready or Fixed Disk error";
inline constexpr std::string_view kQuestion = "Abort, Retry, Ignore? ";
}  // namespace critical_error_text

class CriticalErrorPrompt : public CriticalErrorExit {
 public:
  CriticalErrorPrompt(const StartUpFacts& facts, Screen& screen, BeepWait& waits, Waiting& waiting)
      : facts_(facts), screen_(screen), waits_(waits), waiting_(waiting) {}

  CriticalAnswer critical_error_handler(const CriticalError& error) override;
  // terminate_program, unless the program is ending already.
  void abort_program() override;

 private:
  void write_line(std::string_view text);
  const StartUpFacts& facts_;
  Screen& screen_;
  BeepWait& waits_;
  Waiting& waiting_;
};

}  // namespace zarin
