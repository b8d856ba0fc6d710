// The settings record and its file PARAMS.DAT: load (creating the file at the first start),
// recall, store, and the two default selections. The SETUP screens build on these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "setup/data_file.h"
#include "setup/settings.h"

namespace zarin {

class System;

inline constexpr std::string_view kParamsFileName = "params.dat";
inline constexpr int kLoadMessageColumn = 40;
inline constexpr int kLoadMessageWidth = 39;
inline constexpr uint16_t kMessageHundredths = 200;

namespace setup_text {
inline constexpr std::string_view kCreated = "New USER MEMORY File Created";
inline constexpr std::string_view kDirectoryFull = "Disk Directory Full";
inline constexpr std::string_view kDiskFull = "Disk Full While Writing USER MEMORY";
inline constexpr std::string_view kSwapError = "Disk Swap Error - See User Manual";
inline constexpr std::string_view kOpenError = "Error While Opening USER MEMORY File";
inline constexpr std::string_view kAccessError = "USER MEMORY File Access Error";
inline constexpr std::string_view kRecallPrompt = "Can't find PARAMS.DAT. F1 to cancel, space to try again.";
inline constexpr std::string_view kNotWritten = "PARAMS.DAT could not be written.";
}  // namespace setup_text

class Setup {
 public:
  explicit Setup(System& sys);

  // The SETUP screens, until the user leaves them.
  void run_setup_screens();
  // Start-up and restart: reads PARAMS.DAT, or creates it when it is missing.
  LoadResult load_user_memory();
  void recall_user_memory();
  StoreResult store_user_memory();
  void select_general_default();
  void select_tab_default();

  Settings settings;
  uint8_t setup_page = 1;  // the page the SETUP screens draw on; 0 on a monochrome adapter

 private:
  std::string params_path() const;
  // Reads the record from the file, replacing the settings only when all of it was read.
  // Returns an empty view on success, else the message of the failure; `missing` tells the
  // not-found case apart.
  std::string_view read_record(bool& missing);
  std::string_view create_file();
  void finish_load();

  System& sys_;
};

}  // namespace zarin
