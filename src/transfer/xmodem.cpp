/*
 * Both transfer directions close the file they are handed and show a notice instead of
 * transferring; receiving also clears the capture mark.
 */
#include "transfer/xmodem.h"

#include "frame/system.h"

namespace zarin {

namespace {
constexpr std::string_view kNotYet = "\r\nXMODEM is not available in this version.\r\n";
}  // namespace

void Xmodem::xmodem_receive(OpenFile file, uint8_t) {
  file.close();
  sys_.status.show_capture(false);
  sys_.waits.show_message(kNotYet);
}

void Xmodem::xmodem_transmit(OpenFile file) {
  file.close();
  sys_.waits.show_message(kNotYet);
}

}  // namespace zarin
