// A flag that is up for as long as a scope lives, and down again on every way out of it (a
// restart or the orderly end unwinding through it included).
#pragma once

namespace zarin {

class RaisedFlag {
 public:
  explicit RaisedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~RaisedFlag() { flag_ = false; }
  RaisedFlag(const RaisedFlag&) = delete;
  RaisedFlag& operator=(const RaisedFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace zarin
