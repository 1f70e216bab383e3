#include "console/vt/terminal_replies.hpp"

namespace boxdot {

namespace {

constexpr char escape = '\x1b';
// Longer than any answer to our two queries: a run this long is typing.
constexpr std::size_t longestAnswer = 48;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string TerminalReplyScanner::feed(char byte) {
  if (held_.size() >= longestAnswer) return reject(byte);
  switch (stage_) {
    case Stage::idle:
      if (byte != escape) return std::string(1, byte);
      held_ = byte;
      stage_ = Stage::escape;
      return {};
    case Stage::escape:
      if (byte == 'P') stage_ = Stage::dcsStatus;
      else if (byte == '[') stage_ = Stage::csi;
      else return reject(byte);
      break;
    case Stage::dcsStatus:
      // DECRPSS status: 1 valid, 0 invalid; older xterms had the two
      // swapped, so either is taken and the body decides.
      if (byte != '0' && byte != '1') return reject(byte);
      stage_ = Stage::dcsDollar;
      break;
    case Stage::dcsDollar:
      if (byte != '$') return reject(byte);
      stage_ = Stage::dcsR;
      break;
    case Stage::dcsR:
      if (byte != 'r') return reject(byte);
      body_.clear();
      stage_ = Stage::dcsBody;
      break;
    case Stage::dcsBody:
      if (byte == escape) {
        stage_ = Stage::dcsEnd;
      } else if (byte >= 0x20 && byte <= 0x7e) {
        body_ += byte;
      } else {
        return reject(byte);
      }
      break;
    case Stage::dcsEnd:
      // ST is ESC \ (ECMA-48 8.3.143).
      if (byte != '\\') return reject(byte);
      finishStatusReport();
      held_.clear();
      stage_ = Stage::idle;
      return {};
    case Stage::csi:
      if (byte != '?') return reject(byte);
      stage_ = Stage::daParameters;
      break;
    case Stage::daParameters:
      if (byte == 'c') {
        sentinelSeen_ = true;
        held_.clear();
        stage_ = Stage::idle;
        return {};
      }
      if (!isDigit(byte) && byte != ';') return reject(byte);
      break;
  }
  held_ += byte;
  return {};
}

std::string TerminalReplyScanner::flush() {
  std::string out;
  out.swap(held_);
  stage_ = Stage::idle;
  return out;
}

// Not an answer: what was held, and this byte, were typed. A new ESC may
// begin an answer of its own.
std::string TerminalReplyScanner::reject(char byte) {
  std::string out = flush();
  if (byte == escape) {
    held_ = byte;
    stage_ = Stage::escape;
  } else {
    out += byte;
  }
  return out;
}

// The body of a DECSCUSR report is "Pn SP q"; Pn omitted means 0.
void TerminalReplyScanner::finishStatusReport() {
  if (body_.size() < 2 || body_.substr(body_.size() - 2) != " q") return;
  const std::string digits = body_.substr(0, body_.size() - 2);
  int code = 0;
  for (char c : digits) {
    if (!isDigit(c) || code > 6) return;
    code = code * 10 + (c - '0');
  }
  if (code <= 6) cursorShape_ = code;
}

}  // namespace boxdot
