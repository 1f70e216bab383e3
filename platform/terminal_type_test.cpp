// The terminal type against the system's own terminfo database.

#include "platform/terminal_type.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace boxdot {
namespace {

// Each type goes through describeTerminal and whyScreensCannotRun, and the whole sentence is
// compared, so a change of wording there must be made here too. The rows rest on the terminfo
// entries installed on the machine that runs the test.
TEST(TerminalType, OnlyTypesWithCursorAddressingRunTheScreens) {
  constexpr std::string_view need = "the screens need a terminal with cursor addressing, and ";
  constexpr std::string_view sheet = "; boxdot --sheet makes a sheet without them";
  struct Case {
    const char* term;
    // The middle of the sentence, between `need` and `sheet`; nullopt means the screens can run.
    std::optional<std::string> missing;
  };
  const Case cases[] = {
      {"xterm-256color", std::nullopt},
      {"linux", std::nullopt},
      {"vt100", std::nullopt},
      {"dumb", "TERM=dumb has none"},
      {"no-such-terminal", "TERM=no-such-terminal is unknown to terminfo"},
      // Known to terminfo, but as a printer: no screen to draw on.
      {"lpr", "TERM=lpr is a printing terminal"},
      {"", "TERM is not set"},
      {nullptr, "TERM is not set"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> expected;
    if (c.missing) expected = std::string(need) + *c.missing + std::string(sheet);
    // A null `term` must not be streamed as a C string, so it is printed as "unset".
    EXPECT_EQ(whyScreensCannotRun(describeTerminal(c.term)), expected) << (c.term != nullptr ? c.term : "unset");
  }
}

KeyValue ch(char c) { return KeyValue::character(static_cast<std::uint8_t>(c)); }
// Takes the PC scan code in decimal: 71 is Home, 79 End, 83 Delete, 59 F1.
KeyValue ext(int scanCode) { return KeyValue::extended(static_cast<std::uint8_t>(scanCode)); }

// The keys as each terminal sends them in keypad-transmit mode, read with
// the table its terminfo gives; ESC [ P is Pause on the Linux console only.
TEST(TerminalType, KeysReadAsEachTerminalsTerminfoDescribesThem) {
  struct Key {
    std::string bytes;
    KeyValue key;
  };
  struct Case {
    const char* term;
    std::string keypadTransmit;
    bool backgroundErase;
    std::vector<Key> keys;
  };
  // Stands for bytes that give no key.
  const KeyValue none;
  // ESC O u is expected as a typed 5 although describeTerminal leaves kb2 out of the table, so the
  // decoder must know it by itself. ESC [ P gives extended(0) in the linux row alone, through
  // pauseAsCsiP.
  const Case cases[] = {
      {"xterm-256color", "\x1b[?1h\x1b=", true,
       {{"\x1bOH", ext(71)}, {"\x1bOF", ext(79)}, {"\x1b[3~", ext(83)}, {"\x1b[2~", ext(82)},
        {"\x1bOP", ext(59)}, {"\x1b[24~", ext(134)}, {"\x1b[Z", ext(15)}, {"\x1bOu", ch('5')},
        {"\x1b[P", none}}},
      {"st-256color", "\x1b[?1h\x1b=", true,
       {{"\x1b[3~", ext(83)}, {"\x1b[2~", ext(82)}, {"\x1b[1~", ext(71)}, {"\x1b[4~", ext(79)},
        {"\x1bOP", ext(59)}, {"\x1b[15~", ext(63)}, {"\x1bOu", ch('5')}, {"\x1b[P", none}}},
      {"rxvt-unicode", "\x1b=", true,
       {{"\x1b[7~", ext(71)}, {"\x1b[8~", ext(79)}, {"\x1b[3~", ext(83)}, {"\x1b[2~", ext(82)},
        {"\x1b[11~", ext(59)}, {"\x1b[23~", ext(133)}, {"\x1b[P", none}}},
      {"screen", "\x1b[?1h\x1b=", false,
       {{"\x1b[1~", ext(71)}, {"\x1b[4~", ext(79)}, {"\x1b[3~", ext(83)}, {"\x1bOP", ext(59)},
        {"\x1bOA", ext(72)}, {"\x1b[P", none}}},
      {"tmux-256color", "\x1b[?1h\x1b=", false,
       {{"\x1b[1~", ext(71)}, {"\x1b[4~", ext(79)}, {"\x1b[3~", ext(83)}, {"\x1b[2~", ext(82)},
        {"\x1bOS", ext(62)}, {"\x1b[P", none}}},
      {"linux", "", true,
       {{"\x1b[1~", ext(71)}, {"\x1b[4~", ext(79)}, {"\x1b[3~", ext(83)}, {"\x1b[[A", ext(59)},
        {"\x1b[[E", ext(63)}, {"\x1b\t", ext(15)}, {"\x1b[P", KeyValue::extended(0)}}},
  };
  for (const Case& c : cases) {
    const TerminalDescription d = describeTerminal(c.term);
    EXPECT_EQ(d.keypadTransmit, c.keypadTransmit) << c.term;
    // smkx and rmkx must come as a pair: linux has neither, the other rows have both.
    EXPECT_EQ(d.keypadLocal.empty(), c.keypadTransmit.empty()) << c.term;
    EXPECT_EQ(d.backgroundErase, c.backgroundErase) << c.term;
    // A new decoder for each terminal, since the key table differs from row to row.
    KeyDecoder decoder(127, true, d.keys);
    const KeyDecoder::Clock::time_point t{};
    for (const Key& k : c.keys) {
      for (char b : k.bytes) decoder.feed(b, t);
      // The time is passed in, so the wait after an escape is over without any sleeping.
      std::optional<KeyValue> got = decoder.take(t + escapeWait);
      // An empty result and a default KeyValue count as the same here, which is what lets `none`
      // match.
      EXPECT_EQ(got.value_or(KeyValue{}), k.key) << c.term << " " << testing::PrintToString(k.bytes);
      // The row's keys share one decoder, so bytes left over would run into the next key.
      EXPECT_FALSE(decoder.hasPendingBytes()) << c.term;
    }
  }
  // The lookup fails before any capability is read, so the defaults of TerminalDescription must
  // still stand.
  const TerminalDescription unknown = describeTerminal("no-such-terminal");
  EXPECT_TRUE(unknown.keys.sequences.empty());
  EXPECT_TRUE(unknown.backgroundErase);
}

}  // namespace
}  // namespace boxdot
