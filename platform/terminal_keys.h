#pragma once
// Terminal input bytes to PC keystrokes ((scan << 8) | character, as the BIOS
// keyboard gives them). Pure: the terminal backend feeds it what read()
// returned, tests feed it byte strings.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Bytes of a key sequence that has not arrived completely yet (a lone ESC,
// a CSI prefix, the first bytes of a UTF-8 character).
struct KeyReader {
  std::string pending;
  bool utf8 = true;  // false: bytes 80h-FFh are ISO 8859-1 characters
  bool skipping = false;  // inside an over-long sequence, dropped to its end
};

// Appends `bytes` and decodes every complete key into `out`; Ctrl+C comes out
// as kCtrlBreak. An incomplete sequence at the end stays pending.
void FeedKeys(KeyReader& reader, std::string_view bytes, std::vector<uint16_t>& out);

// Called when nothing followed the pending bytes within the ESC wait: a lone
// ESC is the Esc key (so is each of several ESCs); any other incomplete
// sequence is dropped.
void FlushKeys(KeyReader& reader, std::vector<uint16_t>& out);

inline bool KeysPending(const KeyReader& reader) { return !reader.pending.empty(); }

}  // namespace plat
