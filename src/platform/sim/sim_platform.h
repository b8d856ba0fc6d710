// A deterministic PC for tests: in-memory video, scripted keys, lines whose far end the test
// plays, a virtual clock that waits advance instantly, a temporary directory for files and
// printers that record what they got.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/append_file.h"
#include "platform/critical_error_files.h"
#include "platform/platform.h"
#include "platform/sim/sim_files.h"

namespace zarin {

class SimMachine;

class SimClock : public Clock {
 public:
  DosTime time_of_day() override;
  uint32_t tick_count() override;
  // The date of `date` and the time of now_us, whose whole days count on from it.
  LocalTime local_time() override;
  LocalTime date{0, 2027, 1, 2, 0, 0, 0, 0};
  // Microseconds since midnight.
  uint64_t now_us = 12ull * 3600 * 1000000;
  void set_time(int h, int m, int s, int hundredths = 0) {
    now_us = ((h * 60ull + m) * 60 + s) * 1000000 + hundredths * 10000ull;
  }
  void advance_us(uint64_t us) { now_us += us; }
};

class SimKeyboard : public Keyboard {
 public:
  uint8_t read_key() override;
  void flush_type_ahead() override {
    keys.clear();
    forget_lead();
    counted();
    ++flushes;
  }

  void type(const std::string& text) {
    for (char c : text) keys.push_back(static_cast<uint8_t>(c));
    counted();
  }
  // A character outside ASCII, as the user's terminal delivers it.
  void type_character(char32_t ch) {
    queue_typed_character(keys, ch);
    counted();
  }
  void press_extended(PcKey key) {
    keys.push_back(0);
    keys.push_back(code_of(key));
    counted();
  }
  void counted() { set_type_ahead(keys.size()); }
  void set_shift(uint8_t flags) { set_shift_state(flags); }

  std::deque<uint8_t> keys;
  int flushes = 0;
};

class SimSpeaker : public Speaker {
 public:
  explicit SimSpeaker(SimClock& clock) : clock_(clock) {}
  struct Tone { uint16_t divisor; uint64_t start_us; uint64_t stop_us; };
  void tone_on(uint16_t divisor) override { tones.push_back({divisor, clock_.now_us, 0}); }
  void tone_off() override { if (!tones.empty()) tones.back().stop_us = clock_.now_us; }
  int count(uint16_t divisor) const;

  std::vector<Tone> tones;

 private:
  SimClock& clock_;
};

class SimSerialPorts;

class SimPort : public SerialPort {
 public:
  SimPort(SimSerialPorts& owner) : owner_(owner) {}
  SerialReceiver* set_receiver(SerialReceiver* h) override { auto* p = handler; handler = h; return p; }
  void initialise(uint8_t setting) override {
    line_setting = setting;
    ++initialisations;
    undrained_at_initialise.push_back(undrained);
  }
  void set_modem_control(uint8_t mcr) override { modem_control = mcr; }
  void enable_receive(bool on) override { receive_enabled = on; }
  bool transmitter_ready() override { return !stuck; }
  void write_byte(uint8_t b) override;
  void set_break(bool on) override { break_on = on; break_changes.push_back(on); }
  uint8_t modem_status() override {
    const uint8_t m = msr;
    msr &= 0xF0;  // reading clears the change bits
    return m;
  }
  void room_available() override { ++room_signals; }
  bool output_drained() override {
    if (undrained == 0) return true;
    --undrained;
    return false;
  }
  std::string take_notice() override { return std::exchange(notice, std::string()); }
  void set_auto_wrap(bool on) override { auto_wrap = on; }
  bool line_dead() override { return dead; }

  // The far end: hand bytes to the installed handler as the UART's interrupt would.
  void receive(const std::string& bytes, uint8_t line_status = 0);
  void receive_byte(uint8_t b, uint8_t line_status = 0);
  std::string sent_text() const { return std::string(sent.begin(), sent.end()); }

  SerialReceiver* handler = nullptr;
  uint8_t line_setting = 0;
  int initialisations = 0;
  uint8_t modem_control = 0;
  bool receive_enabled = false;
  bool stuck = false;
  bool break_on = false;
  std::vector<bool> break_changes;
  std::vector<uint8_t> sent;
  uint8_t msr = 0;
  bool was_locked_on_write = true;  // every write happened inside the critical section
  std::string notice;               // what the line tells the user once
  bool auto_wrap = false;           // as the last install told it
  bool dead = false;                // the line could not be opened or went away
  int room_signals = 0;
  // The far end's answer to each byte it gets (a modem's echo), handed back at once, inside
  // the same critical section, as a fast far end's interrupt would come.
  std::function<std::string(uint8_t)> answer;
  // The far end sees each byte as it is written (inside the critical section: what it sends
  // back goes through SimMachine::at).
  std::function<void(uint8_t)> on_write;
  int undrained = 0;  // output_drained() answers no this many more times
  std::vector<int> undrained_at_initialise;

 private:
  SimSerialPorts& owner_;
};

class SimSerialPorts : public SerialPorts {
 public:
  explicit SimSerialPorts(SimMachine& machine) : machine_(machine) {}
  SerialPort& port(int n) override { return ports[n & 1]; }
  void lock() override;
  void unlock() override { locked = false; }

  SimPort ports[2] = {SimPort(*this), SimPort(*this)};
  bool locked = false;
  SimMachine& machine() { return machine_; }

 private:
  SimMachine& machine_;
};

class SimPrinters : public Printers {
 public:
  int count() const override { return configured; }
  uint8_t print_char(int printer, uint8_t ch) override;
  uint8_t status(int printer) override { return status_byte[printer & 1]; }

  int configured = 0;
  std::string output[2];
  uint8_t status_byte[2] = {0x90, 0x90};  // not busy, selected
};

class SimMachine : public Machine {
 public:
  SimMachine(SimClock& clock, SimKeyboard& keyboard) : clock_(clock), keyboard_(keyboard) {}
  uint8_t dos_major_version() override { return 3; }
  uint8_t machine_model() override { return 0xFF; }
  uint16_t equipment_list() override { return equipment; }
  std::vector<std::string> environment() override { return env; }
  uint8_t run_command_processor(const std::string& path) override {
    commands_run.push_back(path);
    if (while_command_runs) while_command_runs();
    return command_result;
  }
  std::string shipped_file(const std::string& name) override {
    return shipped_dir.empty() ? std::string() : shipped_dir + "/" + name;
  }
  std::string data_directory_default() override { return own_data_directory; }
  void wait(unsigned wake_on, unsigned hundredths) override;
  void tick() override {
    ++ticks;
    if (on_tick) on_tick();
  }
  bool termination_requested() override;

  // Runs fn when the virtual clock reaches now + us (during a wait).
  void at(uint64_t us_from_now, std::function<void()> fn);
  void note_received() { received_ = true; }

  uint16_t equipment = kVideoMode80Colour << kEquipVideoShift;
  std::vector<std::string> env;
  std::string own_data_directory;  // the platform's place for the data files; empty: none
  std::vector<std::string> commands_run;
  uint8_t command_result = 0;
  std::function<void()> while_command_runs;  // what the test looks at while the program is out
  std::string shipped_dir;                   // where the program's own files are; empty: nowhere
  bool terminate = false;
  // A run that idles this long (virtual time) ends as if SIGTERM had come.
  uint64_t give_up_after_us = 3600ull * 1000000;
  long waits = 0;
  long ticks = 0;
  std::function<void()> on_tick;  // what the far end does while the system never waits

 private:
  SimClock& clock_;
  SimKeyboard& keyboard_;
  std::multimap<uint64_t, std::function<void()>> events_;
  bool received_ = false;
  uint64_t started_us_ = 0;
  bool started_ = false;
};

// A file the session log appends to, in memory: what it got, in how many writes, and a disk
// that the test can make full.
class SimAppendFile : public AppendFile {
 public:
  bool append(std::string_view piece) override {
    ++writes;
    if (full) return false;
    text += piece;
    largest = std::max(largest, piece.size());
    return true;
  }
  std::string text;
  int writes = 0;
  std::size_t largest = 0;
  bool full = false;
};

// Keeps what the system offered the clipboard.
class SimClipboard : public Clipboard {
 public:
  void copy_to_clipboard(std::string_view text) override { copied.emplace_back(text); }
  std::vector<std::string> copied;
};

class SimPlatform {
 public:
  SimPlatform();
  ~SimPlatform();
  SimPlatform(const SimPlatform&) = delete;
  SimPlatform& operator=(const SimPlatform&) = delete;

  std::string path(const std::string& name) const { return dir + "/" + name; }

  std::string dir;  // the temporary directory: current directory of the file services
  TextVideo video;
  SimClock clock;
  SimKeyboard keyboard;
  SimSpeaker speaker{clock};
  SimMachine machine{clock, keyboard};
  SimSerialPorts serial{machine};
  SimPrinters printers;
  SimFiles files{dir};                   // the directory, and the errors a test makes calls fail with
  CriticalErrorFiles dos_files{files};   // what the system sees: the critical-error exit in front
  SimClipboard clipboard;
  Platform platform;
};

}  // namespace zarin
