// The macro keys: ten user strings kept in MACRO.DAT, sent by Alt-F1 to Alt-F10 and edited on
// their own screen (Alt-K).
#pragma once

#include <cstdint>

#include "macros/list_file.h"

namespace zarin {

class BeepWait;
class FileSystem;
class Keyboard;
class Screen;
class Serial;
struct StartUpFacts;
class StatusLine;
class TextVideo;
class Waiting;

inline constexpr uint8_t kFirstMacroKeyCode = 0x68;  // Alt-F1 ...
inline constexpr uint8_t kLastMacroKeyCode = 0x71;   // ... Alt-F10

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

class Macros {
 public:
  Macros(TextVideo& video, Keyboard& keyboard, FileSystem& files, StartUpFacts& facts, Screen& screen,
         StatusLine& status, Serial& serial, BeepWait& waits, Waiting& waiting);

  // Mode 1 loads MACRO.DAT (kLoadOk, kLoadFailed); mode 0 runs the editor (key code 0, giving
  // kEditorLeft or kLineSent) or plays the macro of Alt-F1 to Alt-F10; anything else beeps.
  uint8_t macro_entry(uint8_t mode, uint8_t key_code);
  // Sends the macro of an Alt-F1 to Alt-F10 key code with the terminal screen in view.
  void play_macro(uint8_t key_code);

  ListFile list;

 private:
  TextVideo& video_;
  Keyboard& keyboard_;
  StartUpFacts& facts_;
  Screen& screen_;
  StatusLine& status_;
  Serial& serial_;
  BeepWait& waits_;
  Waiting& waiting_;
};

}  // namespace zarin
