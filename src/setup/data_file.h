// What the loads of PARAMS.DAT, DIALER.DAT and MACRO.DAT share: reading a data file's fixed
// image, and the start-up load that creates a missing file and reports in the right half of
// the status row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zarin {

class System;
class FileSystem;

enum class ReadOutcome : uint8_t {
  kRead,
  kMissing,    // DOS error 2
  kNotOpened,  // any other failure to open
  kFailed,     // a failed or short read, or a failed close
};

// Reads exactly `size` bytes from the start of the file into `into` (a longer file is fine).
ReadOutcome read_data_file(FileSystem& files, const std::string& path, uint8_t* into, uint32_t size);

// Creates the file from `size` bytes at `bytes` (beside the place and then put in it); the
// message of the failure (disk_full for a short write), or an empty text.
std::string_view create_data_file(FileSystem& files, const std::string& path, const uint8_t* bytes,
                                  uint32_t size, std::string_view disk_full);

// How the load of a data file at start-up or restart went; a failure's message was shown.
enum class LoadResult : uint8_t { kOk, kFailed };
// How a store from a setup or list screen went; a failure leaves the file as it was.
enum class StoreResult : uint8_t { kOk, kFailed };

// One data file's part in the load.
struct DataFileLoad {
  // Each gives the message of its failure, or an empty text when it worked; `missing` tells
  // that the file is not there, so that it is created.
  std::function<std::string_view(bool& missing)> read;
  std::function<std::string_view()> create;
  std::string_view created;   // shown after a creation
  std::size_t message_width;  // every message is padded to this
};

// Reads the file, or creates it when it is missing; the messages stand from column 40 of the
// status row, through the DOS string output, and the terminal cursor is put back. A failure's
// message is shown between two beeps.
LoadResult load_data_file(System& sys, const DataFileLoad& load);

// Reads the file back from a local screen (F3, Shift R): the terminal page is shown for the
// disk access; a failure beeps and puts the prompt on row 22 of the local page until the user
// gives up with an extended key, any other key trying again. `read` gives whether it worked.
void recall_data_file(System& sys, const std::function<bool()>& read, std::string_view prompt,
                      int local_page);

}  // namespace zarin
