// Rewriting a data file so that a failure part-way (a full disk, no permission) leaves the old
// file as it was: the new content goes into a file beside it, onto the disk, and then in its
// place in one step. The file keeps what its user gave it: its mode and owner, and the link
// that leads to it; where no file can be made beside it, it is rewritten in place.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace zarin {

// Where a replacement stopped; kDone when the new file is in place.
enum class ReplaceStep : uint8_t {
  kDone,
  kRefused,     // the existing file may not be written
  kCreate,      // the file could be made neither beside it nor in its place
  kWrite,       // the disk took less than all of it
  kCommit,      // it could not be put onto the disk or closed
  kPutInPlace,  // it could not take the old one's name
};

// Writes `size` bytes from `head`, then the bytes the existing file holds past `size` (so that
// a longer file keeps its tail, as a rewrite in place would), and puts the result in place of
// the file `path` leads to. On any failure the file beside is removed again.
ReplaceStep replace_file(FileSystem& files, const std::string& path, const uint8_t* head,
                         uint32_t size);

}  // namespace zarin
