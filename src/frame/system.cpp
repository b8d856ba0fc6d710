/*
 * Builds the whole terminal as one object graph on a platform. The constructor hands the
 * subsystems references to one another, many of them in circles, then its body makes the links
 * that are set by call: the idle hooks and the ZMODEM start. After that, run() passes control to
 * the frame, whose waits and pump serve those hooks.
 */
#include "frame/system.h"

namespace zarin {

System::System(Platform& platform)
    : pc(platform),
      frame(pc.video, pc.clock, pc.keyboard, pc.serial, pc.files, pc.machine, facts, setup, waits, emulator,
            screen, status, serial, capture, dialer, macros, keys, critical_errors),
      setup(pc.video, pc.files, facts, emulator, screen, status, waits, frame),
      waits(pc.clock, pc.speaker, screen, serial, frame),
      transfers(capture, upload, serial),
      emulator(pc.video, pc.clock, pc.keyboard, facts, setup.settings, screen, status, serial, printer,
               transfers, waits),
      screen(pc.video, pc.keyboard, setup.settings, emulator, status, printer, waits, frame, history),
      status(pc.video, pc.clock, setup.settings, emulator.term, screen, serial, transfers, pc.keyboard),
      serial(pc.serial, pc.video, pc.clock, setup.settings, screen, status, waits, frame),
      capture(pc.clock, pc.files, pc.machine, facts, setup.settings, status, serial, xmodem, incoming,
              ymodem, zmodem, disk_commands, line_input, waits),
      printer(pc.printers, pc.video, facts, setup.settings, emulator, emulator.term, status),
      dialer(pc.video, pc.keyboard, pc.files, facts, screen, status, serial, waits, frame),
      macros(pc.video, pc.keyboard, pc.files, facts, screen, status, serial, waits, frame),
      keys(pc.serial, setup.settings, emulator, emulator.term, screen, serial, local_commands, waits, frame,
           pc.keyboard),
      line_input(pc.video, screen, emulator.term, waits, frame),
      disk_commands(pc.files, pc.machine, status, line_input, waits),
      upload(pc.files, pc.keyboard, pc.machine, facts, setup.settings, emulator, emulator.term, status,
             serial, xmodem, ymodem, zmodem, disk_commands, line_input, waits, frame),
      progress(pc.clock, pc.video, screen, status, emulator.term),
      incoming(pc.files, line_input, waits),
      xmodem(pc.clock, pc.keyboard, setup.settings, emulator, screen, status, serial, line_input, waits,
             frame, progress),
      ymodem(xmodem, incoming, progress, pc.files, status),
      zmodem(pc.clock, pc.keyboard, setup.settings, status, serial, frame, pc.files, incoming, progress, waits),
      zmodem_start(zmodem, upload),
      help(pc.video, pc.files, pc.machine, facts, screen, status, waits, frame),
      history_view(pc.video, history, pc.keyboard, status, pc.clipboard, waits, frame),
      critical_errors(facts, screen, waits, frame),
      local_commands(pc.video, pc.machine, facts, setup.settings, setup, emulator, emulator.term, screen,
                     status, serial, capture, printer, dialer, macros, keys, disk_commands, upload, help,
                     history_view, waits, frame) {
  // Registered before run() starts, so even the banner's wait for a key runs these hooks and
  // shortens its sleep to suit them.
  frame.add_idle_hook(capture);
  frame.add_idle_hook(progress);
  frame.add_idle_hook(emulator.session_log);
  // transfers is built well before zmodem_start, so the two are joined here, once both exist.
  transfers.set_zmodem(zmodem_start);
}

}  // namespace zarin
