// The host's ZMODEM as the terminal finds it in what it receives: a sender's ZRQINIT (the
// user typed "sz FILE" on the host) or a receiver's ZRINIT ("rz").
#pragma once

namespace zarin {

class ZmodemStart {
 public:
  // A ZRQINIT: the files are received into the current directory at once.
  virtual void host_offers_files() = 0;
  // A ZRINIT: the transmit prompt asks what to send.
  virtual void host_asks_for_files() = 0;

 protected:
  ~ZmodemStart() = default;
};

}  // namespace zarin
