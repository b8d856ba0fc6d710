// The interactive setup: the SETUP A screen (tab stops, user memory, turnaround character) and
// the SETUP B screen (feature switches, line parameters, answerback), each with its key loop.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "setup/local_screen.h"

namespace zarin {

class BeepWait;
class Setup;
class Settings;
struct TerminalState;

// Rows and columns of the two screens.
inline constexpr int kSetupCursorRow = 22;  // where the cursor of both screens stands
inline constexpr int kSetupTabRow = 22;
inline constexpr int kSetupRulerRow = 23;
inline constexpr int kSetupSwitchRow = 23;

// A line of a screen's fixed text, written from column 0.
struct ScreenLine {
  int row;
  std::string_view text;
};

// Right-aligns value (0-255) in a three-character field, filling with blanks.
void format_decimal3(uint8_t value, std::span<char, 3> field);

class SetupScreens {
 public:
  SetupScreens(Setup& setup, TerminalState& term, BeepWait& waits, LocalScreen screen);

  // Puts the terminal screen aside, alternates between SETUP A and B until the user leaves,
  // and brings the terminal back.
  void run();

  void draw_setup_a();
  void draw_tab_row();
  void show_turnaround();
  void draw_setup_b();

  LocalScreen& screen() { return screen_; }

  enum class Next { kStay, kSetupA, kSetupB, kLeave };

 private:
  using Action = Next (SetupScreens::*)();
  // A key of a screen's loop and what it does.
  struct Binding {
    MenuKey key;
    Action action;
  };
  static const Binding kCommonKeys[];
  // Reads keys and runs their actions, a screen's own keys or the common ones (any other key
  // beeps), until one leaves the screen.
  Next key_loop(std::span<const Binding> keys);

  Next setup_a_loop();
  Next setup_b_loop();

  // SETUP A keys.
  Next go_to_setup_b();
  Next toggle_tab_stop();
  Next clear_all_tabs();
  Next recall_and_leave();
  Next store();
  Next recall();
  Next general_default();
  Next tab_default();
  Next increment_turnaround();
  Next decrement_turnaround();
  Next tab_to_next_stop();

  // SETUP B keys.
  Next go_to_setup_a();
  Next toggle_switch();
  Next select_speed();
  Next select_data_parity();
  Next enter_answerback();
  Next tab_to_next_group();
  Next show_about_line();
  void show_identity();
  void show_switch_side_effect(int offset);
  // The delimiter and the message into the settings record; false when Ctrl-C gave it up.
  bool take_answerback();
  // A typed character; none for Ctrl-C.
  std::optional<uint8_t> read_answerback_char();

  // Shared by both screens.
  Next cursor_to_start();
  Next cursor_right();
  Next cursor_left();
  Next leave();
  void put_text(int row, int col, std::string_view text, uint8_t attr);
  void put_lines(std::span<const ScreenLine> lines);

  Setup& setup_;
  Settings& settings_;
  TerminalState& term_;
  BeepWait& waits_;
  LocalScreen screen_;
};

}  // namespace zarin
