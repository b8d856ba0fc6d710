// The emulator built from its few collaborators, without the frame and without a file system:
// the host's bytes reach the screen through the line, the screen writer and the settings alone,
// and what needs files is only asked for.
#include <gtest/gtest.h>

#include <string>

#include "display/screen.h"
#include "display/status_line.h"
#include "emulator/emulator.h"
#include "frame/beep_wait.h"
#include "frame/start_up_facts.h"
#include "frame/waiting.h"
#include "platform/sim/sim_platform.h"
#include "printer/printer_support.h"
#include "serial/serial.h"
#include "setup/settings.h"
#include "transfer/file_transfers.h"

namespace zarin::test {
namespace {

// The one wait without the frame: the machine's sleep, nothing served meanwhile.
class MachineWaiting final : public Waiting {
 public:
  MachineWaiting(Machine& machine, Keyboard& keyboard) : machine_(machine), keyboard_(keyboard) {}
  void wait(unsigned wake_on, unsigned hundredths, Received) override { machine_.wait(wake_on, hundredths); }
  void interpret_received() override {}
  unsigned hundredths_to_next_clock() override { return 100; }
  uint8_t read_key_waiting() override {
    while (!keyboard_.key_available()) machine_.wait(kWakeOnKey, 100);
    return keyboard_.read_key();
  }
  uint8_t read_prompt_key() override { return read_key_waiting(); }

 private:
  void pump_now() override {}
  Machine& machine_;
  Keyboard& keyboard_;
};

// No capture, no transfers: what the host asks for is only counted.
class NoFiles final : public FileTransfers {
 public:
  bool capturing() const override { return false; }
  void stop_capture_on_sub() override { ++subs; }
  void host_receive_file() override { ++receive_requests; }
  void host_transmit_file() override { ++transmit_requests; }
  int subs = 0;
  int receive_requests = 0;
  int transmit_requests = 0;
};

struct EmulatorAlone {
  TextVideo video;
  SimClock clock;
  SimKeyboard keyboard;
  SimSpeaker speaker{clock};
  SimMachine machine{clock, keyboard};
  SimSerialPorts ports{machine};
  SimPrinters printers;
  Settings settings;
  StartUpFacts facts;
  MachineWaiting waiting{machine, keyboard};
  NoFiles transfers;
  BeepWait waits{clock, speaker, screen, serial, waiting};
  Emulator emulator{video, clock, keyboard, facts, settings, screen, status, serial, printer, transfers, waits};
  Screen screen{video, keyboard, settings, emulator, status, printer, waits, waiting};
  StatusLine status{video, clock, settings, emulator.term, screen, serial, transfers, keyboard};
  Serial serial{ports, video, clock, settings, screen, status, waits, waiting};
  PrinterSupport printer{printers, video, facts, settings, emulator, emulator.term, status};

  EmulatorAlone() {
    emulator.reset_terminal_state();
    serial.serial_select_port();
    serial.serial_install();
  }

  void host(const std::string& bytes) {
    ports.ports[serial.active_port].receive(bytes);
    while (emulator.process_received_byte()) {
    }
  }
  std::string row(int r) const {
    std::string s;
    for (int c = 0; c < kColumns; ++c) s.push_back(static_cast<char>(video.cell(r, c).ch));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
};

TEST(EmulatorAlone, TheHostsTextCursorMovesAndRenditionsReachTheScreen) {
  EmulatorAlone t;
  t.host("hello\x1b[3;10Hthere\x1b[7mX\x1b[mY");
  EXPECT_EQ(t.row(0), "hello");
  EXPECT_EQ(t.row(2), "         thereXY");
  const CursorPos cur = t.video.video_get_cursor();
  EXPECT_EQ(cur.row, 2);
  EXPECT_EQ(cur.col, 16);
  const uint8_t normal = t.video.cell(2, 9).attr;
  EXPECT_NE(t.video.cell(2, 14).attr, normal);  // the reverse X
  EXPECT_EQ(t.video.cell(2, 15).attr, normal);  // Y after the reset
}

TEST(EmulatorAlone, WhatNeedsFilesIsAskedOfTheirOwner) {
  EmulatorAlone t;
  t.host("\x1a\x1b[?21h\x1b[?22h");
  EXPECT_EQ(t.transfers.subs, 1);
  EXPECT_EQ(t.transfers.receive_requests, 1);
  EXPECT_EQ(t.transfers.transmit_requests, 1);
}

}  // namespace
}  // namespace zarin::test
