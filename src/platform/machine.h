// The rest of the PC and DOS as the system sees them: version, model, equipment list, the
// environment block, running a command processor, and the one way the system waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarin {

// Equipment-list fields (interrupt 11h).
inline constexpr uint16_t kEquipPrinterShift = 14;
inline constexpr uint16_t kEquipVideoShift = 4;
inline constexpr uint8_t kVideoMode40Colour = 1;
inline constexpr uint8_t kVideoMode80Colour = 2;
inline constexpr uint8_t kVideoModeMono = 3;

// Machine model bytes (F000:FFFE).
inline constexpr uint8_t kModelPcJr = 0xFD;

// What may end a wait early.
enum WakeOn : unsigned {
  kWakeOnReceive = 1,  // a received byte was handed to the serial handler
  kWakeOnKey = 2,      // a key is waiting
};

class Machine {
 public:
  virtual ~Machine() = default;
  virtual uint8_t dos_major_version() = 0;   // DOS 30h; 0 would be DOS 1 (never on Linux)
  virtual uint8_t machine_model() = 0;       // the byte at F000:FFFE
  virtual uint16_t equipment_list() = 0;     // interrupt 11h
  // The environment block: "NAME=value" entries in order.
  virtual std::vector<std::string> environment() = 0;
  // DOS 4Bh: run the command processor interactively; returns a DOS error code, 0 = it ran.
  virtual uint8_t run_command_processor(const std::string& path) = 0;
  // Where the program keeps its own copy of a file it ships with (help.dat): a path, or empty
  // when it has none.
  virtual std::string shipped_file(const std::string& name) = 0;
  // The platform's own place for the data files, used when ZARIN= names none: an absolute
  // directory, made on first use; empty: the directory current at start-up.
  virtual std::string data_directory_default() { return {}; }
  // Sleeps until one of `wake_on` happens or `hundredths` have passed (0: only looks). The
  // presenter draws what changed before the system sleeps. Never spins.
  virtual void wait(unsigned wake_on, unsigned hundredths) = 0;
  // Called by the frame's pump in loops that do not sleep, every few dozen passes: lets the
  // presenter draw a frame when one is due.
  virtual void tick() = 0;
  // A signal (SIGTERM, SIGHUP, SIGINT) asked the program to end.
  virtual bool termination_requested() = 0;
};

}  // namespace zarin
