#pragma once
// Text from one code page to another through the C library's iconv: the
// table's characters as the word processor's code page has them.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/recode_tables.h"

namespace plat {

// iconv's name for a code page as users write it: "437", "cp850",
// "1252", "windows-1252", "ISO-8859-1", "88591", "UTF-8", ... Empty when
// iconv knows no such code page.
std::string CodePageName(const std::string& name);

// True when the code page writes CR, LF and "?" as those very ASCII bytes,
// one byte each, as a line of DEFAULT.REC needs (not so UTF-16, UTF-32 or
// EBCDIC). False too for a name iconv does not know.
bool WritesAsciiLineBytes(const std::string& name);

// A conversion from one code page to another. A malformed sequence of the
// source (one "?" for each: its longest beginning that could still have
// been a character, as Unicode and Python's decoders count for UTF-8) and a
// character the target has no equivalent for each become "?", and are
// counted apart. iconv says what each code page holds; what it says is
// worked out once, when the recoder opens, into tables a value is looked up
// in. A Recoder closes its conversions when it goes; it cannot be copied.
struct Recoder {
  void* toUnicode = nullptr;    // iconv: source to UCS-4
  void* fromUnicode = nullptr;  // iconv: UCS-4 to target
  // How the source is read.
  enum class Source : uint8_t {
    kIconv,      // a character at a time through iconv: other multi-byte code pages
    kByteTable,  // one byte per character: each byte's result looked up in `bytes`
    kUtf8,       // the one UTF-8 decoder; ASCII looked up in `bytes`
  };
  Source source = Source::kIconv;
  // How a UTF-8 source's characters past ASCII are written.
  enum class Target : uint8_t {
    kIconv,       // through iconv, a character at a time: other multi-byte code pages
    kSingleByte,  // looked up in `codePoints`; iconv asked only for one not there
    kUtf8,        // copied as they are
  };
  Target target = Target::kIconv;
  ByteTable bytes;
  CodePointBytes codePoints;
  uint64_t replaced = 0;  // characters without an equivalent written as "?" so far
  uint64_t malformed = 0;  // malformed sequences of the source written as "?" so far

  Recoder() = default;
  ~Recoder();
  Recoder(Recoder&& other) noexcept;
  Recoder& operator=(Recoder&& other) noexcept;
  Recoder(const Recoder&) = delete;
  Recoder& operator=(const Recoder&) = delete;
};
// False when either name is not a code page iconv knows (CodePageName of each).
bool RecoderOpen(Recoder* r, const std::string& from, const std::string& to);
// Appends the converted `in` to `out`.
void Recode(Recoder* r, std::string_view in, std::string* out);
// For a writer that puts the converted text into its own buffer: the room
// the conversion of `n` bytes may take, or 0 when the source is read
// through iconv (Recode then). RecodeInto writes the converted `in` at
// `out`, which has RecodeRoom(in.size()) bytes of room, and returns how
// many it wrote; it counts as Recode does.
size_t RecodeRoom(const Recoder& r, size_t n);
size_t RecodeInto(Recoder* r, std::string_view in, char* out);
// Counts the bytes of `in`, read by table, that lost what `lost` says
// (ByteTable's bits).
void CountLosses(Recoder* r, std::string_view in, uint8_t lost);
// RecodeInto for a recoder that keeps ASCII and a text of up to 64 bytes
// whose bytes past ASCII `high` tells (bit i: byte i), readable 15 bytes
// past its end: a source read by table copies its runs of ASCII whole and
// looks up only the bytes between them.
inline size_t RecodeMarkedInto(Recoder* r, std::string_view in, uint64_t high, char* out) {
  if (r->source != Recoder::Source::kByteTable) return RecodeInto(r, in, out);
  uint8_t lost = ByteTable::kLostNothing;
  const char* const end = PutMarkedLookedUp(r->bytes, in.data(), in.size(), high, out, &lost);
  if (lost != ByteTable::kLostNothing) [[unlikely]]
    CountLosses(r, in, lost);
  return size_t(end - out);
}
// True when `r` writes every ASCII byte as itself, and a text may be
// recoded from any byte past ASCII on as well as from its start (a source
// read by table or as UTF-8): a text's ASCII beginning (AsciiPrefix) can
// then be copied as it is.
bool KeepsAscii(const Recoder& r);
// True when, besides, no byte past ASCII gives an ASCII character but "?"
// (a source read by table whose bytes past ASCII all become characters past
// it, or UTF-8 into UTF-8): the ASCII characters of a recoded text are then
// exactly its own, "?" aside.
bool GivesAsciiOnlyFromAscii(const Recoder& r);
void RecoderClose(Recoder* r);

}  // namespace plat
