#include "frame/critical_error.h"

#include "display/screen.h"
#include "frame/beep_wait.h"
#include "frame/start_up_facts.h"
#include "frame/waiting.h"

namespace zarin {

namespace {

struct AnswerKey {
  uint8_t upper;
  uint8_t lower;
  CriticalAnswer answer;
};

constexpr AnswerKey kAnswerKeys[] = {
    {'R', 'r', CriticalAnswer::kRetry},
    {'A', 'a', CriticalAnswer::kAbort},
    {'I', 'i', CriticalAnswer::kIgnore},
};

constexpr std::string_view kLineEnd = "\n\r";

}  // namespace

void CriticalErrorPrompt::write_line(std::string_view text) {
  BeepWait& w = waits_;
  w.show_message(kLineEnd);
  w.show_message(text);
  w.show_message(kLineEnd);
}

CriticalAnswer CriticalErrorPrompt::critical_error_handler(const CriticalError& error) {
  if (!error.disk_error) {
    write_line(critical_error_text::kFatal);
    return CriticalAnswer::kAbort;
  }
  // Which drive and which error are not told: the user knows what the command was doing.
  write_line(critical_error_text::kDiskError);
  Waiting& f = waiting_;
  for (;;) {
    waits_.show_message(critical_error_text::kQuestion);
    const uint8_t key = f.read_key_waiting();
    if (key == 0) {
      f.read_key_waiting();  // the extended key's code, dropped
      waits_.show_message(kLineEnd);
      waits_.beep();
      continue;
    }
    screen_.screen_put_char(key);
    for (char c : kLineEnd) screen_.screen_put_char(static_cast<uint8_t>(c));
    for (const AnswerKey& k : kAnswerKeys)
      if (key == k.upper || key == k.lower) return k.answer;
    waits_.beep();
  }
}

void CriticalErrorPrompt::abort_program() {
  // The orderly end has begun (its last write failed): it goes on, the call fails.
  if (facts_.ending) return;
  terminate_program();
}

}  // namespace zarin
