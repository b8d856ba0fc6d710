// Ctrl-F3 and the host's ESC [?21h: end the capture in progress, or ask for a file and start
// one, or hand the file to XMODEM, or the directory to ZMODEM.
#include "display/status_line.h"
#include "frame/beep_wait.h"
#include "frame/line_input.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "serial/serial.h"
#include "transfer/capture.h"
#include "transfer/transfer_prompts.h"
#include "transfer/incoming_files.h"
#include "transfer/xmodem.h"
#include "transfer/ymodem.h"
#include "transfer/zmodem.h"
#include "utilities/disk_commands.h"

namespace zarin {

void Capture::end_without_capture() {
  if (host_started_receive == 1) {
    host_started_receive = 0;
    serial_.serial_send_byte(kEndOfMedium);
  }
  status_.set_label_online();
}

void Capture::receive_front_end(bool from_host) {
  if (from_host) host_started_receive = 1;
  if (capture_active == 1) {
    close_capture();
    end_without_capture();
    return;
  }
  LocalLabel local(status_);
  FileSystem& files = files_;
  BeepWait& w = waits_;
  const auto refuse_name = [&w] {
    w.show_text(transfer_text::kBadName);
    w.show_text("\n\r");
  };
  for (;;) {
    const std::string line =
        ask_file_name(disk_commands_, line_input_, waits_, transfer_text::kEnterReceiveName,
                      transfer_text::kReceiveFormat, transfer_text::kReceiveHint);
    if (line.empty()) break;
    const TypedName typed = split_option(line);
    if (chooses_ymodem(typed.option)) {
      if (batch_receive_into(typed.name, [this] { ymodem_.ymodem_receive(); })) return;
      continue;
    }
    if (zmodem::chooses_zmodem(typed.option)) {
      if (batch_receive_into(typed.name, [this] { zmodem_.zmodem_receive(incoming_.directory()); })) return;
      continue;
    }
    const std::string path = file_path(machine_, typed.name);
    // Only a file is received into: a FIFO, a device, a directory or a link that leads to none
    // of them is no name for one. Through a link the file it leads to is written, and the link
    // stays.
    const NameKind kind = files.name_kind(path);
    if (kind == NameKind::kOther) {
      refuse_name();
      continue;
    }
    if (kind != NameKind::kNone) {
      if (!ask_yes(line_input_, waits_, transfer_text::kOverwrite)) break;
      w.show_text(transfer_text::kOverwriting);
      w.show_text("\n\r");
      if (kind == NameKind::kFile && files.remove(path) != DosError::kNone) {
        refuse_name();
        continue;
      }
    }
    const DosResult<int> created = files.create(path);
    if (!created.ok()) {
      show_own_line(waits_, transfer_text::kCannotCreate);
      break;
    }
    OpenFile file(files, created.value);
    if (typed.option != 0) {
      status_.show_capture(true);
      xmodem_.xmodem_receive(std::move(file), typed.option, typed.name);
      return;
    }
    start(std::move(file));
    return;
  }
  end_without_capture();
}

bool Capture::batch_receive_into(const std::string& typed, const std::function<void()>& run) {
  if (!incoming_.choose_directory(typed.empty() ? typed : file_path(machine_, typed))) {
    show_own_line(waits_, transfer_text::kNoDirectory);
    return false;
  }
  status_.show_capture(true);
  run();
  status_.show_capture(false);
  return true;
}

}  // namespace zarin
