// The PC seen from the system: every device it uses, gathered in one place. Each platform
// (linux, sim) builds one and hands it to the system.
#pragma once

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "platform/serial_port.h"
#include "platform/speaker.h"
#include "platform/text_video.h"

namespace zarin {

struct Platform {
  TextVideo& video;
  Keyboard& keyboard;
  Clock& clock;
  Speaker& speaker;
  SerialPorts& serial;
  Printers& printers;
  FileSystem& files;
  Machine& machine;
  Clipboard& clipboard;
};

}  // namespace zarin
