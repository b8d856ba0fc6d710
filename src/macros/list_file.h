// A list (the macro keys or the dialing directory) in memory and in its file: loading at
// start-up (creating the file when it is missing), reading it back and storing it from the
// editor. What the two lists differ in is their ListKind.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "macros/list_image.h"
#include "setup/data_file.h"
#include "setup/setup_screens.h"

namespace zarin {

class System;

// The list's own messages; "Disk Directory Full" and "Disk Swap Error ..." are shared.
struct ListTexts {
  std::string_view created;
  std::string_view disk_full;
  std::string_view open_error;
  std::string_view access_error;
  std::string_view recall_prompt;
  std::string_view stored;
  std::string_view not_stored;
};

inline constexpr int kTabTyped = -1;  // TAB is stored like any character; Shift-TAB beeps

struct ListKind {
  std::string_view file_name;
  // The names can be edited too (first column 0, and Ins and Del keep within the name field);
  // otherwise only the texts, from column 20.
  bool names_editable;
  int tab_column;  // where TAB and Shift-TAB put the cursor, or kTabTyped
  std::size_t load_message_width;
  std::span<const ScreenLine> header;  // rows 0-10 of the editor screen
  ListTexts texts;
};

class ListFile {
 public:
  ListFile(System& sys, const ListKind& kind, const ListBuffer& defaults)
      : buffer(defaults), kind(kind), sys_(sys) {}

  // Start-up and restart: reads the file, or creates it when it is missing.
  LoadResult load_list_file();
  // F3: reads the file back, asking again until it can or the user gives up with an extended
  // key. A failed read leaves the list as it was.
  void recall_list_file();
  // F4: writes the list beside the file and puts it in its place.
  StoreResult store_list_file();

  ListLine& line(int i) { return buffer.lines[i]; }

  ListBuffer buffer;
  const ListKind& kind;
  int page = 1;  // the editor screen's page; 0 on a monochrome adapter

 private:
  std::string path() const;
  // The file into the buffer; empty on success, else the failure's message. `missing` tells
  // the not-found case apart.
  std::string_view read_list(bool& missing);
  std::string_view create_list();

  System& sys_;
};

}  // namespace zarin
