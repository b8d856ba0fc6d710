// What the terminal's parts ask of those that hold files: whether a capture runs, its end on the
// host's SUB, and the host's requests for a file transfer. The emulator and the status line ask
// through this, so that they are built (in a test too) without a file system.
#pragma once

namespace zarin {

class FileTransfers {
 public:
  virtual bool capturing() const = 0;
  // The receive dispatch's action for SUB.
  virtual void stop_capture_on_sub() = 0;
  // ESC [?21h and ESC [?22h.
  virtual void host_receive_file() = 0;
  virtual void host_transmit_file() = 0;
  // The host's ZMODEM header, found in what it sent: a ZRQINIT (it offers files) or a ZRINIT
  // (it waits for them).
  virtual void host_zmodem(bool offers_files) = 0;

 protected:
  ~FileTransfers() = default;
};

}  // namespace zarin
