// The session log's file on Linux: opened for appending (made when it is not there, kept from
// programs run on exec: lines), each piece of text given to the kernel at once, never held in
// a buffer of the process, so that what was written survives the program being killed.
#pragma once

#include <string>
#include <string_view>

#include "platform/append_file.h"

namespace zarin {

class LogFile : public AppendFile {
 public:
  // Throws std::runtime_error, naming the file and the reason, when it cannot be opened.
  explicit LogFile(const std::string& path);
  ~LogFile() override;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool append(std::string_view text) override;

 private:
  int fd_ = -1;
};

}  // namespace zarin
