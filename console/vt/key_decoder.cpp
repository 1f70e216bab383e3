// One file on purpose: the tables of what each terminal sends for a key and
// the parser that reads those bytes are one job, read side by side.

#include "console/vt/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "console/screen/scan_codes.hpp"
#include "console/vt/cp437.hpp"

namespace boxdot {
namespace {

using Status = DecodedKey::Status;

constexpr char esc = '\x1b';
constexpr char bel = '\a';
// A control sequence longer than this is not a key: dropped whole, final
// byte included. Nothing is held longer than a control string may be.
constexpr std::size_t longestSequence = 64;
constexpr std::size_t longestString = 1024;

DecodedKey complete(KeyValue key, std::size_t consumed) {
  return {Status::complete, key, consumed};
}
DecodedKey needMore() { return {Status::needMore, {}, 0}; }
DecodedKey invalid(std::size_t consumed) { return {Status::invalid, {}, consumed}; }

constexpr KeyValue character(std::uint8_t code) { return KeyValue::character(code); }
const KeyValue ctrlBreak = extendedKey(scan::ctrlBreak);

// Keys whose scan code depends on the modifiers held.
enum class Named {
  up, down, right, left, home, end, insert, del, pageUp, pageDown, centre,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};
// F1 to F10 (`index` 0 to 9): each modifier's codes run in order.
constexpr ScanCodes functionKey(int index) {
  const auto offset = static_cast<std::uint8_t>(index);
  return {static_cast<std::uint8_t>(scan::f1 + offset),
          static_cast<std::uint8_t>(scan::shiftF1 + offset),
          static_cast<std::uint8_t>(scan::ctrlF1 + offset),
          static_cast<std::uint8_t>(scan::altF1 + offset)};
}
// The PC extended scan codes, by Named. Shift leaves the cursor keys as they are.
constexpr std::array<ScanCodes, 23> scanCodes{{
    {scan::up, scan::up, scan::ctrlUp, scan::altUp},
    {scan::down, scan::down, scan::ctrlDown, scan::altDown},
    {scan::right, scan::right, scan::ctrlRight, scan::altRight},
    {scan::left, scan::left, scan::ctrlLeft, scan::altLeft},
    {scan::home, scan::home, scan::ctrlHome, scan::altHome},
    {scan::end, scan::end, scan::ctrlEnd, scan::altEnd},
    {scan::insert, scan::insert, scan::ctrlInsert, scan::altInsert},
    {scan::del, scan::del, scan::ctrlDel, scan::altDel},
    {scan::pageUp, scan::pageUp, scan::ctrlPageUp, scan::altPageUp},
    {scan::pageDown, scan::pageDown, scan::ctrlPageDown, scan::altPageDown},
    {scan::centre, scan::centre, scan::ctrlCentre, scan::centre},  // keypad 5 without Num Lock
    functionKey(0), functionKey(1), functionKey(2), functionKey(3), functionKey(4),
    functionKey(5), functionKey(6), functionKey(7), functionKey(8), functionKey(9),
    {scan::f11, scan::shiftF11, scan::ctrlF11, scan::altF11},
    {scan::f12, scan::shiftF12, scan::ctrlF12, scan::altF12},
}};

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// xterm's modifier parameter: 1 plus these bits.
constexpr long shiftBit = 1;
constexpr long altBit = 2;
constexpr long ctrlBit = 4;
constexpr long metaBit = 8;  // taken as Alt

Modifiers modifiersOf(long parameter) {
  const long bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & shiftBit) != 0, (bits & (altBit | metaBit)) != 0, (bits & ctrlBit) != 0};
}

KeyValue namedKey(Named key, Modifiers held) {
  const ScanCodes& codes = scanCodes[static_cast<std::size_t>(key)];
  if (held.alt) return extendedKey(codes.alt);
  if (held.ctrl) return extendedKey(codes.ctrl);
  if (held.shift) return extendedKey(codes.shift);
  return extendedKey(codes.plain);
}

// CSI and SS3 finals that name a key: CSI A-D, H, F; keypad 5 as CSI E
// (xterm) or CSI G (Linux console); F1-F4 as SS3 P-S, or CSI 1;m P-S when
// modified (xterm).
std::optional<Named> namedByFinal(char final) {
  switch (final) {
    case 'A': return Named::up;
    case 'B': return Named::down;
    case 'C': return Named::right;
    case 'D': return Named::left;
    case 'H': return Named::home;
    case 'F': return Named::end;
    case 'E': case 'G': return Named::centre;
    case 'P': return Named::f1;
    case 'Q': return Named::f2;
    case 'R': return Named::f3;
    case 'S': return Named::f4;
    default: return std::nullopt;
  }
}

struct TildeKey {
  Named key;
  bool shifted;  // the Linux console and rxvt send Shift+F3-F10 as F13-F20
};
// CSI n ~ (xterm, VT220, Linux console, tmux, screen) and rxvt's CSI n ^ $ @.
std::optional<TildeKey> namedByNumber(long n) {
  switch (n) {
    case 1: case 7: return TildeKey{Named::home, false};  // 7: rxvt
    case 2: return TildeKey{Named::insert, false};
    case 3: return TildeKey{Named::del, false};
    case 4: case 8: return TildeKey{Named::end, false};   // 8: rxvt
    case 5: return TildeKey{Named::pageUp, false};
    case 6: return TildeKey{Named::pageDown, false};
    case 11: return TildeKey{Named::f1, false};  // 11-15: rxvt, old xterm
    case 12: return TildeKey{Named::f2, false};
    case 13: return TildeKey{Named::f3, false};
    case 14: return TildeKey{Named::f4, false};
    case 15: return TildeKey{Named::f5, false};
    case 17: return TildeKey{Named::f6, false};
    case 18: return TildeKey{Named::f7, false};
    case 19: return TildeKey{Named::f8, false};
    case 20: return TildeKey{Named::f9, false};
    case 21: return TildeKey{Named::f10, false};
    case 23: return TildeKey{Named::f11, false};  // also rxvt's Shift+F1: F11 wins
    case 24: return TildeKey{Named::f12, false};
    case 25: return TildeKey{Named::f3, true};
    case 26: return TildeKey{Named::f4, true};
    case 28: return TildeKey{Named::f5, true};
    case 29: return TildeKey{Named::f6, true};
    case 31: return TildeKey{Named::f7, true};
    case 32: return TildeKey{Named::f8, true};
    case 33: return TildeKey{Named::f9, true};
    case 34: return TildeKey{Named::f10, true};
    default: return std::nullopt;
  }
}

// rxvt's finals a-d of modified arrows: SS3 with Ctrl, CSI with Shift.
Named rxvtArrow(char final) {
  constexpr std::array<Named, 4> arrows{Named::up, Named::down, Named::right, Named::left};
  return arrows[static_cast<std::size_t>(final - 'a')];
}

// kitty keyboard protocol: the Pause key.
constexpr long kittyPause = 57362;

// Backspace reported with its modifiers (kitty's keyboard protocol, xterm's
// modified keys), as DEL or BS: only here is Ctrl+Backspace told apart.
bool isBackspaceCode(long code) { return code == 127 || code == 8; }
KeyValue backspaceKey(Modifiers held) {
  if (held.alt) return extendedKey(scan::altBackspace);
  return character(held.ctrl ? 127 : 8);
}

// Alt+key as ESC and the key's byte: the PC scan code of Alt+that key.
std::optional<std::uint8_t> altScanCode(char byte) {
  constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr std::uint8_t rowStarts[] = {scan::altQ, scan::altA, scan::altZ};
  const char lower = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
  for (std::size_t r = 0; r < 3; ++r) {
    const auto at = rows[r].find(lower);
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(rowStarts[r] + at);
  }
  if (byte >= '1' && byte <= '9') return static_cast<std::uint8_t>(scan::alt1 + (byte - '1'));
  switch (byte) {
    case '0': return scan::alt0;
    case '-': return scan::altMinus;
    case '=': return scan::altEquals;
    case ']': return scan::altRightBracket;
    case ';': return scan::altSemicolon;
    case '\'': return scan::altQuote;
    case '`': return scan::altBackquote;
    case '\\': return scan::altBackslash;
    case ',': return scan::altComma;
    case '.': return scan::altFullStop;
    case '/': return scan::altSlash;
    case '\r': return scan::altEnter;
    case '\t': return scan::altTab;
    case '\b': case '\x7f': return scan::altBackspace;
    default: return std::nullopt;
  }
}

// The application keypad's SS3 finals (a mode some programs leave set).
std::optional<char> keypadCharacter(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
  switch (final) {
    case 'M': return '\r';
    case 'X': return '=';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default: return std::nullopt;
  }
}

bool isParameterByte(char b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(char b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(char b) { return b >= 0x40 && b <= 0x7E; }

// The numbers of a parameter string; an empty field is 0 (the default), and
// a kitty sub-parameter after ':' is ignored.
std::vector<long> numbersOf(std::string_view parameters) {
  std::vector<long> numbers;
  if (parameters.empty()) return numbers;
  long n = 0;
  bool inSubParameter = false;
  for (char b : parameters) {
    if (b == ';') {
      numbers.push_back(n);
      n = 0;
      inSubParameter = false;
    } else if (b == ':') {
      inSubParameter = true;
    } else if (!inSubParameter && b >= '0' && b <= '9') {
      n = std::min(n * 10 + (b - '0'), 1'000'000L);
    }
  }
  numbers.push_back(n);
  return numbers;
}

std::optional<KeyValue> csiKey(std::string_view parameters, std::string_view intermediates,
                               char final, bool pauseAsCsiP) {
  if (!parameters.empty() && !(parameters[0] >= '0' && parameters[0] <= ';')) {
    return std::nullopt;  // private (< = > ?): reports, not keys
  }
  const std::vector<long> p = numbersOf(parameters);
  const Modifiers modified = p.size() >= 2 ? modifiersOf(p[1]) : Modifiers{};
  if (final == '~' && intermediates.empty() && p.size() == 3 && p[0] == 27 &&
      isBackspaceCode(p[2])) {
    return backspaceKey(modified);  // xterm's modifyOtherKeys: CSI 27 ; m ; code ~
  }
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (!intermediates.empty() || p.empty()) return std::nullopt;
    const std::optional<TildeKey> key = namedByNumber(p[0]);
    if (!key) return std::nullopt;
    Modifiers held = modified;
    if (final != '~') held = {final != '^', false, final != '$'};  // rxvt: ^ Ctrl, $ Shift, @ both
    held.shift = held.shift || key->shifted;
    return namedKey(key->key, held);
  }
  if (!intermediates.empty()) return std::nullopt;
  if (final == 'u') {
    if (!p.empty() && p[0] == kittyPause) return ctrlBreak;
    if (!p.empty() && isBackspaceCode(p[0])) return backspaceKey(modified);
    return std::nullopt;
  }
  if (final == 'Z') return extendedKey(scan::shiftTab);  // CBT
  if (final == 'P' && p.empty()) {
    if (pauseAsCsiP) return ctrlBreak;  // Pause on the Linux console
    return std::nullopt;  // st's Delete outside keypad-transmit mode: never a break
  }
  if (final >= 'a' && final <= 'd') {
    return namedKey(rxvtArrow(final), {});  // rxvt's Shift+arrows
  }
  const std::optional<Named> key = namedByFinal(final);
  if (!key || p.size() > 2) return std::nullopt;
  if (final >= 'P' && final <= 'S' && (p.size() != 2 || p[0] != 1)) return std::nullopt;
  return namedKey(*key, modified);
}

// ESC [ ...: a control sequence (ECMA-48 5.4), or the Linux console's F1-F5.
DecodedKey decodeCsi(std::string_view s, bool moreMayCome, bool pauseAsCsiP) {
  if (s.size() < 3) return moreMayCome ? needMore() : invalid(s.size());
  if (s[2] == '[') {
    if (s.size() < 4) return moreMayCome ? needMore() : invalid(s.size());
    if (s[3] >= 'A' && s[3] <= 'E') {
      return complete(namedKey(static_cast<Named>(static_cast<int>(Named::f1) + (s[3] - 'A')), {}), 4);
    }
    return invalid(4);
  }
  std::size_t i = 2;
  while (i < s.size() && isParameterByte(s[i])) ++i;
  const std::size_t parametersEnd = i;
  const std::string_view parameters = s.substr(2, parametersEnd - 2);
  const bool rxvtShifted = parametersEnd > 2 && i < s.size() && s[i] == '$' &&
                           std::all_of(parameters.begin(), parameters.end(),
                                       [](char b) { return b >= '0' && b <= '9'; });
  if (!rxvtShifted) {
    while (i < s.size() && isIntermediateByte(s[i])) ++i;
  }
  // Dropped at the same byte however the sequence arrives.
  if (i >= longestString) return invalid(longestString);
  if (i == s.size()) return moreMayCome ? needMore() : invalid(s.size());
  if (!rxvtShifted && !isFinalByte(s[i])) return invalid(i);  // broken off: drop what came
  if (i > longestSequence) return invalid(i + 1);
  const std::string_view intermediates = s.substr(parametersEnd, i - parametersEnd);
  std::optional<KeyValue> key = csiKey(parameters, intermediates, s[i], pauseAsCsiP);
  if (!key) return invalid(i + 1);
  return complete(*key, i + 1);
}

// ESC O ...: SS3 and one final, with a modifier parameter in old xterms.
DecodedKey decodeSs3(std::string_view s, bool moreMayCome) {
  if (s.size() < 3) return moreMayCome ? needMore() : complete(extendedKey(scan::altO), 2);  // Alt+Shift+O
  std::size_t i = 2;
  while (i < s.size() && isParameterByte(s[i])) ++i;
  if (i >= longestString) return invalid(longestString);
  if (i == s.size()) return moreMayCome ? needMore() : invalid(s.size());
  if (!isFinalByte(s[i])) return i == 2 ? complete(extendedKey(scan::altO), 2) : invalid(i);
  if (i > longestSequence) return invalid(i + 1);
  const char final = s[i];
  const std::vector<long> p = numbersOf(s.substr(2, i - 2));
  const Modifiers held = p.empty() ? Modifiers{} : modifiersOf(p.back());
  if (final >= 'a' && final <= 'd') {
    return complete(namedKey(rxvtArrow(final), {false, false, true}), i + 1);  // Ctrl
  }
  if (const std::optional<Named> key = namedByFinal(final); key && final != 'G') {
    return complete(namedKey(*key, held), i + 1);
  }
  if (const std::optional<char> c = keypadCharacter(final)) {
    return complete(character(static_cast<std::uint8_t>(*c)), i + 1);
  }
  return invalid(i + 1);
}

// ESC P (DCS) or ESC ] (OSC) and a parameter: a terminal's reply to a query,
// dropped whole up to its terminator (ST, ESC \, or BEL).
DecodedKey dropControlString(std::string_view s, bool moreMayCome) {
  for (std::size_t i = 2; i < s.size(); ++i) {
    if (i >= longestString) return invalid(longestString);  // the same cut however it arrives
    if (s[i] == bel) return invalid(i + 1);
    if (s[i] == esc) {
      if (i + 1 == s.size()) break;
      return invalid(s[i + 1] == '\\' ? i + 2 : i);
    }
  }
  return moreMayCome ? needMore() : invalid(s.size());
}

// The longest of the terminal type's sequences that `s` starts with, or
// needMore while `s` may still grow into a longer one.
std::optional<DecodedKey> terminalKey(std::string_view s, bool moreMayCome,
                                      const TerminalKeys& terminal) {
  const TerminalKeys::Sequence* longest = nullptr;
  bool longerMayCome = false;
  for (const TerminalKeys::Sequence& sequence : terminal.sequences) {
    const std::string_view bytes = sequence.bytes;
    if (bytes.size() < 2) continue;  // a lone byte is a character of its own
    if (s.starts_with(bytes)) {
      if (longest == nullptr || bytes.size() > longest->bytes.size()) longest = &sequence;
    } else if (moreMayCome && bytes.starts_with(s)) {
      longerMayCome = true;
    }
  }
  if (longerMayCome) return needMore();
  if (longest != nullptr) return complete(longest->key, longest->bytes.size());
  return std::nullopt;
}

DecodedKey decodeEscape(std::string_view s, bool moreMayCome, const TerminalKeys& terminal) {
  if (std::optional<DecodedKey> key = terminalKey(s, moreMayCome, terminal)) return *key;
  if (s.size() == 1) return moreMayCome ? needMore() : complete(character(27), 1);
  const char second = s[1];
  if (second == '[') return decodeCsi(s, moreMayCome, terminal.pauseAsCsiP);
  if (second == 'O') return decodeSs3(s, moreMayCome);
  if (second == 'P' || second == ']') {
    if (s.size() == 2 && moreMayCome) return needMore();
    if (s.size() > 2 && isParameterByte(s[2])) return dropControlString(s, moreMayCome);
  }
  if (const std::optional<std::uint8_t> code = altScanCode(second)) {
    return complete(extendedKey(*code), 2);
  }
  // ESC ESC, or ESC and a byte that makes no Alt key: Esc, then a fresh start.
  return complete(character(27), 1);
}

// A UTF-8 character, as its code page 437 code.
DecodedKey decodeUtf8(std::string_view s, bool moreMayCome) {
  const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07u;
  } else {
    return invalid(1);  // a stray continuation byte, or never valid
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == s.size()) return moreMayCome ? needMore() : invalid(i);
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // No overlong forms, surrogates, or code points past U+10FFFF.
    if (i == 1 && lead == 0xE0) low = 0xA0;
    if (i == 1 && lead == 0xED) high = 0x9F;
    if (i == 1 && lead == 0xF0) low = 0x90;
    if (i == 1 && lead == 0xF4) high = 0x8F;
    if (byte(i) < low || byte(i) > high) return invalid(i);
    c = (c << 6) | (byte(i) & 0x3Fu);
  }
  const std::optional<std::uint8_t> code = utf8ToCp437(c);
  // A glyph of a control code (←, ♪) must not type that control.
  if (!code || *code < 0x80) return invalid(length);
  return complete(character(*code), length);
}

}  // namespace

DecodedKey decodeKey(std::string_view pending, bool moreMayCome, std::uint8_t eraseChar,
                     bool utf8, const TerminalKeys& terminal) {
  if (pending.empty()) return needMore();
  const auto first = static_cast<unsigned char>(pending[0]);
  if (first == 0x1B) return decodeEscape(pending, moreMayCome, terminal);
  if (first == 0) return complete(extendedKey(scan::ctrlAt), 1);  // Ctrl+@ / Ctrl+Space, as on a PC
  // BS is Backspace (Ctrl-H) whatever the erase character. DEL is Backspace
  // too, unless BS is the erase character: such a terminal sends DEL for
  // Ctrl+Backspace.
  if (first == 0x08) return complete(character(8), 1);
  if (first == 0x7F) return complete(character(eraseChar == 0x08 ? 127 : 8), 1);
  if (first >= 0x80 && utf8) return decodeUtf8(pending, moreMayCome);
  return complete(character(first), 1);
}

KeyDecoder::KeyDecoder(std::uint8_t eraseChar, bool utf8, TerminalKeys terminal)
    : eraseChar_(eraseChar), utf8_(utf8), terminal_(std::move(terminal)) {}

void KeyDecoder::feed(char byte, Clock::time_point now) {
  pending_ += byte;
  arrivals_.push_back(now);
}

std::optional<KeyValue> KeyDecoder::take(Clock::time_point now) {
  while (!pending_.empty()) {
    // The bytes of one key come together: a byte that came escapeWait or
    // more after the one before it starts a key of its own.
    std::size_t together = 1;
    while (together < pending_.size() &&
           arrivals_[together] - arrivals_[together - 1] < escapeWait) {
      ++together;
    }
    const bool moreMayCome = together == pending_.size() && now - arrivals_.back() < escapeWait;
    DecodedKey decoded = decodeKey(std::string_view(pending_).substr(0, together), moreMayCome,
                                   eraseChar_, utf8_, terminal_);
    if (decoded.status == Status::needMore) return std::nullopt;
    const std::size_t used = std::clamp<std::size_t>(decoded.consumed, 1, together);
    pending_.erase(0, used);
    arrivals_.erase(arrivals_.begin(), arrivals_.begin() + static_cast<std::ptrdiff_t>(used));
    if (decoded.status == Status::complete) return std::move(decoded.key);
  }
  return std::nullopt;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
  if (arrivals_.empty()) return std::nullopt;
  return arrivals_.back() + escapeWait;
}

void KeyDecoder::clear() {
  pending_.clear();
  arrivals_.clear();
}

}  // namespace boxdot
