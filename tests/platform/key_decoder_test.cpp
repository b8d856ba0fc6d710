// The terminal's byte sequences of each terminal family and the DOS console bytes they become.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/keyboard.h"
#include "platform/linux/key_decoder.h"

namespace zarin {
namespace {

// 0 and an extended key code, as DOS delivers a key without a character.
std::string X(uint8_t code) { return std::string(1, '\0') + static_cast<char>(code); }
// A typed character as the keyboard queues it.
std::string T(char32_t ch);

// Returns what the decoder gives out at once. Bytes it cannot settle yet stay inside it, so a
// later call on the same decoder carries on from them.
std::string decode(KeyDecoder& d, const std::string& in) {
  std::deque<uint8_t> out;
  d.feed(reinterpret_cast<const uint8_t*>(in.data()), in.size(), out);
  return std::string(out.begin(), out.end());
}

// Lets the delay run out after the input. With an empty `in` nothing new is fed, and the result is
// what the earlier bytes turn into when no more follow.
std::string decode_with_timeout(KeyDecoder& d, const std::string& in) {
  std::string s = decode(d, in);
  std::deque<uint8_t> out;
  if (d.pending()) d.timeout(out);
  return s + std::string(out.begin(), out.end());
}

// `key` is a label for failure messages. The byte strings are std::string because an extended key
// starts with a zero byte, which would end a C string.
struct Case {
  const char* key;
  std::string in;
  std::string out;
};

// The timeout is never called here, so each input has to be settled by its own last byte. Feeding
// it again one byte at a time shows that the result does not depend on how the terminal's reads
// happen to be cut.
void check(KeyFamily family, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    KeyDecoder whole(family);
    EXPECT_EQ(decode(whole, c.in), c.out) << c.key;
    EXPECT_FALSE(whole.pending()) << c.key;
    // The same, a byte per read.
    KeyDecoder split(family);
    std::string got;
    for (char b : c.in) got += decode(split, std::string(1, b));
    EXPECT_EQ(got, c.out) << c.key << " byte by byte";
  }
}

// The terminal's answers to the question whether it took the request for ESC-prefixed Alt.
const std::string kRefusedEscPrefix = "\x1b[?1036;2$y";
// The digit after the semicolon is the state of the mode: 1 is set, 2 is reset.
const std::string kTookEscPrefix = "\x1b[?1036;1$y";

// check(), on a terminal that has answered it keeps sending Alt as eight-bit meta.
void check_after_refusal(KeyFamily family, std::vector<Case> cases) {
  // The expected output is left as it was, so each case also checks that the answer yields no key.
  // The cases come by value because they are changed here.
  for (Case& c : cases) c.in = kRefusedEscPrefix + c.in;
  check(family, cases);
}

TEST(KeyDecoder, XtermAndFollowers) {
  // The number after the semicolon is 1 plus the modifiers: Shift 1, Alt 2, Ctrl 4. In ESC [21;5~
  // the 21 is F10 and the 5 is Ctrl, giving 67h, nine above Ctrl-F1's 5Eh. With 7 both Ctrl and
  // Alt are down and Alt wins. Sequences without a PC key are swallowed whole, whereas ESC and a
  // comma come through as two bytes. An octal escape ends after three digits, so "\0331" is ESC
  // and the digit 1.
  check(KeyFamily::kXterm, {
      {"plain text", "ab Z\r", "ab Z\r"},
      {"Ctrl-C", "\x03", "\x03"},
      {"Ctrl-2", std::string(1, '\0'), X(0x03)},
      {"Backspace", "\x7f", "\b"},
      {"Ctrl-H", "\b", "\b"},
      {"F1", "\033OP", X(0x3B)},
      {"F2", "\033OQ", X(0x3C)},
      {"F3", "\033OR", X(0x3D)},
      {"F4", "\033OS", X(0x3E)},
      {"F5", "\033[15~", X(0x3F)},
      {"F6", "\033[17~", X(0x40)},
      {"F7", "\033[18~", X(0x41)},
      {"F8", "\033[19~", X(0x42)},
      {"F9", "\033[20~", X(0x43)},
      {"F10", "\033[21~", X(0x44)},
      {"Shift-F1", "\033[1;2P", X(0x54)},
      {"Shift-F3", "\033[1;2R", X(0x56)},
      {"Shift-F5", "\033[15;2~", X(0x58)},
      {"Shift-F10", "\033[21;2~", X(0x5D)},
      {"Ctrl-F1", "\033[1;5P", X(0x5E)},
      {"Ctrl-F8", "\033[19;5~", X(0x65)},
      {"Ctrl-F10", "\033[21;5~", X(0x67)},
      {"Alt-F1", "\033[1;3P", X(0x68)},
      {"Alt-F10", "\033[21;3~", X(0x71)},
      {"Ctrl-Alt-F2 is Alt-F2", "\033[1;7Q", X(0x69)},
      {"Ctrl-F1, older SS3 form", "\033O5P", X(0x5E)},
      {"Shift-F2, SS3 with parameters", "\033O1;2Q", X(0x55)},
      {"Up", "\033[A", X(0x48)},
      {"Down", "\033[B", X(0x50)},
      {"Right", "\033[C", X(0x4D)},
      {"Left", "\033[D", X(0x4B)},
      {"Up, application cursor keys", "\033OA", X(0x48)},
      {"Home", "\033[H", X(0x47)},
      {"Home, SS3", "\033OH", X(0x47)},
      {"Home, VT220", "\033[1~", X(0x47)},
      {"End", "\033[F", X(0x4F)},
      {"End, VT220", "\033[4~", X(0x4F)},
      {"PgUp", "\033[5~", X(0x49)},
      {"PgDn", "\033[6~", X(0x51)},
      {"Ins", "\033[2~", X(0x52)},
      {"Del", "\033[3~", X(0x53)},
      {"Ctrl-Left", "\033[1;5D", X(0x73)},
      {"Ctrl-Right", "\033[1;5C", X(0x74)},
      {"Ctrl-Home", "\033[1;5H", X(0x77)},
      {"Ctrl-End", "\033[1;5F", X(0x75)},
      {"Ctrl-PgUp", "\033[5;5~", X(0x84)},
      {"Ctrl-PgDn", "\033[6;5~", X(0x76)},
      {"Ctrl-Up: no such PC key", "\033[1;5A", ""},
      {"Ctrl-Del: no such PC key", "\033[3;5~", ""},
      {"Shift-Tab", "\033[Z", X(0x0F)},
      {"Alt-a", "\033a", X(0x1E)},
      {"Alt-Q (with Shift)", "\033Q", X(0x10)},
      {"Alt-m", "\033m", X(0x32)},
      {"Alt-z", "\033z", X(0x2C)},
      {"Alt-=", "\033=", X(0x83)},
      {"Alt-1", "\0331", X(0x78)},
      {"Alt-0", "\0330", X(0x81)},
      {"Alt-F1 by ESC prefix", "\033\033OP", X(0x68)},
      {"Alt-comma: ESC and the comma", "\033,", "\033,"},
      {"ESC before a control byte", "\033\r", "\033\r"},
      {"F11: no such PC key", "\033[23~", ""},
      {"Ctrl-F12: Ctrl-PrtSc", "\033[24;5~", X(0x72)},
      {"unknown sequence dropped", "a\033[99~b", "ab"},
      {"private sequence dropped", "\033[?1;2c", ""},
      {"bracketed paste markers dropped", "\033[200~hi\033[201~", "hi"},
      {"keys back to back", "\033OP\033[A\033[1;5Dx", X(0x3B) + X(0x48) + X(0x73) + "x"},
  });
}

TEST(KeyDecoder, RxvtStyle) {
  // The last byte carries the modifier: ~ for none, $ for Shift, ^ for Ctrl, @ for both, where
  // Ctrl wins. Shifted function keys arrive with the numbers of F11 to F20, so ESC [23~ is
  // Shift-F1 here but is dropped for xterm. The numbers have gaps: 34 is eleven above 23, while
  // its code 5Dh is only nine above 54h. Shift-Up has no PC code of its own and gives plain Up.
  check(KeyFamily::kRxvt, {
      {"F1", "\033[11~", X(0x3B)},
      {"F4", "\033[14~", X(0x3E)},
      {"F5", "\033[15~", X(0x3F)},
      {"Shift-F1 as F11", "\033[23~", X(0x54)},
      {"Shift-F2 as F12", "\033[24~", X(0x55)},
      {"Shift-F3 as F13", "\033[25~", X(0x56)},
      {"Shift-F10 as F20", "\033[34~", X(0x5D)},
      {"Shift-F5 by $", "\033[15$", X(0x58)},
      {"Ctrl-F1 by ^", "\033[11^", X(0x5E)},
      {"Ctrl-F10 by ^", "\033[21^", X(0x67)},
      {"Ctrl-Shift-F1 by @ is Ctrl-F1", "\033[11@", X(0x5E)},
      {"Alt-F1 by ESC prefix", "\033\033[11~", X(0x68)},
      {"Home", "\033[7~", X(0x47)},
      {"End", "\033[8~", X(0x4F)},
      {"Ctrl-Home", "\033[7^", X(0x77)},
      {"Ctrl-End", "\033[8^", X(0x75)},
      {"Ctrl-PgUp", "\033[5^", X(0x84)},
      {"Ctrl-PgDn", "\033[6^", X(0x76)},
      {"Ctrl-Left", "\033Od", X(0x73)},
      {"Ctrl-Right", "\033Oc", X(0x74)},
      {"Shift-Up", "\033[a", X(0x48)},
      {"Ctrl-F12: Ctrl-PrtSc", "\033[24^", X(0x72)},
      {"Alt-x", "\033x", X(0x2D)},
  });
}

TEST(KeyDecoder, LinuxConsole) {
  // F1 to F5 have a second [ and then a letter. That [ must not be taken as the end of the
  // sequence, or the letter would be typed as text. From F6 on the keys are numbered as for xterm,
  // but 23 and up are shifted keys: 32 is Shift-F8, 5Bh.
  check(KeyFamily::kLinuxConsole, {
      {"F1", "\033[[A", X(0x3B)},
      {"F2", "\033[[B", X(0x3C)},
      {"F3", "\033[[C", X(0x3D)},
      {"F4", "\033[[D", X(0x3E)},
      {"F5", "\033[[E", X(0x3F)},
      {"F6", "\033[17~", X(0x40)},
      {"F10", "\033[21~", X(0x44)},
      {"Shift-F1 as F11", "\033[23~", X(0x54)},
      {"Shift-F2 as F12", "\033[24~", X(0x55)},
      {"Shift-F8 as F18", "\033[32~", X(0x5B)},
      {"Home", "\033[1~", X(0x47)},
      {"End", "\033[4~", X(0x4F)},
      {"Ins", "\033[2~", X(0x52)},
      {"Up", "\033[A", X(0x48)},
      {"Alt-h", "\033h", X(0x23)},
  });
}

// A terminal that does not send Alt as an ESC prefix sets bit 7 of the character; in a UTF-8
// locale it sends that byte UTF-8 encoded. Once the terminal has answered that it keeps that
// mode (the answer itself is no key), both are Alt keys in every family.
TEST(KeyDecoder, EightBitMetaRawAndUtf8) {
  for (KeyFamily family : {KeyFamily::kXterm, KeyFamily::kRxvt, KeyFamily::kLinuxConsole}) {
    // Taking off bit 7 gives the key. Alt-q is 71h + 80h = F1h, which in UTF-8 is C3 B1, and both
    // forms must give 10h. ACh is a comma with bit 7 set, and as there is no Alt-comma the
    // character itself is typed. Characters beyond FFh cannot be a meta byte and are typed even on
    // such a terminal.
    check_after_refusal(family, {
        {"Alt-q as UTF-8", "\xC3\xB1", X(0x10)},
        {"Alt-Q (with Shift) as UTF-8", "\xC3\x91", X(0x10)},
        {"Alt-= raw", "\xBD", X(0x83)},
        {"Alt-= as UTF-8", "\xC2\xBD", X(0x83)},
        {"Alt-1 as UTF-8", "\xC2\xB1", X(0x78)},
        {"Alt-h raw before text", "\xE8xy", X(0x23) + "xy"},
        {"Alt-C raw: C3h with no UTF-8 after it", "\xC3q", X(0x2E) + "q"},
        {"keys back to back", "\xC3\xB1\xF7\xC2\xBDz", X(0x10) + X(0x11) + X(0x83) + "z"},
        {"Alt-comma: the PC has none, typed as the character", "\xC2\xAC", T(U'\u00AC')},
        {"a character beyond FFh is typed whole", "\xE2\x82\xAC", T(U'\u20AC')},
        {"a two-byte character beyond FFh is typed whole", "\xD0\xB1", T(U'\u0431')},
        {"a four-byte character is typed whole", "\xF0\x9F\x98\x80", T(U'\U0001F600')},
    });
  }
  // A raw byte that could begin a UTF-8 character waits for the rest; alone after the delay it
  // is the meta byte.
  const struct { const char* name; std::string in, out; } raw_leads[] = {
      {"Alt-q raw", "\xF1", X(0x10)},
      {"Alt-a raw", "\xE1", X(0x1E)},
      {"Alt-C raw", "\xC3", X(0x2E)},
  };
  // These decoders have had no answer from the terminal: a lone lead byte becomes an Alt key after
  // the delay all the same.
  for (const auto& c : raw_leads) {
    KeyDecoder d;
    EXPECT_EQ(decode(d, c.in), "") << c.name;
    EXPECT_EQ(decode_with_timeout(d, ""), c.out) << c.name;
  }
  // One decoder goes through all the steps below, so each must leave nothing behind for the next.
  // The refusal at the start holds for all of them.
  KeyDecoder d;
  EXPECT_EQ(decode(d, kRefusedEscPrefix), "");
  EXPECT_EQ(decode(d, "\xC3"), "");
  EXPECT_TRUE(d.pending());
  // Completes the C3 held since the last call. Together they are U+00F1, which is 'q' with bit 7
  // set.
  EXPECT_EQ(decode(d, "\xB1"), X(0x10));
  EXPECT_EQ(decode_with_timeout(d, "\xC3"), X(0x2E));
  EXPECT_EQ(decode_with_timeout(d, "\xE2\x82"), X(0x30) + "\x82");  // Alt-b, then a byte of no key
}

// The answer about the Alt mode is no key; only a refusal makes UTF-8 characters Alt keys.
TEST(KeyDecoder, TheAnswerAboutTheAltModeDecidesWhatUtf8Is) {
  // Sent just before C3 B1, which is Alt-q on a terminal that keeps eight-bit meta and n tilde on
  // any other. States 2 and 4 both mean that the mode is off, while 0 and no answer leave UTF-8 as
  // text.
  const struct { const char* name; std::string answer; bool meta; } answers[] = {
      {"took the ESC prefix", kTookEscPrefix, false},
      {"refused it", kRefusedEscPrefix, true},
      {"refused it for good", "\x1b[?1036;4$y", true},
      {"does not know the mode", "\x1b[?1036;0$y", false},
      {"no answer", "", false},
  };
  for (const auto& a : answers) {
    KeyDecoder d;
    EXPECT_EQ(decode(d, a.answer + "\xC3\xB1"), a.meta ? X(0x10) : T(U'\u00F1')) << a.name;
    EXPECT_EQ(d.utf8_meta(), a.meta) << a.name;
    KeyDecoder split;
    std::string got;
    // The x after the answer shows that the decoder is back to plain text, and that no byte of the
    // answer came out as a key when it arrived in pieces.
    for (char b : a.answer + "x") got += decode(split, std::string(1, b));
    EXPECT_EQ(got, "x") << a.name << ": byte by byte";
  }
}

// Takes the expected bytes from the same function that queues typed characters, so these tests
// check which character was recognised and not how it is stored in the queue.
std::string T(char32_t ch) {
  std::deque<uint8_t> q;
  queue_typed_character(q, ch);
  return std::string(q.begin(), q.end());
}

// The terminal runs in a UTF-8 locale: its characters are typed; a byte that begins none is
// taken alone, as eight-bit meta where it is an Alt key.
TEST(KeyDecoder, CharactersInUtf8AreTyped) {
  // No answer has come here, so C3 B1 is a character. C3 followed by something that cannot
  // continue it is 'C' with bit 7 set, Alt-C, and the byte that broke it off is then decoded
  // afresh: ESC x still gives Alt-x. A9h, C0h and AFh less 80h are ')', '@' and '/', which have no
  // Alt key, so they pass unchanged. The literal "b" stands apart because it would otherwise be
  // read as a hex digit of the escape before it.
  const std::vector<Case> cases = {
      {"e acute", "\xC3\xA9", T(U'\u00E9')},
      {"n tilde, not Alt-q", "\xC3\xB1", T(U'\u00F1')},
      {"box corner", "\xE2\x94\x8C", T(U'\u250C')},
      {"euro sign", "\xE2\x82\xAC", T(U'\u20AC')},
      {"outside the BMP", "\xF0\x9F\x98\x80", T(U'\U0001F600')},
      {"between letters", "a\xC3\xA9" "b", "a" + T(U'\u00E9') + "b"},
      {"a continuation byte alone", "\xA9x", "\xA9x"},
      {"a lead broken off: eight-bit meta", "\xC3x", X(0x2E) + "x"},
      {"an overlong form", "\xC0\xAF", "\xC0\xAF"},
      {"a lead broken off by an Alt key", "\xC3\x1bx", X(0x2E) + X(0x2D)},
  };
  check(KeyFamily::kXterm, cases);
  KeyDecoder d;
  EXPECT_EQ(decode(d, "\xE2\x94"), "");
  EXPECT_TRUE(d.pending()) << "waits for the rest of the character";
  // E2h less 80h is 'b', so it becomes Alt-b, 30h. 94h matches no Alt key and comes out as it is.
  EXPECT_EQ(decode_with_timeout(d, ""), X(0x30) + "\x94") << "what never became a character";
}

TEST(KeyDecoder, AnEscapeAloneIsTheEscKeyAfterTheDelay) {
  // Each input is also the start of something longer: ESC ESC could be Alt-F1 by prefix, and ESC O
  // could be F1. When nothing follows, ESC O is Alt-O, but ESC [ and a sequence cut short are
  // handed over byte for byte.
  struct TimeoutCase {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"ESC", "\033", "\033"},
      {"ESC ESC", "\033\033", "\033\033"},
      {"ESC O is Alt-O", "\033O", X(0x18)},
      {"ESC [ is typed", "\033[", "\033["},
      {"a sequence broken off is typed", "\033[1;", "\033[1;"},
      {"text before it comes at once", "ab\033", "ab\033"},
  };
  for (const TimeoutCase& c : cases) {
    KeyDecoder d;
    std::string before = decode(d, c.in);
    EXPECT_TRUE(d.pending()) << c.name;
    // Only the text in front of the first ESC may come out before the delay: "ab" in the last case
    // and nothing in the others, where ESC is at position 0.
    EXPECT_EQ(before, c.in.substr(0, c.in.find('\033'))) << c.name;
    EXPECT_EQ(before + decode_with_timeout(d, ""), c.out) << c.name;
    EXPECT_FALSE(d.pending()) << c.name;
  }
  // Within the delay the next byte joins the ESC.
  KeyDecoder d;
  // The decoder measures no time here: the ESC is held until either another byte or a call of
  // timeout settles it.
  EXPECT_EQ(decode(d, "\033"), "");
  EXPECT_EQ(decode(d, "x"), X(0x2D));
}

TEST(KeyDecoder, ShiftF12TogglesTheEmulatedScrollLock) {
  // Shift-F12 toggles a state kept in the decoder and gives no key bytes, so the caller learns of
  // it through lock_state() alone. The second press, behind an ordinary letter, must turn it off
  // again and let the letter through.
  struct LockCase { KeyFamily family; const char* shift_f12; } cases[] = {
      {KeyFamily::kXterm, "\033[24;2~"},
      {KeyFamily::kRxvt, "\033[24$"},
  };
  for (const LockCase& c : cases) {
    KeyDecoder d(c.family);
    EXPECT_EQ(d.lock_state(), 0);
    EXPECT_EQ(decode(d, c.shift_f12), "");
    EXPECT_EQ(d.lock_state(), kScrollLock);
    EXPECT_EQ(decode(d, std::string("a") + c.shift_f12), "a");
    EXPECT_EQ(d.lock_state(), 0);
  }
}

TEST(KeyDecoder, FamilyFromTerm) {
  // Names with a suffix count as their family, and a name that is neither rxvt nor the Linux
  // console, even an empty one, is treated as xterm.
  EXPECT_EQ(key_family_for("xterm-256color"), KeyFamily::kXterm);
  EXPECT_EQ(key_family_for("tmux-256color"), KeyFamily::kXterm);
  EXPECT_EQ(key_family_for("screen"), KeyFamily::kXterm);
  EXPECT_EQ(key_family_for(""), KeyFamily::kXterm);
  EXPECT_EQ(key_family_for("rxvt-unicode-256color"), KeyFamily::kRxvt);
  EXPECT_EQ(key_family_for("linux"), KeyFamily::kLinuxConsole);
}

}  // namespace
}  // namespace zarin
