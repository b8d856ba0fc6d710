/*
 * Asks the user for file names and confirmations around a transfer, and takes the typed answers
 * apart. Text goes out through BeepWait and answers come back through LineInput.
 */
#include "transfer/transfer_prompts.h"

#include "frame/beep_wait.h"
#include "frame/line_input.h"
#include "platform/machine.h"
#include "utilities/disk_commands.h"
#include "utilities/typed_path.h"

namespace zarin {

namespace {
constexpr std::size_t kAnswerLength = 1;
}  // namespace

TypedName split_option(const std::string& line) {
  const std::size_t n = line.size();
  // Only a single character after a final "=" is an option: "a.bin=x" gives "a.bin" and 'x', while
  // "a=bc" stays whole. The length test keeps n - 2 in range.
  if (n >= 2 && line[n - 2] == '=')
    return {line.substr(0, n - 2), static_cast<uint8_t>(line[n - 1])};
  // 0 stands for no option.
  return {line, 0};
}

std::string ask_file_name(DiskCommands& disk_commands, LineInput& line_input, BeepWait& waits,
                          std::string_view enter, std::string_view format, std::string_view hint) {
  disk_commands.show_directory_under(disk_text::kCurrentDirectoryIs);
  BeepWait& w = waits;
  for (std::string_view line : {enter, format, hint}) {
    // Each line is preceded by its line break, so one more is needed before the answer.
    w.show_text("\n\r");
    w.show_text(line);
  }
  w.show_text("\n\r");
  return line_input.read_answer(kFileNameLineLength);
}

std::string file_path(Machine& machine, const std::string& name) {
  return typed_path(name, machine.environment());
}

void show_own_line(BeepWait& waits, std::string_view text) {
  waits.show_text("\n\r");
  waits.show_text(text);
  waits.show_text("\n\r");
}

bool ask_yes(LineInput& line_input, BeepWait& waits, std::string_view question) {
  waits.show_text(question);
  const std::string answer = line_input.read_answer(kAnswerLength);
  // Anything but a lone y or Y counts as no, an empty answer too.
  return answer == "y" || answer == "Y";
}

}  // namespace zarin
