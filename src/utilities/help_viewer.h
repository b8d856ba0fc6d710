// The help key: the pages of help.dat shown one at a time over the terminal screen, PgDn and
// PgUp turning them round, ESC (or Ctrl-C) giving the screen back as it was. The file is read on the first
// use and kept for the rest of the run.
//
// help.dat: pages of DOS console text, each ended by "$", and a Ctrl-Z right after the last
// "$" as the file's last byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zarin {

class BeepWait;
class FileSystem;
class Machine;
class Screen;
struct StartUpFacts;
class StatusLine;
class TextVideo;
class Waiting;

inline constexpr std::string_view kHelpFileName = "help.dat";
inline constexpr std::size_t kHelpTextBytes = 12288;  // the most of the file that is read
inline constexpr uint8_t kHelpPageEnd = '$';
inline constexpr uint8_t kHelpFileEnd = 0x1A;        // Ctrl-Z
inline constexpr uint16_t kHelpMessageHundredths = 200;

namespace help_text_message {
inline constexpr std::string_view kCannotLoad = "\aSorry, could not load the HELP file";
inline constexpr std::string_view kNoMemory = "\aSorry, not enough memory for HELP";
}  // namespace help_text_message

class HelpViewer {
 public:
  HelpViewer(TextVideo& video, FileSystem& files, Machine& machine, StartUpFacts& facts, Screen& screen,
             StatusLine& status, BeepWait& waits, Waiting& waiting)
      : video_(video),
        files_(files),
        machine_(machine),
        facts_(facts),
        screen_(screen),
        status_(status),
        waits_(waits),
        waiting_(waiting) {}

  void run_help();

  // Where the page after, or before, the one on show begins; both wrap round. They look only
  // at the first help_length bytes, whatever the text holds.
  uint16_t next_page_start() const;
  uint16_t previous_page_start() const;

  uint8_t help_loaded = 0;
  std::vector<uint8_t> help_text;  // the block; empty until the first load
  uint16_t help_length = 0;
  uint16_t help_page_start = 0;

 private:
  // Reads help.dat into the block; the message of the failure, or empty when it was read.
  std::string_view load_help();
  void show_page();

  TextVideo& video_;
  FileSystem& files_;
  Machine& machine_;
  StartUpFacts& facts_;
  Screen& screen_;
  StatusLine& status_;
  BeepWait& waits_;
  Waiting& waiting_;
};

}  // namespace zarin
