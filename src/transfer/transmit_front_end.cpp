// Ctrl-F4 and the host's ESC [?22h: ask for a file, then send it as text or hand it to XMODEM
// (at the end the closing Ctrl-Z), or ask for files and hand them to YMODEM or ZMODEM.
#include <algorithm>
#include <utility>
#include <vector>

#include "display/status_line.h"
#include "frame/beep_wait.h"
#include "frame/line_input.h"
#include "frame/raised_flag.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "serial/serial.h"
#include "transfer/transfer_prompts.h"
#include "transfer/upload.h"
#include "transfer/batch_names.h"
#include "transfer/xmodem.h"
#include "transfer/ymodem.h"
#include "transfer/zmodem.h"
#include "utilities/disk_commands.h"

namespace zarin {

namespace {
// The size of a file opened for reading, which is left at its start; none when it has none.
std::optional<uint64_t> file_size(FileSystem& files, const OpenFile& file) {
  const DosResult<uint32_t> end = files.seek(file.handle(), 0, SeekFrom::kEnd);
  // Done before the result is checked, so a failed seek to the end also tries to leave the file at
  // its start.
  files.seek(file.handle(), 0, SeekFrom::kStart);
  if (!end.ok()) return std::nullopt;
  return end.value;
}
constexpr uint16_t kSettleHundredths = 500;
}  // namespace

void Upload::transmit_front_end(bool from_host) {
  const RaisedFlag running(running_);
  // Taken and cleared at once, so the choice holds for each repeat of this prompt but not for the
  // next call.
  const bool by_zmodem = std::exchange(by_zmodem_, false);
  Run run;
  run.host_started_transmit = from_host ? 1 : 0;
  LocalLabel local(status_);
  FileSystem& files = files_;
  BeepWait& w = waits_;
  OpenFile file;
  std::string name;
  bool xmodem_requested = false;
  uint8_t option = 0;
  for (;;) {
    const std::string line =
        ask_file_name(disk_commands_, line_input_, waits_, transfer_text::kEnterTransmitName,
                      transfer_text::kTransmitFormat, transfer_text::kTransmitHint);
    // An empty answer is the cancel. Only a host that asked for the transfer is told with EM; one
    // started from the keyboard ends silently.
    if (line.empty()) {
      if (run.host_started_transmit == 1) {
        run.host_started_transmit = 0;
        serial_.serial_send_byte(kEndOfMedium);
      }
      return;
    }
    const TypedName typed = split_option(line);
    if (by_zmodem || zmodem::chooses_zmodem(typed.option)) {
      // False means that no typed name was a file, and the prompt comes up again.
      if (batch_transmit(typed.name, [this](const std::vector<std::string>& paths) { zmodem_.zmodem_transmit(paths); }))
        return;
      continue;
    }
    if (chooses_ymodem(typed.option)) {
      if (batch_transmit(typed.name, [this](const std::vector<std::string>& paths) { ymodem_.ymodem_transmit(paths); }))
        return;
      continue;
    }
    // "=t" makes a text upload, another letter that gets this far asks for XMODEM, and no option
    // leaves both flags 0 for a plain ASCII send.
    run.text_upload = typed.option == 't' || typed.option == 'T' ? 1 : 0;
    xmodem_requested = typed.option != 0 && run.text_upload == 0;
    option = typed.option;
    const DosResult<int> opened = files.open(file_path(machine_, typed.name), OpenMode::kRead);
    if (opened.ok()) {
      file = OpenFile(files, opened.value);
      name = typed.name;
      break;
    }
    w.show_text(transfer_text::kNotFound);
    w.show_text("\n\r");
  }
  if (xmodem_requested) {
    xmodem_.xmodem_transmit(std::move(file), option, name, xmodem::chooses_one_k(option) ? file_size(files, file) : std::nullopt);
    return;
  }
  w.show_text(transfer_text::kStarted);
  w.show_text("\n\r");
  status_.set_label_online();
  if (!send_file(run, file)) {
    // What the host still sends is shown before the message.
    w.timed_wait(kSettleHundredths, Received::kInterpret);
    // A stop left from the host would otherwise keep service() waiting before the closing Ctrl-Z.
    serial_.forget_host_xoff();
    show_own_line(waits_, transfer_text::kCanceled);
  }
  // Reached after a cancel too, so a host that started the transfer still gets its closing Ctrl-Z.
  end_of_file(run, file);
}

bool Upload::batch_transmit(const std::string& typed,
                            const std::function<void(const std::vector<std::string>&)>& run) {
  const std::vector<std::string> paths = batch_names(files_, machine_, typed);
  const auto is_file = [this](const std::string& p) {
    const NameKind kind = files_.name_kind(p);
    return kind == NameKind::kFile || kind == NameKind::kLinkToFile;
  };
  // One file among the paths is enough, and the whole list is then passed on, entries that are not
  // files included. An empty list counts as not found.
  if (std::none_of(paths.begin(), paths.end(), is_file)) {
    waits_.show_text(transfer_text::kNotFound);
    waits_.show_text("\n\r");
    return false;
  }
  run(paths);
  // True says the batch was run, not that it succeeded, so a failed transfer does not bring the
  // prompt back.
  return true;
}

void Upload::end_of_file(Run& run, OpenFile& file) {
  file.close();
  // A text upload ends without a Ctrl-Z or a question, whoever started it.
  if (run.text_upload == 1) return;
  if (run.host_started_transmit == 1) {
    run.host_started_transmit = 0;
    send_after_hold(run, kCtrlZ);
    return;
  }
  // Five seconds in which the host's remaining output is shown, so that it does not run into the
  // question.
  waits_.timed_wait(kSettleHundredths, Received::kInterpret);
  waits_.show_text("\n\r");
  if (ask_yes(line_input_, waits_, transfer_text::kSendCtrlZ)) send_after_hold(run, kCtrlZ);
}

void Upload::send_after_hold(Run& run, uint8_t b) {
  // No text upload gets here, so only the host's XOFF can hold the byte, not a missing turnaround.
  if (service(run)) serial_.serial_send_byte(b);
}

}  // namespace zarin
