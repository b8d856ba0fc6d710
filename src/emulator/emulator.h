// The terminal emulator: takes one received byte (or what is waiting of an escape or control
// sequence) from the ring and runs its action from the receive dispatch and final-byte tables.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "emulator/charsets.h"
#include "emulator/terminal_state.h"
#include "frame/hundredths_countdown.h"
#include "frame/seconds_countdown.h"
#include "platform/utf8.h"
#include "transfer/session_log.h"

namespace zarin {

class BeepWait;
class Clock;
class FileTransfers;
class Keyboard;
class PrinterSupport;
class Screen;
class Serial;
class Settings;
struct StartUpFacts;
class StatusLine;
class TextVideo;

inline constexpr uint8_t kBel = 0x07;
inline constexpr uint8_t kBs = 0x08;
inline constexpr uint8_t kLf = 0x0A;
inline constexpr uint8_t kFf = 0x0C;
inline constexpr uint8_t kCr = 0x0D;
inline constexpr uint8_t kEsc = 0x1B;
inline constexpr uint8_t kSeventhBit = 0x80;
inline constexpr uint8_t kSevenBitMask = 0x7F;
inline constexpr uint8_t kFirstPrintable = 0x20;
inline constexpr uint8_t kSubstituteGlyph = 0xB1;
inline constexpr uint8_t kPrintableCodes = 0x60;  // 20h to 7Fh
// A byte the screen writes as a character of its own: 20h to 7Fh.
inline constexpr bool is_printable(uint8_t b) { return static_cast<uint8_t>(b - kFirstPrintable) < kPrintableCodes; }
// The first byte of the host's ZMODEM header ("**", ZDLE, "B"): printable, but one that may
// begin "**" ends a run of text, so that the emulator looks at what follows it.
inline constexpr uint8_t kZmodemPad = '*';
// How long a held "*" waits for the rest of a header, in hundredths: an echo stays prompt.
inline constexpr unsigned kZmodemHoldHundredths = 5;

// Final bytes of escape sequences run from 30h, of control sequences from 40h, up to 7Fh.
inline constexpr uint8_t kFirstEscapeFinal = 0x30;
inline constexpr uint8_t kFirstControlFinal = 0x40;
inline constexpr int kEscapeFinals = 0x80 - kFirstEscapeFinal;
inline constexpr int kControlFinals = 0x80 - kFirstControlFinal;

class Emulator {
 public:
  using ControlAction = void (Emulator::*)(uint8_t code);
  using SequenceAction = void (Emulator::*)();
  // An entry of the set and reset mode tables: the action and whether the parameters after it
  // in the same sequence are dropped.
  struct ModeEntry {
    SequenceAction action;
    bool stops_rest;
  };

  Emulator(TextVideo& video, Clock& clock, Keyboard& keyboard, const StartUpFacts& facts,
           Settings& settings, Screen& screen, StatusLine& status, Serial& serial,
           PrinterSupport& printer, FileTransfers& transfers, BeepWait& waits)
      : video_(video),
        clock_(clock),
        keyboard_(keyboard),
        facts_(facts),
        settings_(settings),
        screen_(screen),
        status_(status),
        serial_(serial),
        printer_(printer),
        transfers_(transfers),
        waits_(waits),
        session_log(clock, status) {}

  // Every terminal-state field to its start-up value: the character sets (UK ones with the
  // setting), the attributes for the screen in force, the mode's normal key table, the full
  // margins and addressing range, every mode off, nothing saved and no sequence in progress.
  void reset_terminal_state();

  // How much one call takes: a printable byte with the printable bytes right behind it, or that
  // byte alone, for a caller that looks at every byte received (an upload's turnaround).
  enum class Take { kRun, kOneByte };
  // True when a byte was processed, false when the ring was empty. Inside a sequence every
  // byte of it that is waiting is taken; one cut off by the end of what was received goes on
  // with the next byte to come.
  bool process_received_byte(Take take = Take::kRun);
  // A sequence received in part waits for its next byte: for at most four to five seconds
  // (changes of the clock's seconds) of nothing received, counted afresh after each byte.
  // The countdown starts when the ring runs empty inside it; only the main loop looks at it,
  // so that a sequence never ends on the screen of a local command. The seconds a command
  // holds the screen count as one change: the sequence ends after the main loop resumes.
  bool sequence_in_progress() const { return term.parse_state != ParseState::kGround; }
  // How long the main loop may sleep: `most` hundredths, or less while a countdown runs.
  unsigned hundredths_to_sequence_deadline(unsigned most) const {
    if (sequence_deadline_) most = std::min(most, sequence_deadline_->hundredths_to_next_change());
    if (header_deadline_) most = std::min(most, header_deadline_->hundredths_to_sleep());
    return most;
  }
  // With nothing received: a sequence whose countdown has run out ends with a beep, the
  // substitution glyph and the final "a", as a cancelled one does; what was held back as the
  // start of a ZMODEM header is shown once its short wait has run out.
  void end_overdue_sequence();
  // How many bytes of the host's ZMODEM header are held back, not yet shown.
  uint8_t zmodem_header_held() const { return header_held_; }
  // The last byte received before the line fell quiet, with the clock's tick count at that
  // point: what the far end said last. Taking it forgets it.
  struct LastWord {
    uint8_t byte = 0;
    uint32_t tick = 0;
  };
  LastWord take_last_word() { return std::exchange(last_word_, LastWord{}); }
  [[gnu::noinline]] void dispatch(uint8_t b);
  void put_printable_run();

  // The host speaks UTF-8: what it sends is decoded before anything else (outside printer
  // controller mode), and typed characters outside ASCII go to it encoded. Set once, from the
  // command line; not a setting of the record.
  void set_host_utf8(bool on) {
    host_utf8_ = on;
    utf8_.reset();
  }
  bool host_utf8() const { return host_utf8_; }
  // --color: the host's colour renditions are taken. Set once, from the command line.
  void set_host_colours(bool on) { host_colours_ = on; }
  bool host_colours() const { return host_colours_; }
  // A character begun by the host and not finished is given up, shown as the substitute: the
  // received text stops going to the screen (printer controller mode begins).
  void end_partial_character();
  // The same without a trace: the bytes that would have finished it were thrown away.
  void drop_partial_character() { utf8_.reset(); }

  // The character to show for b in the active character set. Runs for every printable byte.
  uint8_t translate_character(uint8_t b) const { return translate_in(term.active_charset(), b); }
  // The character to show for b in character set `set`.
  static uint8_t translate_in(uint8_t set, uint8_t b) {
    switch (set) {
      case kAsciiSet: return b;
      case kUkSet: return b == kUkPoundFrom ? kUkPoundTo : b;
      default:
        return static_cast<uint8_t>(b - kLineDrawingFirst) < kLineDrawingCount
                   ? line_drawing_table[b - kLineDrawingFirst]
                   : b;
    }
  }

  // --- Control characters (receive dispatch) ---
  void ignore_control(uint8_t code);
  void put_char(uint8_t code);
  void ring_bell(uint8_t code);
  void put_line_feed(uint8_t code);
  void end_of_transmission(uint8_t code);
  void send_answerback(uint8_t code = 0);
  void horizontal_tab(uint8_t code);
  void shift_out(uint8_t code);
  void shift_in(uint8_t code);
  void host_xon(uint8_t code = 0);
  void host_xoff(uint8_t code);
  void substitute(uint8_t code);
  void escape_sequence(uint8_t code);
  // "*": it may begin the host's ZMODEM header (host_zmodem.cpp).
  void zmodem_pad(uint8_t code);

  // --- Parser ---
  void ignore_sequence() {}

  // --- Cursor, erase, scrolling and editing ---
  void cursor_up();
  void cursor_down();
  void cursor_forward();
  void cursor_backward();
  void cursor_position();
  void index();
  void next_line();
  void reverse_index();
  void save_cursor();
  void restore_cursor();
  void erase_in_display();
  void erase_in_line();
  void insert_lines();
  void delete_lines();
  void delete_characters();
  void insert_characters();
  void set_tab_stop();
  void clear_tab_stops();
  void clear_tab_stop_at_cursor();
  void clear_all_tab_stops();
  void set_scrolling_region();

  // --- Character sets and attributes ---
  // ESC ( F and ESC ) F: the set that the final byte names into G0 or G1.
  void designate_by_final(uint8_t final_byte);
  void select_graphic_rendition();
  // The renditions SGR selects, by parameter.
  void normal_rendition();
  void bold();
  void underline();
  void blink();
  void reverse_video();
  void set_screen_reverse(bool on);
  // A colour parameter of SGR (--color).
  void select_colour(uint8_t p);
  // The three attributes from the host's colours and the light or dark screen, with the bold
  // and blink bits of `bold_blink`: those of the reverse attribute, which no colour brightens.
  void apply_host_colours(uint8_t bold_blink);
  void screen_reverse_on();
  void screen_reverse_off();

  // --- Modes and reports ---
  void set_mode() { run_modes(true); }
  void reset_mode() { run_modes(false); }
  void keypad_application();
  void keypad_numeric();
  // The key table in force, and its mark at status column 40 to match.
  void set_key_table(KeyTableId table);
  // Both the table in force and the normal table of the mode.
  void set_mode_key_tables(KeyTableId normal_table);
  // The normal key table of the mode ansi_mode selects.
  KeyTableId mode_normal_table() const;
  void load_leds();
  void reset_to_initial_state();
  void send_report(const char* report);
  // Sets the two-digit field at place to "00", then the decimal digits of n from its right end.
  static void format_two_digits(unsigned n, char* place);
  void send_identity();
  void send_terminal_ok();
  void send_cursor_position();
  void send_printer_status();
  void device_status_report();
  void enter_vt52_mode();
  // The host's requests for a file transfer (private modes 21 and 22).
  void host_receive_file();
  void host_transmit_file();

  // Mode actions (set and reset mode tables).
  void lock_keyboard();
  void unlock_keyboard();
  void insert_mode_on() { term.insert_mode = 1; }
  void insert_mode_off() { term.insert_mode = 0; }
  void local_echo_off();
  void local_echo_on();
  void new_line_mode_on();
  void new_line_mode_off();
  void cursor_keys_application() { term.cursor_key_mode = 1; }
  void cursor_keys_normal() { term.cursor_key_mode = 0; }
  void origin_mode_on();
  void origin_mode_off();
  void auto_wrap_on();
  void auto_wrap_off();
  void auto_repeat_on();
  void auto_repeat_off();
  void print_form_feed_on();
  void print_form_feed_off();
  void print_full_screen_on();
  void print_full_screen_off();
  void acknowledge();

  // --- VT52 mode ---
  void enter_ansi_mode();
  void vt52_keypad_alternate();
  void vt52_keypad_normal();
  void enter_graphics_mode();
  void exit_graphics_mode();
  void direct_cursor_address();
  // ESC Y's line and column bytes.
  void cursor_to_address(uint8_t line, uint8_t column);

  // --- Printer sequences ---
  void media_copy();
  void print_screen();
  void print_cursor_line();
  void printer_controller_on();
  void printer_controller_off();
  void auto_print_on();
  void auto_print_off();

  TerminalState term;

 private:
  // The first parameter with 0 read as 1.
  int count_param() const { return term.params[0] == 0 ? 1 : term.params[0]; }
  uint16_t stored_params() const { return term.param_count < kMaxParams ? term.param_count : kMaxParams; }
  void run_modes(bool set);
  void blank_line_part(int row, int from, int to);
  void receive_utf8(uint8_t b);
  // The session log, while it runs and the screen shows the host's text (the printer does not
  // take it); null otherwise. Asked once for each step of the receive path, never per byte of
  // a run.
  SessionLog* shown_log() { return session_log.on() && term.printer_controller == 0 ? &session_log : nullptr; }
  // A character written where the screen writes one: to the log, then to the screen.
  inline void put_glyph_logged(uint8_t ch);
  // What the log takes of a glyph, and of a character or control (BS, CR, LF) of the receive
  // dispatch; out of the way of the path without a log.
  [[gnu::noinline]] void log_glyph(uint8_t ch);
  [[gnu::noinline]] void log_char(uint8_t code);
  // A byte of 80h and above with eight-bit display on (out of line: dispatch stays without a
  // frame of its own).
  [[gnu::noinline]] void put_eight_bit_char(uint8_t b);
  // The short path's printable byte (last_received: the byte is not kept across the screen's
  // write, which keeps that path without a frame) and the run behind it while the log runs.
  [[gnu::noinline]] void put_logged_printables(Take take);
  // put_printable_run, the run also given to `log` (null: none).
  void put_printable_run_to(SessionLog* log);
  void scroll_region_up();
  void scroll_region_down();

  // The host's ZMODEM header (host_zmodem.cpp): the next byte after those held back.
  void zmodem_header_byte(uint8_t b);
  // The bytes held back are text after all: what came next is no header, or nothing came.
  void show_zmodem_header_as_text();
  void end_overdue_header();

  // The parser (parser.cpp): the bytes of a sequence in progress, from the ring.
  void continue_sequence();
  [[gnu::noinline]] void take_sequence_byte(uint8_t b);
  void start_sequence_countdown();
  // Takes the 7-bit byte b into the sequence; false when b is its final byte, left to
  // finish_sequence once it is taken from the ring, so that the action finds the ring as it
  // would after reading byte by byte.
  bool absorb(uint8_t b);
  // absorb for the bytes from at on, read in place; returns the first one not absorbed (a
  // final or a cancel), or end.
  const uint8_t* absorb_run(const uint8_t* at, const uint8_t* end);
  const uint8_t* absorb_parameters(const uint8_t* at, const uint8_t* end);
  void finish_sequence(uint8_t b);
  // absorb, then finish_sequence when b is the final.
  void sequence_byte(uint8_t b);
  // CAN or SUB inside a sequence (or its time-out): the glyph, then "a" as the next byte.
  void cancel_sequence();

  TextVideo& video_;
  Clock& clock_;
  Keyboard& keyboard_;
  const StartUpFacts& facts_;
  Settings& settings_;
  Screen& screen_;
  StatusLine& status_;
  Serial& serial_;
  PrinterSupport& printer_;
  FileTransfers& transfers_;
  BeepWait& waits_;
  LastWord last_word_;
  bool host_utf8_ = false;
  bool host_colours_ = false;
  Utf8Decoder utf8_;
  std::optional<SecondsCountdown> sequence_deadline_;
  uint8_t header_held_ = 0;
  std::optional<HundredthsCountdown> header_deadline_;

 public:
  // --log: what the screen shows of the host's text, fed from the receive path; the
  // emulator's own, so that the path without a log looks at it in one step. Last: the state
  // of every byte comes first.
  SessionLog session_log;
};

// The final-byte tables and the receive dispatch table.
extern const std::array<Emulator::ControlAction, 128> receive_dispatch_table;
extern const std::array<Emulator::SequenceAction, kEscapeFinals> ansi_escape_table;
extern const std::array<Emulator::SequenceAction, kEscapeFinals> vt52_escape_table;
extern const std::array<Emulator::SequenceAction, kControlFinals> control_sequence_table;

}  // namespace zarin
