#include "transfer/capture.h"

namespace zarin {

// Nothing opens a capture file yet, so capture_active stays 0 and neither is reached.
void Capture::capture_byte(uint8_t) {}
void Capture::close_capture() { capture_active = 0; }

}  // namespace zarin
