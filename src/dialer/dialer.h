// The dialing directory: ten named Hayes dial strings kept in DIALER.DAT, edited on their own
// screen (Ctrl-F9), where F1 dials the entry under the cursor and F5 hangs the modem up.
#pragma once

#include <cstdint>
#include <string_view>

#include "macros/kept_list.h"

namespace zarin {

namespace dialer_text {
inline constexpr std::string_view kCreated = "New Dialing Directory Created";
inline constexpr std::string_view kDiskFull = "Disk Full While Writing Dialing Dir";
inline constexpr std::string_view kOpenError = "Error While Opening Dialing Directory";
inline constexpr std::string_view kAccessError = "Dialing Directory Access Error";
inline constexpr std::string_view kRecallPrompt = "Can't find DIALER.DAT. F1 to cancel, space to try again.";
inline constexpr std::string_view kStored = "New Dialing Directory written to disk.";
inline constexpr std::string_view kNotStored = "DIALER.DAT could not be written.";
inline constexpr std::string_view kOnHook = "Phone line ON Hook (hang up).";
}  // namespace dialer_text

// Hayes escape guard time: the modem takes "+++" only after this much silence on either side.
inline constexpr uint16_t kGuardHundredths = 200;

// Ten entries of twenty "-" and "ATDT".
ListBuffer built_in_directory();

class Dialer : public KeptList {
 public:
  Dialer(TextVideo& video, Keyboard& keyboard, FileSystem& files, StartUpFacts& facts, Screen& screen,
         StatusLine& status, Serial& serial, BeepWait& waits, Waiting& waiting);

  // The directory's screen (Ctrl-F9), until the user leaves it or dials with F1.
  EditorResult edit();
  // Sends the dial string of an entry, then CR, with the modem's answers shown.
  void dial_entry(int line);
  // "+++" and ATH0 between silent waits; the editor shows that the line is on hook.
  void hang_up_modem(ListEditor& editor);
};

}  // namespace zarin
