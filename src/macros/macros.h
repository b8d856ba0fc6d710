// The macro keys: ten user strings kept in MACRO.DAT, sent by Alt-F1 to Alt-F10 and edited on
// their own screen (Alt-K).
#pragma once

#include <cstdint>

#include "macros/kept_list.h"
#include "platform/pc_keys.h"

namespace zarin {

inline constexpr PcKey kFirstMacroKey = PcKey::kAltF1;  // sends macro 1 ...
inline constexpr PcKey kLastMacroKey = PcKey::kAltF10;  // ... macro 10

namespace macro_text {
inline constexpr std::string_view kCreated = "New Macro Key File Created";
inline constexpr std::string_view kDiskFull = "Disk Full While Writing Macro Key File";
inline constexpr std::string_view kOpenError = "Error While Opening Macro Key File";
inline constexpr std::string_view kAccessError = "Macro Key File Access Error";
inline constexpr std::string_view kRecallPrompt = "Can't find MACRO.DAT. F1 to cancel, space to try again.";
inline constexpr std::string_view kStored = "New Macro Key File written to disk.";
inline constexpr std::string_view kNotStored = "MACRO.DAT could not be written.";
}  // namespace macro_text

// "Alt F1" to "Alt F10", each padded with "-" and ended by Ctrl-X, and blank macros.
ListBuffer built_in_macros();

class Macros : public KeptList {
 public:
  Macros(TextVideo& video, Keyboard& keyboard, FileSystem& files, StartUpFacts& facts, Screen& screen,
         StatusLine& status, Serial& serial, BeepWait& waits, Waiting& waiting);

  // The macro keys' screen (Alt-K), until the user leaves it or sends a macro with F1.
  EditorResult edit();
  // Sends the macro of a key from Alt-F1 to Alt-F10 with the terminal screen in view; any
  // other key beeps.
  void play_key(PcKey key);
};

}  // namespace zarin
