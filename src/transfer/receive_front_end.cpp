// Ctrl-F3 and the host's ESC [?21h: end the capture in progress, or ask for a file and start
// one, or hand the file to XMODEM.
#include "frame/system.h"
#include "transfer/capture.h"
#include "transfer/transfer_prompts.h"

namespace zarin {

namespace {

// An existing entry of any kind: one that cannot be read exists too.
bool file_exists(FileSystem& files, const std::string& path) {
  DosResult<int> opened = files.open(path, OpenMode::kRead);
  if (opened.ok()) {
    files.close(opened.value);
    return true;
  }
  return opened.error == DosError::kAccessDenied;
}

}  // namespace

void Capture::end_without_capture() {
  if (host_started_receive == 1) {
    host_started_receive = 0;
    sys_.serial.serial_send_byte(kEndOfMedium);
  }
  sys_.status.set_label_online();
}

void Capture::receive_front_end(bool from_host) {
  if (from_host) host_started_receive = 1;
  if (capture_active == 1) {
    close_capture();
    end_without_capture();
    return;
  }
  LocalLabel local(sys_.status);
  FileSystem& files = sys_.pc.files;
  BeepWait& w = sys_.waits;
  for (;;) {
    const std::string line = ask_file_name(sys_, transfer_text::kEnterReceiveName, transfer_text::kReceiveFormat,
                                           transfer_text::kReceiveHint);
    if (line.empty()) break;
    const TypedName typed = split_option(line);
    const std::string path = file_path(sys_, typed.name);
    if (file_exists(files, path)) {
      if (!ask_yes(sys_, transfer_text::kOverwrite)) break;
      w.show_text(transfer_text::kOverwriting);
      w.show_text("\n\r");
      if (files.remove(path) != DosError::kNone) {
        w.show_text(transfer_text::kBadName);
        w.show_text("\n\r");
        continue;
      }
    }
    const DosResult<int> created = files.create(path);
    if (!created.ok()) {
      show_own_line(sys_, transfer_text::kCannotCreate);
      break;
    }
    OpenFile file(files, created.value);
    if (typed.option != 0) {
      sys_.status.show_capture(true);
      sys_.xmodem.xmodem_receive(std::move(file), typed.option);
      return;
    }
    start(std::move(file));
    return;
  }
  end_without_capture();
}

}  // namespace zarin
