// A file that text is added to at its end, each piece in one write, so that a piece is either
// in the file or, after an error, known to be missing: what the session log writes into.
#pragma once

#include <string_view>

namespace zarin {

class AppendFile {
 public:
  virtual ~AppendFile() = default;
  // Every byte of `text` at the end of the file; false when the file took not all of it (the
  // disk full or failing).
  virtual bool append(std::string_view text) = 0;
};

}  // namespace zarin
