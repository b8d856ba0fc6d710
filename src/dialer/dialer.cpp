#include "dialer/dialer.h"

#include "frame/system.h"
#include "macros/list_editor.h"
#include "macros/list_send.h"

namespace zarin {

namespace {

constexpr int kAfterDialCommand = 24;  // TAB: behind a leading "ATDT"
constexpr std::size_t kDialerLoadMessageWidth = 39;
constexpr std::string_view kEscapeToCommands = "+++";
constexpr std::string_view kHangUp = "ATH0\r";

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

Dialer::Dialer(System& sys) : list(sys, kDialerList, built_in_directory()), sys_(sys) {}

LoadResult Dialer::load() { return list.load_list_file(); }

EditorResult Dialer::edit() {
  ListEditor editor(sys_, list,
                    {[this](int line) { dial_entry(line); }, [this](ListEditor& e) { hang_up_modem(e); }});
  return editor.run_list_editor();
}

void Dialer::dial_entry(int line) { send_list_line(sys_, list.line(line), SendVariant::kDial); }

void Dialer::hang_up_modem(ListEditor& editor) {
  Serial& serial = sys_.serial;
  sys_.waits.timed_wait(kGuardHundredths);
  for (char c : kEscapeToCommands) serial.serial_send_byte(static_cast<uint8_t>(c));
  sys_.waits.timed_wait(kGuardHundredths);
  for (char c : kHangUp) serial.serial_send_byte(static_cast<uint8_t>(c));
  editor.show_message(dialer_text::kOnHook);
}

}  // namespace zarin
