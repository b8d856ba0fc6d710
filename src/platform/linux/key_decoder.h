// Turns what the user's terminal sends into the PC's console input: character bytes, and
// 0 followed by the extended key code for keys without a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace zarin {

// Families of terminals whose function-key sequences differ.
enum class KeyFamily : uint8_t {
  kXterm,         // xterm and the terminals that follow it; tmux and screen inside
  kRxvt,          // rxvt, urxvt: Shift-F1 comes as F11
  kLinuxConsole,  // the Linux console: F1-F5 as ESC [ [ A-E, Shift-F1 as F11
};

// The family a TERM value names; xterm's for anything not known.
KeyFamily key_family_for(std::string_view term);

// Alt with a character comes in three forms: ESC and the character (what the program asks
// the terminal for), the character with bit 7 set (eight-bit meta), and that byte encoded as
// UTF-8 by a terminal in a UTF-8 locale (Alt-q as C3h B1h). The last is also how such a
// terminal sends a typed "ñ": it is read as Alt only once the terminal has answered that it
// keeps sending Alt that way (it refused the ESC prefix); until then a UTF-8 character is a
// typed character, and a byte that begins none is eight-bit meta.
class KeyDecoder {
 public:
  explicit KeyDecoder(KeyFamily family = KeyFamily::kXterm);

  // Bytes read from the terminal; decoded console bytes are appended to `out`.
  void feed(const uint8_t* data, std::size_t n, std::deque<uint8_t>& out);
  // True while an incomplete sequence (a lone ESC, say) waits for more bytes.
  bool pending() const { return !pending_.empty(); }
  // No more bytes came within the ESC delay: what is pending is taken as typed keys.
  void timeout(std::deque<uint8_t>& out);
  // BIOS lock-key bits (10h Scroll, 20h Num, 40h Caps) as far as the terminal lets us know:
  // the Scroll Lock that the platform's own binding (Shift-F12) toggles.
  uint8_t lock_state() const { return locks_; }
  // The terminal said it sends Alt as UTF-8 encoded meta (see take_mode_report).
  bool utf8_meta() const { return utf8_meta_; }

 private:
  struct Match;
  Match match_escape(std::string_view s, bool at_timeout) const;
  Match match_sequence(std::string_view s, std::size_t intro_at, uint8_t prefix_mods) const;
  Match match_meta(std::string_view s, bool at_timeout) const;
  void decode(std::deque<uint8_t>& out, bool at_timeout);
  static constexpr std::size_t kIncompleteReport = static_cast<std::size_t>(-1);
  static constexpr unsigned kModeReset = 2, kModePermanentlyReset = 4;
  std::size_t take_mode_report(std::string_view s, bool at_timeout);
  // The bytes of s it took for one typed character (0: incomplete, more may come).
  std::size_t take_character(std::string_view s, bool at_timeout, std::deque<uint8_t>& out);
  void emit_byte(uint8_t b, std::deque<uint8_t>& out);
  void emit_key(uint16_t action, std::deque<uint8_t>& out);

  uint8_t family_;
  std::string pending_;
  uint8_t locks_ = 0;
  bool utf8_meta_ = false;
};

}  // namespace zarin
