// What the receive and transmit dialogues share: their texts, the file-name prompt, the option
// after "=", and the yes-or-no questions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarin {

class BeepWait;
class DiskCommands;
class LineInput;
class Machine;

inline constexpr uint8_t kEndOfMedium = 0x19;  // EM: tells the host its transfer was refused
inline constexpr uint8_t kCtrlZ = 0x1A;
// User files are read and written in records of this size.
inline constexpr std::size_t kRecordBytes = 128;

namespace transfer_text {
inline constexpr std::string_view kEnterReceiveName = "Enter Name of the PC File to Receive";
inline constexpr std::string_view kReceiveFormat = "[d:][path][filename[.ext]][={x,c}]";
inline constexpr std::string_view kReceiveHint = "(Press ENTER to cancel download and return to emulator)";
inline constexpr std::string_view kEnterTransmitName = "Enter Name of the PC File to Transmit";
inline constexpr std::string_view kTransmitFormat = "[d:][path][filename[.ext]][={x,c,t}]";
inline constexpr std::string_view kTransmitHint = "(Press ENTER to cancel upload and return to emulator)";
inline constexpr std::string_view kOverwrite = "File already exists. Do you want to overwrite it? (y or n)  :";
inline constexpr std::string_view kOverwriting = "File is being overwritten";
inline constexpr std::string_view kBadName = "Filename is not in correct format";
inline constexpr std::string_view kNoDirectory = "Not a directory: a batch is received into a directory";
inline constexpr std::string_view kCannotCreate = "Not enough directory space. Receive terminated";
inline constexpr std::string_view kDiskFull = "Disk full. Receive terminated";
inline constexpr std::string_view kInsertDiskette = "Insert diskette with received file. Press ENTER to continue....";
inline constexpr std::string_view kNotFound = "File not found as specified";
inline constexpr std::string_view kStarted = "Transmission Started";
inline constexpr std::string_view kCanceled = "Transmission Canceled";
inline constexpr std::string_view kSendCtrlZ = "Should a CTRL-Z be transmitted? (y or n)  : ";
}  // namespace transfer_text

// A typed name with its option: "NAME=x" is the name NAME with the option x. A line whose
// character before the last is not "=" (one ending in "=" among them) is a name alone.
struct TypedName {
  std::string name;
  uint8_t option = 0;  // 0: none
};
TypedName split_option(const std::string& line);

// The prompt of both dialogues: the current directory, the three lines, the typed answer.
std::string ask_file_name(DiskCommands& disk_commands, LineInput& line_input, BeepWait& waits,
                          std::string_view enter, std::string_view format, std::string_view hint);
// The file name as the file system should see it.
std::string file_path(Machine& machine, const std::string& name);
// LF CR, the text, LF CR.
void show_own_line(BeepWait& waits, std::string_view text);
// The question, then a one-character answer: true for "y" or "Y".
bool ask_yes(LineInput& line_input, BeepWait& waits, std::string_view question);

}  // namespace zarin
