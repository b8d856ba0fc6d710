/*
 * Runs the questions of the file dialogues and turns a typed line into a name, an option and a
 * path. A line goes through split_option before file_path, so that the option does not end up in
 * the path.
 */
#include "transfer/transfer_prompts.h"

#include "frame/system.h"
#include "utilities/typed_path.h"

namespace zarin {

namespace {
constexpr std::size_t kAnswerLength = 1;
}  // namespace

TypedName split_option(const std::string& line) {
  const std::size_t n = line.size();
  // The length is tested first because n - 2 would wrap on a shorter line. "A.TXT=x" has 7
  // characters and '=' at index 5, giving "A.TXT" and 'x'.
  if (n >= 2 && line[n - 2] == '=')
    return {line.substr(0, n - 2), static_cast<uint8_t>(line[n - 1])};
  return {line, 0};
}

std::string ask_file_name(System& sys, std::string_view enter, std::string_view format, std::string_view hint) {
  sys.disk_commands.show_directory_under(disk_text::kCurrentDirectoryIs);
  BeepWait& w = sys.waits;
  for (std::string_view line : {enter, format, hint}) {
    w.show_text("\n\r");
    w.show_text(line);
  }
  w.show_text("\n\r");
  return sys.line_input.read_answer(kFileNameLineLength);
}

std::string file_path(System& sys, const std::string& name) {
  return typed_path(name, sys.pc.machine.environment());
}

void show_own_line(System& sys, std::string_view text) {
  sys.waits.show_text("\n\r");
  sys.waits.show_text(text);
  sys.waits.show_text("\n\r");
}

bool ask_yes(System& sys, std::string_view question) {
  sys.waits.show_text(question);
  const std::string answer = sys.line_input.read_answer(kAnswerLength);
  // Any other answer, an empty one included, counts as no.
  return answer == "y" || answer == "Y";
}

}  // namespace zarin
