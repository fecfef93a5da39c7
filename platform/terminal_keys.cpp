// Terminal key sequences (xterm, VT220, rxvt, the Linux console, tmux and
// screen) to PC keystrokes. Cursor and function keys come as CSI (ESC [) or
// SS3 (ESC O) sequences, with an xterm modifier parameter or an rxvt suffix;
// Alt+key comes as ESC before the key. Anything not recognised is dropped
// whole, so a stray sequence never turns into typed characters.
#include "platform/terminal_keys.h"

#include "platform/backend.h"
#include "platform/utf8.h"

#include <cstddef>

namespace plat {
namespace {

constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kCtrlEnter = 0x1C0A;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kTab = 0x0F09;
constexpr uint16_t kEsc = 0x011B;
constexpr size_t kMaxSequence = 64;  // longer "sequences" are junk

// Scan codes of an extended key alone and with Shift, Ctrl and Alt (0: the
// combination has no PC code and is dropped).
struct ExtKey {
  uint8_t plain, shift, ctrl, alt;
};
enum Named { kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel, kBackTab,
             kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12, kNone };
constexpr ExtKey kExt[] = {
    {0x47, 0x47, 0x77, 0x97}, {0x48, 0x48, 0x8D, 0x98}, {0x49, 0x49, 0x84, 0x99},
    {0x4B, 0x4B, 0x73, 0x9B}, {0x4D, 0x4D, 0x74, 0x9D}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x50, 0x50, 0x91, 0xA0}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3}, {0x0F, 0x0F, 0x00, 0x00},
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
enum Mod { kPlain, kShift, kCtrl, kAlt, kDropped };
Mod ModFromParam(int m) {
  if (m <= 1) return kPlain;
  int bits = m - 1;
  bool shift = bits & 1, alt = bits & 2, ctrl = bits & 4, meta = bits & 8;
  if (meta || (ctrl && alt)) return kDropped;
  if (ctrl) return kCtrl;
  if (alt) return kAlt;
  return shift ? kShift : kPlain;
}

void EmitExt(Named key, Mod mod, std::vector<uint16_t>& out) {
  if (key == kNone || mod == kDropped) return;
  const ExtKey& k = kExt[key];
  uint8_t scan = mod == kShift ? k.shift : mod == kCtrl ? k.ctrl : mod == kAlt ? k.alt : k.plain;
  if (scan != 0) out.push_back(uint16_t(scan << 8));
}

// Alt+letter scan codes, A to Z; also the scan codes of the control letters.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The key of a "number ~" sequence (VT220 and rxvt).
Named TildeKey(int n) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: return kF1; case 12: return kF2; case 13: return kF3; case 14: return kF4;
    case 15: return kF5; case 17: return kF6; case 18: return kF7; case 19: return kF8;
    case 20: return kF9; case 21: return kF10; case 23: return kF11; case 24: return kF12;
    default: return kNone;
  }
}

// The key of a letter final byte (CSI or SS3 form).
Named LetterKey(char c) {
  switch (c) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'Z': return kBackTab;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNone;
  }
}

struct Params {
  int v[4] = {0, 0, 0, 0};
  int count = 0;
  bool privateMarker = false;  // '<', '=', '>', '?': mouse, replies: never keys
};

Params ParseParams(std::string_view p) {
  Params r;
  if (p.empty()) return r;
  r.count = 1;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      if (r.count <= 4 && r.v[r.count - 1] < 10000) r.v[r.count - 1] = r.v[r.count - 1] * 10 + (c - '0');
    } else if (c == ';' || c == ':') {
      ++r.count;
    } else {
      r.privateMarker = true;
    }
  }
  return r;
}

// The modifier of a letter-final sequence: "1;5D", or the older "5D".
Mod LetterMod(const Params& p) {
  if (p.count >= 2) return ModFromParam(p.v[1]);
  if (p.count == 1) return ModFromParam(p.v[0]);
  return kPlain;
}

void DecodeCsi(std::string_view params, char final, std::vector<uint16_t>& out) {
  Params p = ParseParams(params);
  if (p.privateMarker) return;
  switch (final) {
    case '~': EmitExt(TildeKey(p.v[0]), p.count >= 2 ? ModFromParam(p.v[1]) : kPlain, out); return;
    case '^': EmitExt(TildeKey(p.v[0]), kCtrl, out); return;   // rxvt Ctrl
    case '@': EmitExt(TildeKey(p.v[0]), kCtrl, out); return;   // rxvt Ctrl+Shift
    case '$': EmitExt(TildeKey(p.v[0]), kShift, out); return;  // rxvt Shift
    case 'a': EmitExt(kUp, kShift, out); return;               // rxvt Shift+arrows
    case 'b': EmitExt(kDown, kShift, out); return;
    case 'c': EmitExt(kRight, kShift, out); return;
    case 'd': EmitExt(kLeft, kShift, out); return;
    default: EmitExt(LetterKey(final), LetterMod(p), out); return;
  }
}

void DecodeSs3(std::string_view params, char final, std::vector<uint16_t>& out) {
  Params p = ParseParams(params);
  if (p.privateMarker) return;
  // Keypad in application mode.
  if (final == 'M') { out.push_back(kEnter); return; }
  if (final == 'X') { out.push_back('='); return; }
  if (final >= 'j' && final <= 'y') { out.push_back(uint8_t("*+,-./0123456789"[final - 'j'])); return; }
  switch (final) {  // rxvt Ctrl+arrows
    case 'a': EmitExt(kUp, kCtrl, out); return;
    case 'b': EmitExt(kDown, kCtrl, out); return;
    case 'c': EmitExt(kRight, kCtrl, out); return;
    case 'd': EmitExt(kLeft, kCtrl, out); return;
    default: EmitExt(LetterKey(final), LetterMod(p), out); return;
  }
}

// How far the CSI or SS3 sequence starting at s[0] == ESC, s[1] == '[' or
// 'O' goes: complete (its length), still incomplete, cut short by a byte that
// cannot belong to it (dropped up to that byte, which is kept), or too long
// (dropped, and the rest of it skipped as it arrives).
enum class Seq { kComplete, kIncomplete, kBroken, kOverlong };
Seq SequenceLength(std::string_view s, size_t* length) {
  *length = 0;
  if (s[1] == '[' && s.size() > 2 && s[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (s.size() < 4) return Seq::kIncomplete;
    *length = 4;
    return Seq::kComplete;
  }
  for (size_t i = 2; i < s.size(); ++i) {
    *length = i;
    if (i >= kMaxSequence) return Seq::kOverlong;
    unsigned char c = uint8_t(s[i]);
    if (c >= 0x30 && c <= 0x3F) continue;  // parameters
    if ((c == '$' && i > 2) || (c >= 0x40 && c <= 0x7E)) {  // final byte ($: rxvt Shift)
      *length = i + 1;
      return Seq::kComplete;
    }
    if (c >= 0x20 && c <= 0x2F) continue;  // intermediates
    return Seq::kBroken;
  }
  return Seq::kIncomplete;
}

void EmitCodePoint(uint32_t cp, std::vector<uint16_t>& out) {
  int b = UnicodeToCp437(cp);
  // Glyphs of the control codes (a typed "☺" would act as Ctrl+A) are dropped.
  if (b < 0x20 || b == 0x7F || b > 0xFF) return;
  out.push_back(uint16_t(b));
}

// Decodes the character (not ESC, not ASCII) at the front of s. Returns the
// bytes used, 0 when incomplete; with `emit` false the character is dropped.
size_t DecodeHigh(std::string_view s, bool utf8, bool final, bool emit, std::vector<uint16_t>& out) {
  unsigned char c = uint8_t(s[0]);
  if (!utf8) {
    if (emit) EmitCodePoint(c, out);
    return 1;
  }
  const Utf8Char u = DecodeUtf8(s);
  if (u.result == Utf8Result::kIncomplete && !final) return 0;  // the rest may still come
  if (u.result == Utf8Result::kChar && emit) EmitCodePoint(u.codePoint, out);
  return u.length;  // a broken or cut-off sequence is dropped
}

// Decodes what follows an ESC at s[0]. Returns the bytes used, 0 when more
// bytes are needed to decide.
size_t DecodeEscape(std::string_view s, bool utf8, bool final, bool* skipping,
                    std::vector<uint16_t>& out) {
  if (s.size() < 2) {
    if (!final) return 0;
    out.push_back(kEsc);
    return 1;
  }
  unsigned char c = uint8_t(s[1]);
  if (c == '[' || c == 'O') {
    if (s.size() < 3 && final && c == 'O') {  // ESC O alone: Alt+O
      out.push_back(uint16_t(kLetterScan['O' - 'A'] << 8));
      return 2;
    }
    size_t n = 0;
    switch (SequenceLength(s, &n)) {
      case Seq::kIncomplete: return final ? s.size() : 0;
      case Seq::kBroken: return n;
      case Seq::kOverlong: *skipping = true; return n;
      case Seq::kComplete: break;
    }
    if (s[1] == '[' && n == 4 && s[2] == '[') {
      if (s[3] >= 'A' && s[3] <= 'E') EmitExt(Named(kF1 + (s[3] - 'A')), kPlain, out);
      return 4;
    }
    std::string_view params = s.substr(2, n - 3);
    char fin = s[n - 1];
    if (c == '[') DecodeCsi(params, fin, out);
    else DecodeSs3(params, fin, out);
    return n;
  }
  if (c == 0x1B) {
    // ESC ESC [ ... is Alt with a cursor key (rxvt): dropped whole. Otherwise
    // the first ESC is the Esc key on its own.
    if (s.size() < 3) {
      if (!final) return 0;
      out.push_back(kEsc);
      return 1;
    }
    if (s[2] == '[' || s[2] == 'O') {
      std::vector<uint16_t> ignored;
      size_t n = DecodeEscape(s.substr(1), utf8, final, skipping, ignored);
      return n == 0 ? 0 : n + 1;
    }
    out.push_back(kEsc);
    return 1;
  }
  if (c >= 'a' && c <= 'z') { out.push_back(uint16_t(kLetterScan[c - 'a'] << 8)); return 2; }
  if (c >= 'A' && c <= 'Z') { out.push_back(uint16_t(kLetterScan[c - 'A'] << 8)); return 2; }
  if (c >= '1' && c <= '9') { out.push_back(uint16_t((0x78 + (c - '1')) << 8)); return 2; }
  if (c == '0') { out.push_back(0x8100); return 2; }
  if (c == '-') { out.push_back(0x8200); return 2; }
  if (c == '=') { out.push_back(0x8300); return 2; }
  if (c == 0x7F || c == 0x08) { out.push_back(0x0E00); return 2; }  // Alt+Backspace
  if (c == '\r') { out.push_back(0x1C00); return 2; }               // Alt+Enter
  if (c >= 0x20 && c < 0x7F) return 2;                               // other Alt+key
  if (c >= 0x80) {                                                   // Alt+character
    size_t n = DecodeHigh(s.substr(1), utf8, final, false, out);
    return n == 0 ? 0 : n + 1;
  }
  out.push_back(kEsc);  // Esc, then a control key typed right after it
  return 1;
}

// Decodes one key from the front of s. Returns the bytes used (at least 1),
// or 0 when the bytes so far are the start of a longer sequence.
size_t DecodeOne(std::string_view s, bool utf8, bool final, bool* skipping,
                 std::vector<uint16_t>& out) {
  unsigned char c = uint8_t(s[0]);
  if (*skipping) {  // the rest of an over-long sequence, up to its final byte
    if (c >= 0x20 && c <= 0x3F) return 1;
    *skipping = false;
    return (c >= 0x40 && c <= 0x7E) ? 1 : DecodeOne(s, utf8, final, skipping, out);
  }
  if (c == 0x1B) return DecodeEscape(s, utf8, final, skipping, out);
  if (c >= 0x80) return DecodeHigh(s, utf8, final, true, out);
  switch (c) {
    case 0x00: return 1;  // Ctrl+Space: no PC code
    case 0x03: out.push_back(kCtrlBreak); return 1;
    case 0x08: case 0x7F: out.push_back(kBackspace); return 1;
    case 0x09: out.push_back(kTab); return 1;
    case 0x0A: out.push_back(kCtrlEnter); return 1;
    case 0x0D: out.push_back(kEnter); return 1;
    default: out.push_back(c); return 1;  // printable, Ctrl+letters, 1Ch-1Fh
  }
}

void Decode(KeyReader& reader, bool final, std::vector<uint16_t>& out) {
  size_t pos = 0;
  std::string_view s = reader.pending;
  while (pos < s.size()) {
    size_t n = DecodeOne(s.substr(pos), reader.utf8, final, &reader.skipping, out);
    if (n == 0) break;
    pos += n;
  }
  reader.pending.erase(0, pos);
}

}  // namespace

void FeedKeys(KeyReader& reader, std::string_view bytes, std::vector<uint16_t>& out) {
  reader.pending.append(bytes);
  Decode(reader, false, out);
}

void FlushKeys(KeyReader& reader, std::vector<uint16_t>& out) {
  Decode(reader, true, out);
  reader.pending.clear();
  reader.skipping = false;
}

}  // namespace plat
