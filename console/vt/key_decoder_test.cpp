#include "console/vt/key_decoder.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace boxdot {
namespace {

using namespace std::chrono_literals;
using Status = DecodedKey::Status;
using Time = KeyDecoder::Clock::time_point;

KeyValue ch(int code) { return KeyValue::character(static_cast<std::uint8_t>(code)); }
KeyValue ext(int scanCode) { return KeyValue::extended(static_cast<std::uint8_t>(scanCode)); }
const KeyValue ctrlBreak = KeyValue::extended(0);

struct KeyCase {
  std::string bytes;
  KeyValue key;
};

// Every form a terminal sends, with erase character DEL, in UTF-8. The scan
// codes stand as the PC's numbers, a check on the named ones that the
// decoder uses.
const KeyCase keyCases[] = {
    // Cursor keys, CSI (normal mode) and SS3 (application mode).
    {"\x1b[A", ext(72)}, {"\x1b[B", ext(80)}, {"\x1b[C", ext(77)}, {"\x1b[D", ext(75)},
    {"\x1bOA", ext(72)}, {"\x1bOB", ext(80)}, {"\x1bOC", ext(77)}, {"\x1bOD", ext(75)},
    // Home and End: xterm, Linux console and tmux, rxvt.
    {"\x1b[H", ext(71)}, {"\x1bOH", ext(71)}, {"\x1b[1~", ext(71)}, {"\x1b[7~", ext(71)},
    {"\x1b[F", ext(79)}, {"\x1bOF", ext(79)}, {"\x1b[4~", ext(79)}, {"\x1b[8~", ext(79)},
    {"\x1b[2~", ext(82)}, {"\x1b[3~", ext(83)}, {"\x1b[5~", ext(73)}, {"\x1b[6~", ext(81)},
    // Keypad 5 without Num Lock.
    {"\x1b[E", ext(76)}, {"\x1b[G", ext(76)}, {"\x1bOE", ext(76)},
    // Function keys.
    {"\x1bOP", ext(59)}, {"\x1bOQ", ext(60)}, {"\x1bOR", ext(61)}, {"\x1bOS", ext(62)},
    {"\x1b[11~", ext(59)}, {"\x1b[12~", ext(60)}, {"\x1b[13~", ext(61)}, {"\x1b[14~", ext(62)},
    {"\x1b[15~", ext(63)}, {"\x1b[[A", ext(59)}, {"\x1b[[B", ext(60)}, {"\x1b[[C", ext(61)},
    {"\x1b[[D", ext(62)}, {"\x1b[[E", ext(63)}, {"\x1b[17~", ext(64)}, {"\x1b[18~", ext(65)},
    {"\x1b[19~", ext(66)}, {"\x1b[20~", ext(67)}, {"\x1b[21~", ext(68)}, {"\x1b[23~", ext(133)},
    {"\x1b[24~", ext(134)},
    // xterm modifiers: CSI 1;m X and CSI n;m ~.
    {"\x1b[1;5D", ext(115)}, {"\x1b[1;5C", ext(116)}, {"\x1b[1;5F", ext(117)},
    {"\x1b[6;5~", ext(118)}, {"\x1b[1;5H", ext(119)}, {"\x1b[5;5~", ext(132)},
    {"\x1b[1;5A", ext(141)}, {"\x1b[1;5B", ext(145)}, {"\x1b[2;5~", ext(146)},
    {"\x1b[3;5~", ext(147)}, {"\x1b[1;3A", ext(152)}, {"\x1b[1;3D", ext(155)},
    {"\x1b[1;9C", ext(157)}, {"\x1b[3;3~", ext(163)}, {"\x1b[1;2A", ext(72)},
    {"\x1b[1;6D", ext(115)}, {"\x1b[1;2P", ext(84)}, {"\x1b[1;5P", ext(94)},
    {"\x1b[1;3P", ext(104)}, {"\x1b[1;2S", ext(87)}, {"\x1b[15;2~", ext(88)},
    {"\x1b[21;5~", ext(103)}, {"\x1b[21;3~", ext(113)}, {"\x1b[23;2~", ext(135)},
    {"\x1b[24;2~", ext(136)}, {"\x1b[23;5~", ext(137)}, {"\x1b[24;5~", ext(138)},
    {"\x1b[23;3~", ext(139)}, {"\x1b[24;3~", ext(140)}, {"\x1bO5P", ext(94)},
    {"\x1bO2Q", ext(85)},
    // rxvt: Ctrl+arrows SS3 a-d, Shift+arrows CSI a-d, CSI n ^ (Ctrl) $ (Shift) @ (both).
    {"\x1bOa", ext(141)}, {"\x1bOb", ext(145)}, {"\x1bOc", ext(116)}, {"\x1bOd", ext(115)},
    {"\x1b[a", ext(72)}, {"\x1b[d", ext(75)}, {"\x1b[7^", ext(119)}, {"\x1b[8^", ext(117)},
    {"\x1b[6^", ext(118)}, {"\x1b[5^", ext(132)}, {"\x1b[2$", ext(82)}, {"\x1b[11^", ext(94)},
    {"\x1b[23$", ext(135)}, {"\x1b[24@", ext(138)},
    // Shift+F3-F10 as F13-F20 (Linux console, rxvt).
    {"\x1b[25~", ext(86)}, {"\x1b[26~", ext(87)}, {"\x1b[28~", ext(88)}, {"\x1b[34~", ext(93)},
    // Application keypad.
    {"\x1bOM", ch(13)}, {"\x1bOp", ch('0')}, {"\x1bOy", ch('9')}, {"\x1bOk", ch('+')},
    // Alt+key as ESC and the key.
    {"\x1bq", ext(16)}, {"\x1bp", ext(25)}, {"\x1b" "a", ext(30)}, {"\x1bl", ext(38)},
    {"\x1bz", ext(44)}, {"\x1bm", ext(50)}, {"\x1bQ", ext(16)}, {"\x1b" "1", ext(120)},
    {"\x1b" "9", ext(128)}, {"\x1b" "0", ext(129)}, {"\x1b-", ext(130)}, {"\x1b=", ext(131)},
    {"\x1b,", ext(51)}, {"\x1b\x7f", ext(14)}, {"\x1b\r", ext(28)},
    // Shift+Tab, Backspace and Ctrl+Backspace, Pause as Ctrl-Break.
    {"\x1b[Z", ext(15)}, {"\x7f", ch(8)}, {"\x08", ch(8)},
    {"\x1b[57362;5u", ctrlBreak},
    // Backspace with modifiers: kitty's protocol, xterm's modifyOtherKeys.
    {"\x1b[127;5u", ch(127)}, {"\x1b[8;5u", ch(127)}, {"\x1b[127;3u", ext(14)},
    {"\x1b[127;2u", ch(8)}, {"\x1b[27;5;127~", ch(127)}, {"\x1b[27;5;8~", ch(127)},
    {"\x1b[27;7;127~", ext(14)},
    // Character keys.
    {"a", ch('a')}, {"Y", ch('Y')}, {"~", ch('~')}, {"\r", ch(13)}, {"\t", ch(9)},
    {"\x03", ch(3)}, {"\x1a", ch(26)}, {std::string(1, '\0'), ext(3)},
    // UTF-8 characters as their code page 437 codes.
    {"é", ch(130)}, {"á", ch(160)}, {"£", ch(156)}, {"ß", ch(225)}, {"█", ch(219)},
    {"α", ch(224)}, {"\u00a0", ch(255)},
};

TEST(KeyDecoder, DecodesEveryFormAndWaitsForTheRestOfIt) {
  for (const KeyCase& c : keyCases) {
    const DecodedKey d = decodeKey(c.bytes, true, 127, true);
    EXPECT_EQ(d.status, Status::complete) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.key, c.key) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.consumed, c.bytes.size()) << testing::PrintToString(c.bytes);
    for (std::size_t n = 1; n < c.bytes.size(); ++n) {
      EXPECT_EQ(decodeKey(c.bytes.substr(0, n), true, 127, true).status, Status::needMore)
          << testing::PrintToString(c.bytes) << " cut at " << n;
    }
  }
}

TEST(KeyDecoder, DecodesAllTheFormsInOneStreamFedByteByByte) {
  KeyDecoder decoder(127, true);
  const Time t{};
  std::vector<KeyValue> keys;
  for (const KeyCase& c : keyCases) {
    for (char b : c.bytes) {
      decoder.feed(b, t);
      if (auto key = decoder.take(t)) keys.push_back(*key);
    }
  }
  std::vector<KeyValue> expected;
  for (const KeyCase& c : keyCases) expected.push_back(c.key);
  EXPECT_EQ(keys, expected);
  EXPECT_FALSE(decoder.hasPendingBytes());
}

// BS (Ctrl-H) is Backspace under any erase character; DEL is Ctrl+Backspace
// only where BS is the erase character.
TEST(KeyDecoder, BackspaceAndCtrlHUnderEitherEraseCharacter) {
  struct Case {
    std::uint8_t erase;
    char byte;
    KeyValue key;
  };
  const Case cases[] = {
      {127, '\x7f', ch(8)}, {127, '\x08', ch(8)}, {8, '\x08', ch(8)},
      {8, '\x7f', ch(127)}, {0, '\x7f', ch(8)},   {0, '\x08', ch(8)},
      {0, '\0', ext(3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeKey(std::string(1, c.byte), true, c.erase, true).key, c.key)
        << int{c.erase} << " " << int{c.byte};
  }
}

TEST(KeyDecoder, BytesFrom128TakenAsTheyComeWithoutUtf8) {
  for (int b : {0x80, 0x9B, 0xA0, 0xE1, 0xFF}) {
    const DecodedKey d = decodeKey(std::string(1, static_cast<char>(b)), true, 127, false);
    EXPECT_EQ(d.status, Status::complete);
    EXPECT_EQ(d.key, ch(b)) << "not Alt: " << b;
  }
  EXPECT_EQ(decodeKey("\xc3\xa9", true, 127, false).key, ch(0xC3)) << "no UTF-8 assembly";
}

// What a stream of bytes, all arrived at once, gives once the wait has passed.
std::vector<KeyValue> keysOf(std::string_view bytes, bool utf8 = true) {
  KeyDecoder decoder(127, utf8);
  const Time t{};
  for (char b : bytes) decoder.feed(b, t);
  std::vector<KeyValue> keys;
  while (auto key = decoder.take(t + escapeWait)) keys.push_back(*key);
  EXPECT_FALSE(decoder.hasPendingBytes());
  return keys;
}

// The same, each byte read as soon as it came.
std::vector<KeyValue> keysReadOneByOne(std::string_view bytes) {
  KeyDecoder decoder(127, true);
  const Time t{};
  std::vector<KeyValue> keys;
  for (char b : bytes) {
    decoder.feed(b, t);
    while (auto key = decoder.take(t)) keys.push_back(*key);
  }
  while (auto key = decoder.take(t + escapeWait)) keys.push_back(*key);
  EXPECT_FALSE(decoder.hasPendingBytes());
  return keys;
}

TEST(KeyDecoder, DropsWhatIsNoKeyWithoutTypingIt) {
  struct Case {
    std::string bytes;
    std::vector<KeyValue> keys;
  };
  const Case cases[] = {
      {"\x1b[99~x", {ch('x')}},                    // unknown but well formed
      {"\x1b[1;5Xy", {ch('y')}},                   // unknown final
      {"\x1b[?62;22c", {}},                        // a terminal's DA1 reply
      {"\x1b[<0;10;5M", {}},                       // a mouse report
      {"\x1b[2 q", {}},                            // an intermediate byte
      {"\x1b[Px", {ch('x')}},                      // Pause only on the Linux console
      {"\x1bOz!", {ch('!')}},                      // unknown SS3
      {"\x1b[[Z", {}},                             // not a Linux console F-key
      {"\x1bP1$r2 q\x1b\\Y", {ch('Y')}},           // a DECRQSS reply
      {"\x1b]11;rgb:0/0/0\aY", {ch('Y')}},         // an OSC reply
      {"\x1b[1\x1b[A", {ext(72)}},                 // broken off by the next key
      {"\x1b[1;5", {}},                            // incomplete past the wait
      {"\x1b[", {}},                               // the same
      {"\x1bO", {ext(24)}},                        // Alt+O with Caps Lock
      {"\x1b", {ch(27)}},                          // Esc once the wait is over
      {"\x1b\x1b", {ch(27), ch(27)}},              // Esc, then a fresh start
      {"\x1b\x1b[A", {ch(27), ext(72)}},           // the same before a sequence
      {"\x1b!", {ch(27), ch('!')}},                // no Alt key: Esc, then the key
      {"\x1bP", {ext(25)}},                        // Alt+Shift+P, not a string
      {"€←x", {ch('x')}},                          // no glyph; a control's glyph
      {"\x80\xc0\xafz", {ch('z')}},                // stray and overlong bytes
      {"\xe2\x96", {}},                            // a character cut short
      {"\xe2\x96q", {ch('q')}},                    // broken off by the next key
      {"\xed\xa0\x80", {}},                        // a surrogate
      // Longer than any key: dropped whole, however the bytes arrive.
      {"\x1b[" + std::string(70, '/') + "Ax", {ch('x')}},
      {"\x1b[" + std::string(70, ';') + "5~x", {ch('x')}},
      {"\x1bO" + std::string(70, '1') + "Px", {ch('x')}},
      {"\x1bP1" + std::string(1020, 'x') + "\x1bx", {ext(45)}},  // ESC 1024th: Alt+X
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keysOf(c.bytes), c.keys) << testing::PrintToString(c.bytes);
    EXPECT_EQ(keysReadOneByOne(c.bytes), c.keys) << testing::PrintToString(c.bytes);
  }
}

// A terminal type's own sequences, as terminfo gives them, win over the
// built-in forms where they differ, prefixes included; the rest stays.
TEST(KeyDecoder, TheTerminalTypesSequencesWinOverTheBuiltInForms) {
  TerminalKeys terminal;
  terminal.sequences = {{"\x1b[4h", ext(82)},   // st's kich1: Insert
                        {"\x1b\t", ext(15)},    // the Linux console's kcbt: Shift+Tab
                        {"\x1b[3~", ext(71)},   // a made-up Delete as Home
                        {"\x1b[3~x", ext(79)},  // and a longer one beside it
                        {"\x1b[25~", ext(84)}};
  struct Case {
    std::string bytes;
    Status status;
    KeyValue key;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"\x1b[4h", Status::complete, ext(82), 4},
      {"\x1b[4", Status::needMore, {}, 0},
      {"\x1b\t", Status::complete, ext(15), 2},
      {"\x1b[3~", Status::needMore, {}, 0},  // the longer one may still come
      {"\x1b[3~x", Status::complete, ext(79), 5},
      {"\x1b[3~y", Status::complete, ext(71), 4},
      {"\x1b[25~", Status::complete, ext(84), 5},
      {"\x1b[4~", Status::complete, ext(79), 4},  // built-in: End
      {"\x1b[P", Status::invalid, {}, 3},
  };
  for (const Case& c : cases) {
    const DecodedKey d = decodeKey(c.bytes, true, 127, true, terminal);
    EXPECT_EQ(d.status, c.status) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.key, c.key) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.consumed, c.consumed) << testing::PrintToString(c.bytes);
  }
  EXPECT_EQ(decodeKey("\x1b[3~", false, 127, true, terminal).key, ext(71));

  TerminalKeys linuxConsole;
  linuxConsole.pauseAsCsiP = true;
  EXPECT_EQ(decodeKey("\x1b[P", true, 127, true, linuxConsole).key, ctrlBreak);
  KeyDecoder decoder(127, true, terminal);
  const Time t{};
  for (char b : std::string("\x1b[4h\x1b[4~")) decoder.feed(b, t);
  EXPECT_EQ(decoder.take(t), ext(82));
  EXPECT_EQ(decoder.take(t), ext(79));
}

TEST(KeyDecoder, LoneEscWaitsForTheRestOfASequence) {
  KeyDecoder decoder(127, true);
  const Time t{};
  EXPECT_EQ(decoder.deadline(), std::nullopt);
  decoder.feed('\x1b', t);
  EXPECT_EQ(decoder.take(t), std::nullopt);
  EXPECT_EQ(decoder.deadline(), t + escapeWait);
  EXPECT_EQ(decoder.take(t + escapeWait - 1ms), std::nullopt);
  EXPECT_EQ(decoder.take(t + escapeWait), ch(27));
  EXPECT_FALSE(decoder.hasPendingBytes());

  // The rest of a sequence in time: one key.
  decoder.feed('\x1b', t + 1s);
  decoder.feed('[', t + 1s + 20ms);
  EXPECT_EQ(decoder.take(t + 1s + 30ms), std::nullopt);
  EXPECT_EQ(decoder.deadline(), t + 1s + 20ms + escapeWait);
  decoder.feed('D', t + 1s + 40ms);
  EXPECT_EQ(decoder.take(t + 1s + 40ms), ext(75));

  // Esc and a letter typed apart, read only later: two keys, not Alt+letter.
  decoder.feed('\x1b', t + 2s);
  decoder.feed('x', t + 2s + 300ms);
  EXPECT_EQ(decoder.take(t + 3s), ch(27));
  EXPECT_EQ(decoder.take(t + 3s), ch('x'));

  decoder.feed('\x1b', t + 4s);
  decoder.clear();
  EXPECT_FALSE(decoder.hasPendingBytes());
  EXPECT_EQ(decoder.deadline(), std::nullopt);
}

TEST(KeyDecoder, RandomBytesAlwaysMakeProgress) {
  std::mt19937 random(7);
  const std::string alphabet = std::string("\x1b\x1b\x1b[[O;~^$@?:\\\a1234560abzAPZ\x7f\x08\r") +
                               "\xc3\xa9\xe2\x96\x88\x80\xff\xf0\x9f" + std::string(1, '\0');
  auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int round = 0; round < 5000; ++round) {
    std::string bytes;
    for (std::size_t n = pick(24); n > 0; --n) bytes += alphabet[pick(alphabet.size())];
    const bool utf8 = round % 2 == 0;
    const auto erase = static_cast<std::uint8_t>(round % 3 == 0 ? 8 : 127);
    for (const bool moreMayCome : {true, false}) {
      std::string_view rest = bytes;
      while (!rest.empty()) {
        const DecodedKey d = decodeKey(rest, moreMayCome, erase, utf8);
        if (d.status == Status::needMore) {
          ASSERT_TRUE(moreMayCome) << testing::PrintToString(bytes);
          break;
        }
        ASSERT_GE(d.consumed, 1u) << testing::PrintToString(bytes);
        ASSERT_LE(d.consumed, rest.size()) << testing::PrintToString(bytes);
        if (d.status == Status::complete) {
          ASSERT_FALSE(d.key.none()) << testing::PrintToString(bytes);
        }
        rest.remove_prefix(d.consumed);
      }
    }
    // Through the decoder, with bytes and reads at random times.
    KeyDecoder decoder(erase, utf8);
    Time now{};
    for (char b : bytes) {
      now += std::chrono::milliseconds(pick(80));
      decoder.feed(b, now);
      if (pick(3) == 0) decoder.take(now);
    }
    while (decoder.take(now + escapeWait)) {
    }
    ASSERT_FALSE(decoder.hasPendingBytes()) << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace boxdot
