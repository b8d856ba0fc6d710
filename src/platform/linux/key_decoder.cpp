// Splits the terminal's input into keys: plain bytes, characters in UTF-8, Alt keys
// (ESC-prefixed, eight-bit or UTF-8 meta) and the CSI and SS3 sequences of the sequence table.
// An ESC with nothing after it within the delay is the ESC key; a complete sequence no table
// knows is dropped, so it never reaches the line.
#include "platform/linux/key_decoder.h"

#include <algorithm>

#include "platform/keyboard.h"
#include "platform/linux/key_sequences.h"
#include "platform/utf8.h"

namespace zarin {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kNul = 0x00;
constexpr uint8_t kDel = 0x7F;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kBit7 = 0x80;
constexpr uint8_t kUtf8Continuation = 0x80;  // 10xxxxxx
constexpr uint8_t kUtf8ContinuationMask = 0xC0;
constexpr uint8_t kUtf8PayloadBits = 0x3F;
constexpr uint8_t kUtf8TwoBytePayload = 0x1F;
// Leads of UTF-8 sequences by length; C2h and C3h carry the code points 80h-FFh, the
// eight-bit meta characters.
constexpr uint8_t kUtf8FirstTwoByteLead = 0xC2, kUtf8FirstThreeByteLead = 0xE0, kUtf8FirstFourByteLead = 0xF0,
                  kUtf8LastLead = 0xF4;
constexpr uint8_t kUtf8LastMetaLead = 0xC3;
constexpr uint8_t kFirstFinal = 0x20;  // rxvt's "$" final lies where intermediates would
constexpr uint8_t kLastFinal = 0x7E;
constexpr std::size_t kLongestSequence = 24;  // anything longer is noise
constexpr int kMaxParams = 4;
constexpr unsigned kParamLimit = 9999;

uint8_t family_bit(KeyFamily f) {
  switch (f) {
    case KeyFamily::kRxvt: return kFamilyRxvt;
    case KeyFamily::kLinuxConsole: return kFamilyConsole;
    case KeyFamily::kXterm: break;
  }
  return kFamilyXterm;
}

// rxvt marks modifiers by the final of a "~" form.
uint8_t suffix_mods(char final) {
  switch (final) {
    case '$': return kModShift;
    case '^': return kModCtrl;
    case '@': return kModCtrl | kModShift;
    default: return 0;
  }
}

// The BIOS takes Alt before Ctrl before Shift.
uint16_t pc_action(TermKey key, uint8_t mods) {
  const PcKeyCodes& c = pc_key_codes(key);
  if (mods & (kModAlt | kModMeta)) return c.alt;
  if (mods & kModCtrl) return c.ctrl;
  if (mods & kModShift) return c.shift;
  return c.plain;
}

}  // namespace

KeyFamily key_family_for(std::string_view term) {
  if (term.starts_with("linux")) return KeyFamily::kLinuxConsole;
  if (term.find("rxvt") != std::string_view::npos || term.starts_with("Eterm"))
    return KeyFamily::kRxvt;
  return KeyFamily::kXterm;
}

struct KeyDecoder::Match {
  enum Kind { kIncomplete, kKey, kNotSequence } kind;
  std::size_t length = 0;
  uint16_t action = kNoPcKey;
};

KeyDecoder::KeyDecoder(KeyFamily family) : family_(family_bit(family)) {}

void KeyDecoder::feed(const uint8_t* data, std::size_t n, std::deque<uint8_t>& out) {
  pending_.append(reinterpret_cast<const char*>(data), n);
  decode(out, false);
}

void KeyDecoder::timeout(std::deque<uint8_t>& out) { decode(out, true); }

void KeyDecoder::decode(std::deque<uint8_t>& out, bool at_timeout) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const uint8_t b = static_cast<uint8_t>(pending_[at]);
    if (b == kEsc) {
      const std::size_t taken = take_mode_report(std::string_view(pending_).substr(at), at_timeout);
      if (taken == kIncompleteReport) break;
      if (taken != 0) {
        at += taken;
        continue;
      }
    }
    if (b & kBit7) {
      std::size_t taken = 0;
      if (utf8_meta_) {
        const Match m = match_meta(std::string_view(pending_).substr(at), at_timeout);
        if (m.kind == Match::kIncomplete) break;
        if (m.kind == Match::kKey) emit_key(m.action, out);
        else take_character(std::string_view(pending_).substr(at, m.length), true, out);
        taken = m.length;
      } else {
        taken = take_character(std::string_view(pending_).substr(at), at_timeout, out);
        if (taken == 0) break;
      }
      at += taken;
      continue;
    }
    if (b != kEsc) {
      emit_byte(b, out);
      ++at;
      continue;
    }
    const Match m = match_escape(std::string_view(pending_).substr(at), at_timeout);
    if (m.kind == Match::kIncomplete) break;
    if (m.kind == Match::kNotSequence) {
      out.push_back(kEsc);  // the ESC key; what follows is read afresh
      ++at;
      continue;
    }
    emit_key(m.action, out);
    at += m.length;
  }
  pending_.erase(0, at);
}

KeyDecoder::Match KeyDecoder::match_escape(std::string_view s, bool at_timeout) const {
  const Match incomplete{at_timeout ? Match::kNotSequence : Match::kIncomplete};
  if (s.size() < 2) return incomplete;
  const uint8_t next = static_cast<uint8_t>(s[1]);
  if (next == kEsc) {  // ESC ESC [ ...: Alt with a key that sends a sequence
    if (s.size() < 3) return incomplete;
    if (s[2] != '[' && s[2] != 'O') return Match{Match::kNotSequence};
    const Match m = match_sequence(s, 2, kModAlt);
    return m.kind == Match::kIncomplete ? incomplete : m;
  }
  if (next == '[' || next == 'O') {
    const Match m = match_sequence(s, 1, 0);
    if (m.kind != Match::kIncomplete) return m;
    // Alt-O (ESC O) is told from the start of an SS3 sequence only by the delay.
    if (at_timeout && s.size() == 2 && next == 'O') return Match{Match::kKey, 2, alt_key_code('O')};
    return incomplete;
  }
  if (const uint8_t code = alt_key_code(next)) return Match{Match::kKey, 2, code};
  return Match{Match::kNotSequence};
}

KeyDecoder::Match KeyDecoder::match_sequence(std::string_view s, std::size_t intro_at,
                                             uint8_t prefix_mods) const {
  Introducer intro = s[intro_at] == '[' ? Introducer::kCsi : Introducer::kSs3;
  std::size_t j = intro_at + 1;
  if (j >= s.size()) return Match{Match::kIncomplete};
  if (intro == Introducer::kCsi && s[j] == '[') {
    intro = Introducer::kConsole;
    if (++j >= s.size()) return Match{Match::kIncomplete};
  }

  unsigned params[kMaxParams] = {};
  int count = 0;
  bool in_param = false, sub_param = false, private_marker = false;
  for (; j < s.size(); ++j) {
    const char c = s[j];
    if (c >= '0' && c <= '9') {
      if (!in_param) {
        in_param = true;
        ++count;
      }
      unsigned& p = params[count <= kMaxParams ? count - 1 : kMaxParams - 1];
      if (!sub_param && p < kParamLimit) p = p * 10 + static_cast<unsigned>(c - '0');
    } else if (c == ';') {
      if (!in_param) ++count;  // an empty parameter
      in_param = sub_param = false;
    } else if (c == ':') {
      sub_param = true;  // kitty's sub-parameters say nothing we use
    } else if (c >= '<' && c <= '?') {
      private_marker = true;
    } else {
      break;
    }
    if (j >= kLongestSequence) return Match{Match::kKey, j + 1, kNoPcKey};
  }
  if (j >= s.size()) return Match{Match::kIncomplete};
  const uint8_t final = static_cast<uint8_t>(s[j]);
  if (final < kFirstFinal || final > kLastFinal) {
    return Match{Match::kKey, j, kNoPcKey};  // broken off: dropped, the byte read afresh
  }
  const std::size_t length = j + 1;
  if (private_marker) return Match{Match::kKey, length, kNoPcKey};

  const uint8_t suffix = suffix_mods(static_cast<char>(final));
  const bool tilde_form = final == '~' || suffix != 0;
  unsigned number = 0, modifier = 0;
  if (tilde_form) {
    number = params[0];
    if (count >= 2) modifier = params[1];
  } else if (count >= 2) {
    modifier = params[1];  // CSI 1 ; m A
  } else if (count == 1 && params[0] > 1) {
    modifier = params[0];  // SS3 m A
  }
  const uint8_t param_mods = modifier > 1 ? static_cast<uint8_t>(modifier - 1) : 0;
  const char row_final = tilde_form ? '~' : static_cast<char>(final);

  for (const SequenceRow& row : key_sequences()) {
    if (row.intro != intro || row.number != number || row.final != row_final) continue;
    if (!(row.families & family_)) continue;
    if (row.families != kAllFamilies && (param_mods | suffix) != 0) continue;
    const uint8_t mods = row.mods | param_mods | suffix | prefix_mods;
    return Match{Match::kKey, length, pc_action(row.key, mods)};
  }
  return Match{Match::kKey, length, kNoPcKey};
}

// The terminal's answer to the program's question whether Alt now comes ESC-prefixed (DECRQM
// of mode 1036): ESC [ ? 1036 ; Ps $ y. A terminal that keeps the mode reset (Ps 2, or 4:
// permanently) sends Alt as eight-bit meta, UTF-8 encoded in a UTF-8 locale: from then on a
// character of 80h-FFh is the Alt key it stands for. The bytes taken; 0 when s is no answer.
std::size_t KeyDecoder::take_mode_report(std::string_view s, bool at_timeout) {
  constexpr std::string_view kReport = "\x1b[?1036;";
  const std::size_t common = std::min(s.size(), kReport.size());
  if (s.substr(0, common) != kReport.substr(0, common)) return 0;
  if (s.size() <= kReport.size()) return at_timeout ? 0 : kIncompleteReport;
  std::size_t j = kReport.size();
  unsigned ps = 0;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j < kReport.size() + 2) ps = ps * 10 + (s[j++] - '0');
  if (j + 2 > s.size()) return at_timeout ? 0 : kIncompleteReport;
  if (s[j] != '$' || s[j + 1] != 'y') return 0;
  utf8_meta_ = ps == kModeReset || ps == kModePermanentlyReset;
  return j + 2;
}

// s starts with a byte of 80h or above. A UTF-8 character of 80h-FFh is the eight-bit meta
// form of that byte; a byte that begins no UTF-8 character is the meta byte itself. Either is
// an Alt key when the character without bit 7 has one (kKey); everything else is passed on
// as it is, a whole UTF-8 character at a time (kNotSequence, length bytes).
KeyDecoder::Match KeyDecoder::match_meta(std::string_view s, bool at_timeout) const {
  const uint8_t lead = static_cast<uint8_t>(s[0]);
  std::size_t length = 1;
  if (lead >= kUtf8FirstTwoByteLead && lead <= kUtf8LastLead)
    length = lead < kUtf8FirstThreeByteLead ? 2 : lead < kUtf8FirstFourByteLead ? 3 : 4;
  std::size_t valid = 1;
  while (valid < length && valid < s.size() &&
         (static_cast<uint8_t>(s[valid]) & kUtf8ContinuationMask) == kUtf8Continuation)
    ++valid;
  if (valid < length && valid == s.size() && !at_timeout) return Match{Match::kIncomplete};
  uint8_t meta = lead;
  if (valid < length) {
    length = 1;  // no UTF-8 character: the byte as sent
  } else if (length == 2 && lead <= kUtf8LastMetaLead) {
    meta = static_cast<uint8_t>((lead & kUtf8TwoBytePayload) << 6 | (static_cast<uint8_t>(s[1]) & kUtf8PayloadBits));
  } else if (length > 1) {
    return Match{Match::kNotSequence, length};  // a character beyond FFh
  }
  if (const uint8_t code = alt_key_code(static_cast<uint8_t>(meta & ~kBit7))) return Match{Match::kKey, length, code};
  return Match{Match::kNotSequence, length};
}

// The terminal runs in a UTF-8 locale: a character outside ASCII comes as its UTF-8 form and
// is typed as that character. A byte that forms none is taken alone: an Alt key in its
// eight-bit meta form when it is one, else the byte as it came.
std::size_t KeyDecoder::take_character(std::string_view s, bool at_timeout, std::deque<uint8_t>& out) {
  Utf8Decoder utf8;
  for (std::size_t i = 0; i < s.size(); ++i) {
    switch (utf8.feed(static_cast<uint8_t>(s[i]))) {
      case Utf8Decoder::Step::kMore: continue;
      case Utf8Decoder::Step::kCharacter: queue_typed_character(out, utf8.character()); return i + 1;
      case Utf8Decoder::Step::kMalformed:
      case Utf8Decoder::Step::kBroken: break;
    }
    break;
  }
  if (utf8.pending() && !at_timeout) return 0;  // the rest of the character is on its way
  // A byte that begins no character is the eight-bit meta form of an Alt key, when it is one.
  const uint8_t lead = static_cast<uint8_t>(s[0]);
  if (const uint8_t code = alt_key_code(static_cast<uint8_t>(lead & ~kBit7))) emit_key(code, out);
  else emit_byte(lead, out);
  return 1;
}

void KeyDecoder::emit_byte(uint8_t b, std::deque<uint8_t>& out) {
  if (b == kNul) {  // Ctrl-2 (and Ctrl-Space, Ctrl-@)
    emit_key(code_of(PcKey::kCtrl2), out);
  } else if (b == kDel) {  // the terminal's Backspace key is the PC's
    out.push_back(kBackspace);
  } else {
    out.push_back(b);
  }
}

void KeyDecoder::emit_key(uint16_t action, std::deque<uint8_t>& out) {
  if (action == kToggleScrollLock) {
    locks_ ^= kScrollLock;
  } else if (action != kNoPcKey) {
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(action));
  }
}

}  // namespace zarin
