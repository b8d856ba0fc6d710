// The terminal's byte sequences of each terminal family and the DOS console bytes they become.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/keyboard.h"
#include "platform/linux/key_decoder.h"

namespace zarin {
namespace {

// 0 and an extended key code, as DOS delivers a key without a character.
std::string X(PcKey key) { return std::string(1, '\0') + static_cast<char>(code_of(key)); }
// A typed character as the keyboard queues it.
std::string T(char32_t ch);

// Feeds the whole string as one read and returns only what the decoder could finish. An incomplete
// sequence stays inside d and is continued by the next call, so the same decoder must be passed on
// to test split input.
std::string decode(KeyDecoder& d, const std::string& in) {
  std::deque<uint8_t> out;
  d.feed(reinterpret_cast<const uint8_t*>(in.data()), in.size(), out);
  return std::string(out.begin(), out.end());
}

// Plays the case where nothing more arrives after `in`: whatever the decoder still holds is forced
// out and appended to what was decoded at once. With an empty `in` it only lets the delay run out
// for input fed earlier.
std::string decode_with_timeout(KeyDecoder& d, const std::string& in) {
  std::string s = decode(d, in);
  std::deque<uint8_t> out;
  if (d.pending()) d.timeout(out);
  return s + std::string(out.begin(), out.end());
}

// `in` and `out` are std::string because both may contain a zero byte, which would end a C string:
// every extended key begins with one. `key` is only the label of a failure.
struct Case {
  const char* key;
  std::string in;
  std::string out;
};

// Decodes each case twice with fresh decoders, once as a single read and once a byte per read,
// since a terminal's sequence may arrive in pieces. The timeout is never called, so a case belongs
// here only if its last byte settles the result; one that ends in a lone ESC would fail.
void check(KeyFamily family, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    KeyDecoder whole(family);
    EXPECT_EQ(decode(whole, c.in), c.out) << c.key;
    EXPECT_FALSE(whole.pending()) << c.key;
    // The same, a byte per read.
    KeyDecoder split(family);
    std::string got;
    // The pieces must add up to the same output: for F1 the reads ESC and O give nothing and P
    // gives the key.
    for (char b : c.in) got += decode(split, std::string(1, b));
    EXPECT_EQ(got, c.out) << c.key << " byte by byte";
  }
}

// The terminal's answers to the question whether it took the request for ESC-prefixed Alt.
const std::string kRefusedEscPrefix = "\x1b[?1036;2$y";
// A terminal's report on private mode 1036: the number before $y is its state, 1 for set and 2 for
// reset.
const std::string kTookEscPrefix = "\x1b[?1036;1$y";

// check(), on a terminal that has answered it keeps sending Alt as eight-bit meta.
void check_after_refusal(KeyFamily family, std::vector<Case> cases) {
  // The cases are taken by value, so the caller's table stays as it was. The expected output needs
  // no change because the answer itself must produce no bytes.
  for (Case& c : cases) c.in = kRefusedEscPrefix + c.in;
  check(family, cases);
}

// The modifier parameter is 1 plus the sum of Shift 1, Alt 2 and Ctrl 4: "\033[1;5P" is 1+4,
// Ctrl-F1, and "\033[1;7Q" is 1+2+4, Ctrl-Alt-F2, where Alt wins because the PC has no code for
// both.
TEST(KeyDecoder, XtermAndFollowers) {
  // A sequence without a PC key must still be swallowed to its final byte: "a\033[99~b" gives
  // "ab", with no remains typed as text. ESC before a character with no Alt key, such as the comma
  // or CR, passes as two bytes instead.
  check(KeyFamily::kXterm, {
      {"plain text", "ab Z\r", "ab Z\r"},
      {"Ctrl-C", "\x03", "\x03"},
      {"Ctrl-2", std::string(1, '\0'), X(PcKey::kCtrl2)},
      {"Backspace", "\x7f", "\b"},
      {"Ctrl-H", "\b", "\b"},
      {"F1", "\033OP", X(PcKey::kF1)},
      {"F2", "\033OQ", X(PcKey::kF2)},
      {"F3", "\033OR", X(PcKey::kF3)},
      {"F4", "\033OS", X(PcKey::kF4)},
      {"F5", "\033[15~", X(PcKey::kF5)},
      {"F6", "\033[17~", X(PcKey::kF6)},
      {"F7", "\033[18~", X(PcKey::kF7)},
      {"F8", "\033[19~", X(PcKey::kF8)},
      {"F9", "\033[20~", X(PcKey::kF9)},
      {"F10", "\033[21~", X(PcKey::kF10)},
      {"Shift-F1", "\033[1;2P", X(PcKey::kShiftF1)},
      {"Shift-F3", "\033[1;2R", X(PcKey::kShiftF3)},
      {"Shift-F5", "\033[15;2~", X(PcKey::kShiftF5)},
      {"Shift-F10", "\033[21;2~", X(PcKey::kShiftF10)},
      {"Ctrl-F1", "\033[1;5P", X(PcKey::kCtrlF1)},
      {"Ctrl-F8", "\033[19;5~", X(PcKey::kCtrlF8)},
      {"Ctrl-F10", "\033[21;5~", X(PcKey::kCtrlF10)},
      {"Alt-F1", "\033[1;3P", X(PcKey::kAltF1)},
      {"Alt-F10", "\033[21;3~", X(PcKey::kAltF10)},
      {"Ctrl-Alt-F2 is Alt-F2", "\033[1;7Q", X(PcKey::kAltF2)},
      {"Ctrl-F1, older SS3 form", "\033O5P", X(PcKey::kCtrlF1)},
      {"Shift-F2, SS3 with parameters", "\033O1;2Q", X(PcKey::kShiftF2)},
      {"Up", "\033[A", X(PcKey::kUp)},
      {"Down", "\033[B", X(PcKey::kDown)},
      {"Right", "\033[C", X(PcKey::kRight)},
      {"Left", "\033[D", X(PcKey::kLeft)},
      {"Up, application cursor keys", "\033OA", X(PcKey::kUp)},
      {"Home", "\033[H", X(PcKey::kHome)},
      {"Home, SS3", "\033OH", X(PcKey::kHome)},
      {"Home, VT220", "\033[1~", X(PcKey::kHome)},
      {"End", "\033[F", X(PcKey::kEnd)},
      {"End, VT220", "\033[4~", X(PcKey::kEnd)},
      {"PgUp", "\033[5~", X(PcKey::kPgUp)},
      {"PgDn", "\033[6~", X(PcKey::kPgDn)},
      {"Ins", "\033[2~", X(PcKey::kIns)},
      {"Del", "\033[3~", X(PcKey::kDel)},
      {"Ctrl-Left", "\033[1;5D", X(PcKey::kCtrlLeft)},
      {"Ctrl-Right", "\033[1;5C", X(PcKey::kCtrlRight)},
      {"Ctrl-Home", "\033[1;5H", X(PcKey::kCtrlHome)},
      {"Ctrl-End", "\033[1;5F", X(PcKey::kCtrlEnd)},
      {"Ctrl-PgUp", "\033[5;5~", X(PcKey::kCtrlPgUp)},
      {"Ctrl-PgDn", "\033[6;5~", X(PcKey::kCtrlPgDn)},
      {"Ctrl-Up: no such PC key", "\033[1;5A", ""},
      {"Ctrl-Del: no such PC key", "\033[3;5~", ""},
      {"Shift-Tab", "\033[Z", X(PcKey::kShiftTab)},
      {"Alt-a", "\033a", X(PcKey::kAltA)},
      {"Alt-Q (with Shift)", "\033Q", X(PcKey::kAltQ)},
      {"Alt-m", "\033m", X(PcKey::kAltM)},
      {"Alt-z", "\033z", X(PcKey::kAltZ)},
      {"Alt-=", "\033=", X(PcKey::kAltEquals)},
      {"Alt-1", "\0331", X(PcKey::kAlt1)},
      {"Alt-0", "\0330", X(PcKey::kAlt0)},
      {"Alt-F1 by ESC prefix", "\033\033OP", X(PcKey::kAltF1)},
      {"Alt-comma: ESC and the comma", "\033,", "\033,"},
      {"ESC before a control byte", "\033\r", "\033\r"},
      {"F11: no such PC key", "\033[23~", ""},
      {"Ctrl-F12: Ctrl-PrtSc", "\033[24;5~", X(PcKey::kCtrlPrtSc)},
      {"unknown sequence dropped", "a\033[99~b", "ab"},
      {"private sequence dropped", "\033[?1;2c", ""},
      {"bracketed paste markers dropped", "\033[200~hi\033[201~", "hi"},
      {"keys back to back", "\033OP\033[A\033[1;5Dx", X(PcKey::kF1) + X(PcKey::kUp) + X(PcKey::kCtrlLeft) + "x"},
  });
}

// In this family the last character carries the modifier in place of a parameter: ~ for none, $
// for Shift, ^ for Ctrl and @ for both, which counts as Ctrl.
TEST(KeyDecoder, RxvtStyle) {
  // The same bytes mean different things by family: "\033[23~" is Shift-F1 here but no key at all
  // for xterm, so the shifted keys come out right only if the family was chosen correctly.
  check(KeyFamily::kRxvt, {
      {"F1", "\033[11~", X(PcKey::kF1)},
      {"F4", "\033[14~", X(PcKey::kF4)},
      {"F5", "\033[15~", X(PcKey::kF5)},
      {"Shift-F1 as F11", "\033[23~", X(PcKey::kShiftF1)},
      {"Shift-F2 as F12", "\033[24~", X(PcKey::kShiftF2)},
      {"Shift-F3 as F13", "\033[25~", X(PcKey::kShiftF3)},
      {"Shift-F10 as F20", "\033[34~", X(PcKey::kShiftF10)},
      {"Shift-F5 by $", "\033[15$", X(PcKey::kShiftF5)},
      {"Ctrl-F1 by ^", "\033[11^", X(PcKey::kCtrlF1)},
      {"Ctrl-F10 by ^", "\033[21^", X(PcKey::kCtrlF10)},
      {"Ctrl-Shift-F1 by @ is Ctrl-F1", "\033[11@", X(PcKey::kCtrlF1)},
      {"Alt-F1 by ESC prefix", "\033\033[11~", X(PcKey::kAltF1)},
      {"Home", "\033[7~", X(PcKey::kHome)},
      {"End", "\033[8~", X(PcKey::kEnd)},
      {"Ctrl-Home", "\033[7^", X(PcKey::kCtrlHome)},
      {"Ctrl-End", "\033[8^", X(PcKey::kCtrlEnd)},
      {"Ctrl-PgUp", "\033[5^", X(PcKey::kCtrlPgUp)},
      {"Ctrl-PgDn", "\033[6^", X(PcKey::kCtrlPgDn)},
      {"Ctrl-Left", "\033Od", X(PcKey::kCtrlLeft)},
      {"Ctrl-Right", "\033Oc", X(PcKey::kCtrlRight)},
      {"Shift-Up", "\033[a", X(PcKey::kUp)},
      {"Ctrl-F12: Ctrl-PrtSc", "\033[24^", X(PcKey::kCtrlPrtSc)},
      {"Alt-x", "\033x", X(PcKey::kAltX)},
  });
}

// F1 to F5 have a second [ after the first. The decoder mustn't end the sequence there: "\033[[A"
// is F1, while "\033[A" is Up.
TEST(KeyDecoder, LinuxConsole) {
  check(KeyFamily::kLinuxConsole, {
      {"F1", "\033[[A", X(PcKey::kF1)},
      {"F2", "\033[[B", X(PcKey::kF2)},
      {"F3", "\033[[C", X(PcKey::kF3)},
      {"F4", "\033[[D", X(PcKey::kF4)},
      {"F5", "\033[[E", X(PcKey::kF5)},
      {"F6", "\033[17~", X(PcKey::kF6)},
      {"F10", "\033[21~", X(PcKey::kF10)},
      {"Shift-F1 as F11", "\033[23~", X(PcKey::kShiftF1)},
      {"Shift-F2 as F12", "\033[24~", X(PcKey::kShiftF2)},
      {"Shift-F8 as F18", "\033[32~", X(PcKey::kShiftF8)},
      {"Home", "\033[1~", X(PcKey::kHome)},
      {"End", "\033[4~", X(PcKey::kEnd)},
      {"Ins", "\033[2~", X(PcKey::kIns)},
      {"Up", "\033[A", X(PcKey::kUp)},
      {"Alt-h", "\033h", X(PcKey::kAltH)},
  });
}

// A terminal that does not send Alt as an ESC prefix sets bit 7 of the character; in a UTF-8
// locale it sends that byte UTF-8 encoded. Once the terminal has answered that it keeps that
// mode (the answer itself is no key), both are Alt keys in every family.
TEST(KeyDecoder, EightBitMetaRawAndUtf8) {
  // The steps for Alt-q: q is 71h, bit 7 makes it F1h, and F1h as a UTF-8 character is C3h B1h.
  // The decoder undoes this from either form.
  for (KeyFamily family : {KeyFamily::kXterm, KeyFamily::kRxvt, KeyFamily::kLinuxConsole}) {
    // A raw C3h is both C with bit 7 set and a possible first byte of a character, and the next
    // byte decides: B1h completes U+00F1, thus Alt-q, while a plain q can't continue it, so C3h
    // becomes Alt-C and the q is typed. Characters above FFh can't be a letter with bit 7 set, so
    // they stay text even after the refusal.
    check_after_refusal(family, {
        {"Alt-q as UTF-8", "\xC3\xB1", X(PcKey::kAltQ)},
        {"Alt-Q (with Shift) as UTF-8", "\xC3\x91", X(PcKey::kAltQ)},
        {"Alt-= raw", "\xBD", X(PcKey::kAltEquals)},
        {"Alt-= as UTF-8", "\xC2\xBD", X(PcKey::kAltEquals)},
        {"Alt-1 as UTF-8", "\xC2\xB1", X(PcKey::kAlt1)},
        {"Alt-h raw before text", "\xE8xy", X(PcKey::kAltH) + "xy"},
        {"Alt-C raw: C3h with no UTF-8 after it", "\xC3q", X(PcKey::kAltC) + "q"},
        {"keys back to back", "\xC3\xB1\xF7\xC2\xBDz", X(PcKey::kAltQ) + X(PcKey::kAltW) + X(PcKey::kAltEquals) + "z"},
        {"Alt-comma: the PC has none, typed as the character", "\xC2\xAC", T(U'\u00AC')},
        {"a character beyond FFh is typed whole", "\xE2\x82\xAC", T(U'\u20AC')},
        {"a two-byte character beyond FFh is typed whole", "\xD0\xB1", T(U'\u0431')},
        {"a four-byte character is typed whole", "\xF0\x9F\x98\x80", T(U'\U0001F600')},
    });
  }
  // A raw byte that could begin a UTF-8 character waits for the rest; alone after the delay it
  // is the meta byte.
  const struct { const char* name; std::string in, out; } raw_leads[] = {
      {"Alt-q raw", "\xF1", X(PcKey::kAltQ)},
      {"Alt-a raw", "\xE1", X(PcKey::kAltA)},
      {"Alt-C raw", "\xC3", X(PcKey::kAltC)},
  };
  // These decoders have been given no answer about the Alt mode, so a raw byte left alone becomes
  // an Alt key without a refusal; the answer only matters for complete UTF-8 characters.
  for (const auto& c : raw_leads) {
    KeyDecoder d;
    EXPECT_EQ(decode(d, c.in), "") << c.name;
    EXPECT_EQ(decode_with_timeout(d, ""), c.out) << c.name;
  }
  KeyDecoder d;
  EXPECT_EQ(decode(d, kRefusedEscPrefix), "");
  EXPECT_EQ(decode(d, "\xC3"), "");
  // The two bytes of one character may come in separate reads, so the first has to be held and
  // reported as pending, which tells the caller that a timeout is needed.
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(decode(d, "\xB1"), X(PcKey::kAltQ));
  EXPECT_EQ(decode_with_timeout(d, "\xC3"), X(PcKey::kAltC));
  // Here the delay breaks off a three-byte character after two bytes. Each is then judged alone:
  // E2h less 80h is 62h, the letter b, and 82h less 80h is 02h, which is no Alt key, so 82h is
  // passed on unchanged.
  EXPECT_EQ(decode_with_timeout(d, "\xE2\x82"), X(PcKey::kAltB) + "\x82");  // Alt-b, then a byte of no key
}

// The answer about the Alt mode is no key; only a refusal makes UTF-8 characters Alt keys.
TEST(KeyDecoder, TheAnswerAboutTheAltModeDecidesWhatUtf8Is) {
  // State 4 means permanently reset and counts as a refusal like 2. State 0 means that the
  // terminal doesn't know the mode, which leaves UTF-8 characters as text, just as no answer does.
  const struct { const char* name; std::string answer; bool meta; } answers[] = {
      {"took the ESC prefix", kTookEscPrefix, false},
      {"refused it", kRefusedEscPrefix, true},
      {"refused it for good", "\x1b[?1036;4$y", true},
      {"does not know the mode", "\x1b[?1036;0$y", false},
      {"no answer", "", false},
  };
  for (const auto& a : answers) {
    KeyDecoder d;
    // The same two bytes follow each answer: they are Alt-q after a refusal and the typed
    // character U+00F1 otherwise.
    EXPECT_EQ(decode(d, a.answer + "\xC3\xB1"), a.meta ? X(PcKey::kAltQ) : T(U'\u00F1')) << a.name;
    EXPECT_EQ(d.utf8_meta(), a.meta) << a.name;
    KeyDecoder split;
    std::string got;
    // The x after the answer shows that the whole answer was swallowed and that nothing of it is
    // left to swallow the next key. The joined string is a temporary, but the range-for keeps it
    // alive until the loop ends.
    for (char b : a.answer + "x") got += decode(split, std::string(1, b));
    EXPECT_EQ(got, "x") << a.name << ": byte by byte";
  }
}

// Declared at the top because earlier tests use it. It asks queue_typed_character for the expected
// bytes, so these tests check which character the decoder recognised, not how that character is
// turned into DOS bytes.
std::string T(char32_t ch) {
  std::deque<uint8_t> q;
  queue_typed_character(q, ch);
  return std::string(q.begin(), q.end());
}

// The terminal runs in a UTF-8 locale: its characters are typed; a byte that begins none is
// taken alone, as eight-bit meta where it is an Alt key.
TEST(KeyDecoder, CharactersInUtf8AreTyped) {
  // C0h AFh would be an overlong form of the slash, which UTF-8 forbids, so its bytes pass singly
  // instead of becoming a character. The literal of "between letters" is split before the b
  // because a hex escape would otherwise take the b as another digit.
  const std::vector<Case> cases = {
      {"e acute", "\xC3\xA9", T(U'\u00E9')},
      {"n tilde, not Alt-q", "\xC3\xB1", T(U'\u00F1')},
      {"box corner", "\xE2\x94\x8C", T(U'\u250C')},
      {"euro sign", "\xE2\x82\xAC", T(U'\u20AC')},
      {"outside the BMP", "\xF0\x9F\x98\x80", T(U'\U0001F600')},
      {"between letters", "a\xC3\xA9" "b", "a" + T(U'\u00E9') + "b"},
      {"a continuation byte alone", "\xA9x", "\xA9x"},
      {"a lead broken off: eight-bit meta", "\xC3x", X(PcKey::kAltC) + "x"},
      {"an overlong form", "\xC0\xAF", "\xC0\xAF"},
      {"a lead broken off by an Alt key", "\xC3\x1bx", X(PcKey::kAltC) + X(PcKey::kAltX)},
  };
  check(KeyFamily::kXterm, cases);
  KeyDecoder d;
  EXPECT_EQ(decode(d, "\xE2\x94"), "");
  EXPECT_TRUE(d.pending()) << "waits for the rest of the character";
  // The first byte of the unfinished character becomes Alt-b, as E2h is b with bit 7 set; 94h
  // matches no Alt key and is passed on as it is.
  EXPECT_EQ(decode_with_timeout(d, ""), X(PcKey::kAltB) + "\x94") << "what never became a character";
}

// ESC begins most sequences, so it can't be delivered at once: the decoder holds it until another
// byte or the timeout decides. After the timeout "ESC O" becomes Alt-O, though O could have
// introduced a function key, and a sequence broken off comes out byte for byte.
TEST(KeyDecoder, AnEscapeAloneIsTheEscKeyAfterTheDelay) {
  struct TimeoutCase {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"ESC", "\033", "\033"},
      {"ESC ESC", "\033\033", "\033\033"},
      {"ESC O is Alt-O", "\033O", X(PcKey::kAltO)},
      {"ESC [ is typed", "\033[", "\033["},
      {"a sequence broken off is typed", "\033[1;", "\033[1;"},
      {"text before it comes at once", "ab\033", "ab\033"},
  };
  for (const TimeoutCase& c : cases) {
    KeyDecoder d;
    std::string before = decode(d, c.in);
    EXPECT_TRUE(d.pending()) << c.name;
    // Before the timeout only the text in front of the first ESC may have come out: "ab" for the
    // last case, and nothing for the others, which start with ESC.
    EXPECT_EQ(before, c.in.substr(0, c.in.find('\033'))) << c.name;
    EXPECT_EQ(before + decode_with_timeout(d, ""), c.out) << c.name;
    EXPECT_FALSE(d.pending()) << c.name;
  }
  // Within the delay the next byte joins the ESC.
  KeyDecoder d;
  // No timeout is run between these two reads, so the ESC is still held when x arrives and the two
  // make one Alt key.
  EXPECT_EQ(decode(d, "\033"), "");
  EXPECT_EQ(decode(d, "x"), X(PcKey::kAltX));
}

// The lock is state kept in the decoder and read through lock_state(), not a key, so Shift-F12
// must add nothing to the output.
TEST(KeyDecoder, ShiftF12TogglesTheEmulatedScrollLock) {
  struct LockCase { KeyFamily family; const char* shift_f12; } cases[] = {
      {KeyFamily::kXterm, "\033[24;2~"},
      {KeyFamily::kRxvt, "\033[24$"},
  };
  for (const LockCase& c : cases) {
    KeyDecoder d(c.family);
    EXPECT_EQ(d.lock_state(), 0);
    EXPECT_EQ(decode(d, c.shift_f12), "");
    EXPECT_EQ(d.lock_state(), kScrollLock);
    // The second press switches the lock off again, and the letter in the same read still comes
    // through.
    EXPECT_EQ(decode(d, std::string("a") + c.shift_f12), "a");
    EXPECT_EQ(d.lock_state(), 0);
  }
}

// The family is chosen from the terminal's name: tmux and screen share the xterm table, while rxvt
// and linux have tables of their own because their function keys differ.
TEST(KeyDecoder, FamilyFromTerm) {
  EXPECT_EQ(key_family_for("xterm-256color"), KeyFamily::kXterm);
  EXPECT_EQ(key_family_for("tmux-256color"), KeyFamily::kXterm);
  EXPECT_EQ(key_family_for("screen"), KeyFamily::kXterm);
  EXPECT_EQ(key_family_for(""), KeyFamily::kXterm);
  EXPECT_EQ(key_family_for("rxvt-unicode-256color"), KeyFamily::kRxvt);
  EXPECT_EQ(key_family_for("linux"), KeyFamily::kLinuxConsole);
}

}  // namespace
}  // namespace zarin
