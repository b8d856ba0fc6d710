// ASCII upload: the transmit dialogue and the sending loop, which sends one file byte at a time
// and between two bytes serves the keyboard and everything the host sent, so that the screen
// keeps up with the host's echo. A text upload ("=t") paces itself by line turnaround and
// honours the file's two pacing commands. Line ends go to the host as CR: a CR, an LF alone (as
// Linux text ends its lines), and the CR of a CR LF, whose LF is dropped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/open_file.h"
#include "transfer/transfer_prompts.h"

namespace zarin {

class BeepWait;
class DiskCommands;
class Emulator;
class FileSystem;
class Keyboard;
class LineInput;
class Machine;
class Serial;
class Settings;
struct StartUpFacts;
class StatusLine;
struct TerminalState;
class Waiting;
class Xmodem;
class Ymodem;
class Zmodem;

class Upload {
 public:
  Upload(FileSystem& files, Keyboard& keyboard, Machine& machine, const StartUpFacts& facts,
         Settings& settings, Emulator& emulator, TerminalState& term, StatusLine& status,
         Serial& serial, Xmodem& xmodem, Ymodem& ymodem, Zmodem& zmodem, DiskCommands& disk_commands,
         LineInput& line_input,
         BeepWait& waits, Waiting& waiting)
      : files_(files),
        keyboard_(keyboard),
        machine_(machine),
        facts_(facts),
        settings_(settings),
        emulator_(emulator),
        term_(term),
        status_(status),
        serial_(serial),
        xmodem_(xmodem),
        ymodem_(ymodem),
        zmodem_(zmodem),
        disk_commands_(disk_commands),
        line_input_(line_input),
        waits_(waits),
        waiting_(waiting) {}

  // Ctrl-F4 (from_host false) and the host's ESC [?22h.
  void transmit_front_end(bool from_host);
  // The host's ZMODEM receiver asked for files: the prompt, its names sent by ZMODEM.
  void transmit_by_zmodem() {
    by_zmodem_ = true;
    transmit_front_end(false);
  }
  // From the prompt to the closing Ctrl-Z (XMODEM included): the host's output is interpreted
  // between the bytes sent, and a transfer it asks for meanwhile is refused.
  bool running() const { return running_; }

 private:
  // One upload's state.
  struct Run {
    uint8_t host_started_transmit = 0;
    uint8_t text_upload = 0;
    uint8_t awaiting_turnaround = 0;
    uint8_t set_turnaround_next = 0;
    bool after_cr = false;  // the file byte before this one was a CR
    std::array<uint8_t, kRecordBytes> upload_block{};
  };

  // A batch send (YMODEM, ZMODEM) of the names typed, run by `run`; false when none of them
  // names a file, which is said.
  bool batch_transmit(const std::string& typed, const std::function<void(const std::vector<std::string>&)>& run);
  // The block loop; false when the user or the host cancelled.
  bool send_file(Run& run, const OpenFile& file);
  void send_file_byte(Run& run, uint8_t b);
  // Between two bytes: false to cancel, true once the upload may go on.
  bool service(Run& run);
  void end_of_file(Run& run, OpenFile& file);
  // The closing Ctrl-Z waits out a host's hold as the file's bytes do; a cancel drops it.
  void send_after_hold(Run& run, uint8_t b);

  FileSystem& files_;
  Keyboard& keyboard_;
  Machine& machine_;
  const StartUpFacts& facts_;
  Settings& settings_;
  Emulator& emulator_;
  TerminalState& term_;
  StatusLine& status_;
  Serial& serial_;
  Xmodem& xmodem_;
  Ymodem& ymodem_;
  Zmodem& zmodem_;
  DiskCommands& disk_commands_;
  LineInput& line_input_;
  BeepWait& waits_;
  Waiting& waiting_;
  bool running_ = false;
  bool by_zmodem_ = false;  // the next prompt's names go by ZMODEM
};

}  // namespace zarin
