/*
 * Supplies the dialing directory's screen text, messages and default entries to KeptList, which
 * does the editing and sending. The edit screen gets two callbacks, one that dials an entry
 * through send_line and one that hangs up. Hanging up bypasses the list and writes straight to the
 * serial line.
 */
#include "dialer/dialer.h"

#include "frame/beep_wait.h"
#include "serial/serial.h"

namespace zarin {

namespace {

// Twenty name characters plus the four of "ATDT" give 20 + 4 = 24.
constexpr int kAfterDialCommand = 24;  // TAB: behind a leading "ATDT"
constexpr std::size_t kDialerLoadMessageWidth = 39;
constexpr std::string_view kEscapeToCommands = "+++";
constexpr std::string_view kHangUp = "ATH0\r";

// The "!" in the last line has twenty blanks before it, so it marks where the number starts.
constexpr ScreenLine kDialerHeader[] = {
    {0, "ZARIN Dialing Directory"},
    {1, "To exit press ESC"},
    {2, "Menu:"},
    {3, " F1    Dial the Number at the Cursor Line"},
    {4, " F3    Read the Dialing Directory from Disk"},
    {5, " F4    Store Dialing Directory onto Disk"},
    {6, " F5    Hang up the Phone"},
    {7, "Dialing Directory        v4.x       Use cursor keys."},
    {9, "   Name             Phone Number(include all access codes and Modem commands)"},
    {10, "                    !"},
};

// The texts are matched by position: swapping two still compiles but shows the wrong message.
constexpr ListKind kDialerList = {
    "dialer.dat",
    true,  // names and numbers
    kAfterDialCommand,
    kDialerLoadMessageWidth,
    kDialerHeader,
    {dialer_text::kCreated, dialer_text::kDiskFull, dialer_text::kOpenError, dialer_text::kAccessError,
     dialer_text::kRecallPrompt, dialer_text::kStored, dialer_text::kNotStored},
};

}  // namespace

ListBuffer built_in_directory() {
  std::array<ListLine, kListLines> lines;
  lines.fill(make_list_line(std::string(kListNameSize, '-'), "ATDT"));
  return make_list_buffer(lines);
}

Dialer::Dialer(TextVideo& video, Keyboard& keyboard, FileSystem& files, StartUpFacts& facts, Screen& screen,
               StatusLine& status, Serial& serial, BeepWait& waits, Waiting& waiting)
    : KeptList(video, keyboard, files, facts, screen, status, serial, waits, waiting, kDialerList,
               built_in_directory()) {}

EditorResult Dialer::edit() {
  return edit_with({[this](int line) { dial_entry(line); }, [this](ListEditor& e) { hang_up_modem(e); }});
}

void Dialer::dial_entry(int line) {
  send_line(line, SendVariant::kDial);
}

void Dialer::hang_up_modem(ListEditor& editor) {
  Serial& serial = serial_;
  waits_.timed_wait(kGuardHundredths);
  for (char c : kEscapeToCommands) serial.serial_send_byte(static_cast<uint8_t>(c));
  // Without this second silence the modem would take "+++" as data and stay online, deaf to ATH0;
  // the two waits take 2 × 200 hundredths, four seconds.
  waits_.timed_wait(kGuardHundredths);
  for (char c : kHangUp) serial.serial_send_byte(static_cast<uint8_t>(c));
  editor.show_message(dialer_text::kOnHook);
}

}  // namespace zarin
