// The telnet protocol of a telnet: line, without a socket: what the server's bytes give the port
// and what is answered, each case fed whole and byte by byte as reads may cut it.
#include "platform/linux/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarin {
namespace {

using namespace telnet;
using Bytes = std::vector<uint8_t>;

// Joins pieces in order, for cases where several commands follow one another in a single stream.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// Builds a whole port control subnegotiation as either side would send it: IAC SB, the option, the
// code, the value, IAC SE. The value is given unescaped, so a value of 01 FF goes in as 01 FF FF.
Bytes command(uint8_t code, Bytes value) {
  Bytes b{kIac, kSb, kComPort, code};
  for (uint8_t v : value) {
    b.push_back(v);
    // A lone FF here would be read as the start of a command and cut the value short.
    if (v == kIac) b.push_back(kIac);
  }
  b.insert(b.end(), {kIac, kSe});
  return b;
}
Bytes control(uint8_t value) { return command(kSetControl, {value}); }

// The server's answers to every offer: binary both ways, no go-ahead, port control.
const Bytes kAgreeAll = {kIac, kDo, kBinary, kIac, kWill, kBinary, kIac, kDo, kSuppressGoAhead,
                         kIac, kWill, kSuppressGoAhead, kIac, kDo, kComPort};
// Binary is turned down in both directions while port control is still agreed, so the CR NUL rules
// of plain telnet apply.
const Bytes kAgreeNotBinary = {kIac, kDont, kBinary, kIac, kWont, kBinary, kIac, kDo, kComPort};

// A codec with the opening negotiation behind it. The codec appends to data and wire, so both keep
// growing over several calls of receive, which the byte by byte runs rely on.
struct Session {
  TelnetCodec codec;
  Bytes wire;
  Bytes data;
  explicit Session(const Bytes& answers, PortSettings settings = {}) {
    // The offers have to go out first, so that the server's bytes count as answers to them and not
    // as requests of its own.
    codec.start(settings, wire);
    receive(answers);
    // Drops what the opening produced: the offers and, where port control was agreed, the port
    // settings sent at once. A test then compares only what its own step adds.
    data.clear();
    wire.clear();
  }
  void receive(const Bytes& in) { codec.receive(in.data(), in.size(), data, wire); }
};

// An offer alone changes nothing yet: port control is merely asked for, and binary stays off in
// each direction until the server has answered.
TEST(TelnetCodec, OffersBinarySuppressGoAheadAndPortControl) {
  TelnetCodec codec;
  Bytes wire;
  codec.start({}, wire);
  EXPECT_EQ(wire, (Bytes{kIac, kWill, kBinary, kIac, kDo, kBinary, kIac, kWill, kSuppressGoAhead, kIac, kDo,
                         kSuppressGoAhead, kIac, kWill, kComPort}));
  EXPECT_EQ(codec.port_control(), TelnetCodec::PortControl::kAsked);
  EXPECT_FALSE(codec.binary_send());
  EXPECT_FALSE(codec.binary_receive());
}

TEST(TelnetCodec, ReceivedBytesAndAnswers) {
  struct Case {
    const char* name;
    // A reference, so a case must name one of the constants above, which outlive the table.
    const Bytes& answers;  // how the session was agreed
    Bytes in;
    Bytes data;
    Bytes reply;
  };
  // Without binary, a NUL is dropped only directly after a CR: a CR NUL b gives a CR b, while CR
  // LF stays whole. In CR FF FF 00 the data byte before the NUL is FF, so that NUL is kept.
  // Replies are expected only where a request changes an option's state or has to be refused.
  const Case cases[] = {
      {"plain bytes pass", kAgreeAll, {'a', 0, 0x80, 0xFE}, {'a', 0, 0x80, 0xFE}, {}},
      {"IAC IAC is a data FF", kAgreeAll, {1, kIac, kIac, 2, kIac, kIac, kIac, kIac}, {1, 0xFF, 2, 0xFF, 0xFF}, {}},
      {"CR NUL is CR in binary as it stands", kAgreeAll, {'\r', 0, '\r', '\n'}, {'\r', 0, '\r', '\n'}, {}},
      {"CR NUL is a bare CR otherwise", kAgreeNotBinary, {'a', '\r', 0, 'b', '\r', '\n', '\r', '\r', 0},
       {'a', '\r', 'b', '\r', '\n', '\r', '\r'}, {}},
      {"CR then IAC IAC", kAgreeNotBinary, {'\r', kIac, kIac, 0}, {'\r', 0xFF, 0}, {}},
      {"commands carry no data", kAgreeAll, {'x', kIac, 241, kIac, 249, kIac, 242, 'y'}, {'x', 'y'}, {}},
      {"unknown options refused", kAgreeAll, {kIac, kWill, 24, kIac, kDo, 31, kIac, kDo, 255},
       {}, {kIac, kDont, 24, kIac, kWont, 31, kIac, kWont, 255}},
      {"the server echoes, we never do", kAgreeAll, {kIac, kWill, kEcho, kIac, kDo, kEcho},
       {}, {kIac, kDo, kEcho, kIac, kWont, kEcho}},
      {"what is on is not answered again", kAgreeAll, {kIac, kWill, kBinary, kIac, kDo, kBinary, kIac, kDo, kComPort}, {}, {}},
      {"what is off is not answered again", kAgreeNotBinary, {kIac, kWont, kBinary, kIac, kDont, kBinary}, {}, {}},
      {"binary taken back is acknowledged", kAgreeAll, {kIac, kWont, kBinary, kIac, kDont, kBinary},
       {}, {kIac, kDont, kBinary, kIac, kWont, kBinary}},
      {"another option's subnegotiation passed over", kAgreeAll, {'a', kIac, kSb, 24, 1, kIac, kIac, kIac, kSe, 'b'}, {'a', 'b'}, {}},
      {"an unterminated subnegotiation ends at the next command", kAgreeAll, {kIac, kSb, 24, 1, kIac, kWill, 24, 'c'},
       {'c'}, {kIac, kDont, 24}},
      {"a long subnegotiation is bounded", kAgreeAll, cat({{kIac, kSb, kComPort}, Bytes(5000, 'z'), {kIac, kSe, 'd'}}), {'d'}, {}},
  };
  for (const Case& c : cases) {
    Session whole(c.answers);
    whole.receive(c.in);
    EXPECT_EQ(whole.data, c.data) << c.name;
    EXPECT_EQ(whole.wire, c.reply) << c.name;
    // A fresh session, since the first one has already had its options changed by the same input.
    Session bytewise(c.answers);
    // With one byte to a call, whatever is half read (an IAC, a verb awaiting its option, a CR, a
    // subnegotiation) must be remembered inside the codec from call to call.
    for (uint8_t b : c.in) bytewise.receive({b});
    EXPECT_EQ(bytewise.data, c.data) << c.name << ", byte by byte";
    EXPECT_EQ(bytewise.wire, c.reply) << c.name << ", byte by byte";
  }
}

// A read may be used as it stands only if binary reception is on, it holds no IAC and no command
// is left open from the read before. The CR NUL in plain makes the difference between the two
// modes: binary keeps both bytes, plain telnet would have to remove the NUL.
TEST(TelnetCodec, PassesUnchangedOnlyWhatNeedsNothingUndone) {
  const Bytes plain = {'a', '\r', 0, 'b'};
  const Bytes with_iac = {'a', kIac, kIac};
  Session binary(kAgreeAll);
  EXPECT_TRUE(binary.codec.passes_unchanged(plain.data(), plain.size()));
  EXPECT_FALSE(binary.codec.passes_unchanged(with_iac.data(), with_iac.size()));
  // The next byte now belongs to the command, so even a read without any IAC can no longer pass.
  binary.receive({kIac});  // a command cut at the end of a read
  EXPECT_FALSE(binary.codec.passes_unchanged(plain.data(), plain.size()));
  Session text(kAgreeNotBinary);
  EXPECT_FALSE(text.codec.passes_unchanged(plain.data(), plain.size()));
}

// Requests made before the server has answered must not reach the wire. The agreement then
// releases the whole port setup in one go, in a fixed order.
TEST(TelnetCodec, PortControlAgreedSetsTheFarPortUp) {
  PortSettings s;
  s.baud_rate = 0x0001FF00;  // a byte FF in the value is doubled
  s.data_size = 7;
  s.parity = kParityEven;
  s.stop_size = 2;
  TelnetCodec codec;
  Bytes wire, data;
  codec.start(s, wire);
  wire.clear();
  codec.raise_dtr_rts(wire);  // kept until the server agrees
  // Unlike DTR and RTS, break and purge are not kept for later: neither is in the list expected
  // after the agreement.
  codec.set_break(true, wire);
  codec.purge_received(wire);
  EXPECT_TRUE(wire.empty());
  const Bytes agree = {kIac, kDo, kComPort};
  codec.receive(agree.data(), agree.size(), data, wire);
  EXPECT_EQ(codec.port_control(), TelnetCodec::PortControl::kAgreed);
  // The baud rate travels as four bytes, highest first, so 0x0001FF00 is 00 01 FF 00 and takes
  // five bytes on the wire once command has doubled the FF. The line settings come first, then
  // flow control off in both directions, the modem state mask, and DTR and RTS last.
  EXPECT_EQ(wire, cat({command(kSetBaudRate, {0x00, 0x01, 0xFF, 0x00}), command(kSetDataSize, {7}),
                       command(kSetParity, {kParityEven}), command(kSetStopSize, {2}), control(kNoFlowControl),
                       control(kNoInboundFlowControl), command(kSetModemStateMask, {kModemStateMask}), control(kDtrOn),
                       control(kRtsOn)}));
}

TEST(TelnetCodec, CommandsOnceAgreed) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; the codec and the
    // wire are handed in.
    void (*act)(TelnetCodec&, Bytes&);
    Bytes wire;
  };
  // New settings send just the four line values, without the flow control and mask commands of the
  // first setup. The rate 300 is 1 * 256 + 44, hence 0, 0, 1, 44.
  const Case cases[] = {
      {"break on", [](TelnetCodec& c, Bytes& w) { c.set_break(true, w); }, control(kBreakOn)},
      {"break off", [](TelnetCodec& c, Bytes& w) { c.set_break(false, w); }, control(kBreakOff)},
      {"DTR and RTS", [](TelnetCodec& c, Bytes& w) { c.raise_dtr_rts(w); }, cat({control(kDtrOn), control(kRtsOn)})},
      {"purge", [](TelnetCodec& c, Bytes& w) { c.purge_received(w); }, command(kPurgeData, {kPurgeReceived})},
      {"new settings", [](TelnetCodec& c, Bytes& w) { c.set_port({300, 5, kParityOdd, 1}, w); },
       cat({command(kSetBaudRate, {0, 0, 1, 44}), command(kSetDataSize, {5}), command(kSetParity, {kParityOdd}),
            command(kSetStopSize, {1})})},
  };
  for (const Case& c : cases) {
    Session s(kAgreeAll);
    c.act(s.codec, s.wire);
    EXPECT_EQ(s.wire, c.wire) << c.name;
  }
}

// A refusal can answer the offer or come after an agreement. Both end in kRefused, but withdrawing
// an agreed option must also be acknowledged with WONT.
TEST(TelnetCodec, PortControlRefusedOrTakenBack) {
  Session refused({kIac, kDont, kComPort});
  EXPECT_EQ(refused.codec.port_control(), TelnetCodec::PortControl::kRefused);
  // The session starts with an empty wire, so it stays empty only if the command is swallowed.
  refused.codec.set_break(true, refused.wire);
  EXPECT_TRUE(refused.wire.empty());

  Session taken_back(kAgreeAll);
  taken_back.receive({kIac, kDont, kComPort});
  EXPECT_EQ(taken_back.codec.port_control(), TelnetCodec::PortControl::kRefused);
  EXPECT_EQ(taken_back.wire, (Bytes{kIac, kWont, kComPort}));
}

TEST(TelnetCodec, ServerNotifications) {
  struct Case {
    const char* name;
    Bytes in;
    // Wider than a byte, so that -1 for "none received" stays distinct from a modem state of FF.
    int modem_state;
    bool suspended;
  };
  // The server's codes are the client's plus an offset; its answer to kSetBaudRate therefore
  // arrives as kServerOffset + kSetBaudRate.
  const uint8_t notify = kServerOffset + kNotifyModemState;
  const Case cases[] = {
      {"none yet", {}, -1, false},
      {"modem state", command(notify, {0xB0}), 0xB0, false},
      {"modem state FF, doubled", command(notify, {0xFF}), 0xFF, false},
      {"the last of two", cat({command(notify, {0x30}), command(notify, {0x80})}), 0x80, false},
      {"modem state without a value", {kIac, kSb, kComPort, notify, kIac, kSe}, -1, false},
      {"answers to commands change nothing", cat({command(kServerOffset + kSetBaudRate, {0, 0, 0x25, 0x80}),
                                                   command(kServerOffset + kSetControl, {kBreakOn})}), -1, false},
      {"suspend", command(kServerOffset + kFlowSuspend, {}), -1, true},
      {"suspend then resume", cat({command(kServerOffset + kFlowSuspend, {}), command(kServerOffset + kFlowResume, {})}), -1, false},
      {"another option's notify", {kIac, kSb, 24, notify, 0x10, kIac, kSe}, -1, false},
  };
  for (const Case& c : cases) {
    Session s(kAgreeAll);
    s.receive(c.in);
    EXPECT_EQ(s.codec.modem_state(), c.modem_state) << c.name;
    EXPECT_EQ(s.codec.suspended(), c.suspended) << c.name;
    // Notifications are consumed silently: nothing goes to the port as data and nothing is sent
    // back.
    EXPECT_TRUE(s.data.empty() && s.wire.empty()) << c.name;
  }
}

TEST(TelnetCodec, SentBytesAndPartialWrites) {
  struct Case {
    const char* name;
    const Bytes& answers;
    Bytes data;
    Bytes wire;
  };
  const Case cases[] = {
      {"binary: IAC doubled, CR as it is", kAgreeAll, {'a', 0xFF, '\r', 0, 0xFF}, {'a', 0xFF, 0xFF, '\r', 0, 0xFF, 0xFF}},
      {"not binary: CR NUL too", kAgreeNotBinary, {'\r', '\n', '\r', 0xFF}, {'\r', 0, '\n', '\r', 0, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    Session s(c.answers);
    Bytes wire;
    s.codec.encode(c.data.data(), c.data.size(), wire);
    EXPECT_EQ(wire, c.wire) << c.name;
    // Whatever the wire takes, the bytes taken and the rest kept add up to the wire bytes.
    for (std::size_t sent = 1; sent <= wire.size(); ++sent) {
      // A short write can end inside a doubled byte. For a FF CR 00 FF in binary, two bytes sent
      // cover the a and half of the first FF: two data bytes count as taken, they encode to three,
      // and one is left to send.
      const SentSplit split = s.codec.split_sent(c.data.data(), c.data.size(), sent);
      Bytes taken;
      s.codec.encode(c.data.data(), split.taken, taken);
      EXPECT_EQ(taken.size(), sent + split.rest) << c.name << ", " << sent << " sent";
      // A data byte becomes at most two wire bytes, so no more than one can be outstanding.
      EXPECT_LE(split.rest, 1u) << c.name;
    }
  }
}

}  // namespace
}  // namespace zarin
