// Option negotiation keeps, for each option and each side, whether it is on or asked for, and
// answers only a change (the "Q method"), so two ends never loop on their answers. Everything
// the server sends is taken as hostile: a subnegotiation is bounded, unknown commands and
// options are passed over or refused.
#include "platform/linux/telnet_codec.h"

#include <algorithm>
#include <cstring>

namespace zarin {

namespace {

using namespace telnet;

constexpr uint8_t kCr = '\r';
constexpr uint8_t kNul = 0;
// The longest subnegotiation kept; the rest of a longer one is dropped.
constexpr std::size_t kSubLimit = 64;

struct OptionPolicy {
  uint8_t option;
  bool we_perform;     // answered DO with WILL
  bool they_perform;   // answered WILL with DO
  bool offered;        // asked for when the session starts
};
// Every byte value passes both ways, the server's echo stands for the host's, and no go-ahead
// is ever waited for. Anything else is refused.
constexpr OptionPolicy kPolicies[] = {
    {kBinary, true, true, true},
    {kSuppressGoAhead, true, true, true},
    {kEcho, false, true, false},
    {kComPort, true, false, true},
};

const OptionPolicy* policy(uint8_t option) {
  for (const OptionPolicy& p : kPolicies)
    if (p.option == option) return &p;
  return nullptr;
}

void put_option(uint8_t verb, uint8_t option, std::vector<uint8_t>& wire) {
  wire.insert(wire.end(), {kIac, verb, option});
}

}  // namespace

void TelnetCodec::start(const PortSettings& settings, std::vector<uint8_t>& wire) {
  local_.fill(Side::kNo);
  remote_.fill(Side::kNo);
  state_ = State::kData;
  sub_.clear();
  port_control_ = PortControl::kAsked;
  settings_ = settings;
  dtr_rts_ = false;
  modem_state_ = -1;
  suspended_ = false;
  for (const OptionPolicy& p : kPolicies) {
    if (!p.offered) continue;
    if (p.we_perform) {
      local_[p.option] = Side::kWanted;
      put_option(kWill, p.option, wire);
    }
    if (p.they_perform) {
      remote_[p.option] = Side::kWanted;
      put_option(kDo, p.option, wire);
    }
  }
}

bool TelnetCodec::passes_unchanged(const uint8_t* in, std::size_t n) const {
  return state_ == State::kData && binary_receive() && std::memchr(in, kIac, n) == nullptr;
}

void TelnetCodec::receive(const uint8_t* in, std::size_t n, std::vector<uint8_t>& data, std::vector<uint8_t>& reply) {
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t b = in[i];
    switch (state_) {
      case State::kCr:
        state_ = State::kData;
        if (b == kNul) break;  // CR NUL is a bare CR
        [[fallthrough]];
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          data.push_back(b);
          if (b == kCr && !binary_receive()) state_ = State::kCr;
        }
        break;
      case State::kIac:
        state_ = State::kData;
        if (b == kIac) {
          data.push_back(kIac);
        } else if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::kOption;
        } else if (b == kSb) {
          sub_.clear();
          state_ = State::kSub;
        }  // other commands (NOP, GA, DM, ...) carry nothing for the port
        break;
      case State::kOption:
        state_ = State::kData;
        negotiate(verb_, b, reply);
        break;
      case State::kSub:
        if (b == kIac) state_ = State::kSubIac;
        else if (sub_.size() < kSubLimit) sub_.push_back(b);
        break;
      case State::kSubIac:
        if (b == kIac) {
          if (sub_.size() < kSubLimit) sub_.push_back(kIac);
          state_ = State::kSub;
        } else if (b == kSe) {
          subnegotiation();
          state_ = State::kData;
        } else {
          // An unterminated subnegotiation: dropped, and this is the command after the IAC.
          state_ = State::kIac;
          --i;
        }
        break;
    }
  }
}

void TelnetCodec::negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply) {
  const OptionPolicy* p = policy(option);
  const bool theirs = verb == kWill || verb == kWont;
  const bool on = verb == kWill || verb == kDo;
  const bool acceptable = p != nullptr && (theirs ? p->they_perform : p->we_perform);
  Side& side = theirs ? remote_[option] : local_[option];
  const uint8_t yes = theirs ? kDo : kWill;
  const uint8_t no = theirs ? kDont : kWont;
  const Side before = side;
  if (on) {
    if (side == Side::kWanted) {
      side = Side::kYes;
    } else if (side == Side::kNo) {
      side = acceptable ? Side::kYes : Side::kNo;
      put_option(acceptable ? yes : no, option, reply);
    }
  } else if (side != Side::kNo) {
    if (side == Side::kYes) put_option(no, option, reply);
    side = Side::kNo;
  }
  if (theirs || option != kComPort || side == before) return;
  if (side == Side::kYes) {
    port_control_ = PortControl::kAgreed;
    port_agreed(reply);
  } else {
    port_control_ = PortControl::kRefused;
  }
}

void TelnetCodec::subnegotiation() {
  if (sub_.size() < 2 || sub_[0] != kComPort) return;
  const uint8_t code = sub_[1];
  if (code == kServerOffset + kNotifyModemState && sub_.size() >= 3) modem_state_ = sub_[2];
  if (code == kServerOffset + kFlowSuspend) suspended_ = true;
  if (code == kServerOffset + kFlowResume) suspended_ = false;
  // The answers to our commands repeat what the port now does: nothing here depends on them.
}

void TelnetCodec::encode(const uint8_t* data, std::size_t n, std::vector<uint8_t>& wire) const {
  const bool binary = binary_send();
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t b = data[i];
    wire.push_back(b);
    if (b == kIac) wire.push_back(kIac);
    else if (b == kCr && !binary) wire.push_back(kNul);
  }
}

SentSplit TelnetCodec::split_sent(const uint8_t* data, std::size_t n, std::size_t wire_sent) const {
  const bool binary = binary_send();
  std::size_t wire = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t width = data[i] == kIac || (data[i] == kCr && !binary) ? 2 : 1;
    if (wire + width > wire_sent) {
      if (wire == wire_sent) return {i, 0};
      return {i + 1, wire + width - wire_sent};
    }
    wire += width;
  }
  return {n, 0};
}

void TelnetCodec::command(uint8_t code, const uint8_t* value, std::size_t n, std::vector<uint8_t>& wire) const {
  wire.insert(wire.end(), {kIac, kSb, kComPort, code});
  for (std::size_t i = 0; i < n; ++i) {
    wire.push_back(value[i]);
    if (value[i] == kIac) wire.push_back(kIac);
  }
  wire.insert(wire.end(), {kIac, kSe});
}

void TelnetCodec::send_settings(std::vector<uint8_t>& wire) const {
  const uint32_t r = settings_.baud_rate;
  const uint8_t rate[4] = {static_cast<uint8_t>(r >> 24), static_cast<uint8_t>(r >> 16), static_cast<uint8_t>(r >> 8),
                           static_cast<uint8_t>(r)};
  command(kSetBaudRate, rate, sizeof rate, wire);
  command(kSetDataSize, &settings_.data_size, 1, wire);
  command(kSetParity, &settings_.parity, 1, wire);
  command(kSetStopSize, &settings_.stop_size, 1, wire);
}

// The far port is set up as a device line is: our framing, no flow control of its own (XON
// and XOFF are ours, in the data), the modem signals notified as they change.
void TelnetCodec::port_agreed(std::vector<uint8_t>& wire) {
  send_settings(wire);
  control(kNoFlowControl, wire);
  control(kNoInboundFlowControl, wire);
  const uint8_t mask = kModemStateMask;
  command(kSetModemStateMask, &mask, 1, wire);
  if (dtr_rts_) {
    control(kDtrOn, wire);
    control(kRtsOn, wire);
  }
}

void TelnetCodec::set_port(const PortSettings& settings, std::vector<uint8_t>& wire) {
  settings_ = settings;
  if (port_control_ == PortControl::kAgreed) send_settings(wire);
}

void TelnetCodec::raise_dtr_rts(std::vector<uint8_t>& wire) {
  dtr_rts_ = true;
  if (port_control_ != PortControl::kAgreed) return;
  control(kDtrOn, wire);
  control(kRtsOn, wire);
}

void TelnetCodec::set_break(bool on, std::vector<uint8_t>& wire) {
  if (port_control_ == PortControl::kAgreed) control(on ? kBreakOn : kBreakOff, wire);
}

void TelnetCodec::purge_received(std::vector<uint8_t>& wire) {
  const uint8_t which = kPurgeReceived;
  if (port_control_ == PortControl::kAgreed) command(kPurgeData, &which, 1, wire);
}

}  // namespace zarin
