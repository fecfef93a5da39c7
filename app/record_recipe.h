#pragma once
// A record of DEFAULT.REC put together by a recipe worked out once per run:
// its constant text (the words of the types whose values are not written,
// the "\" and CR LF that end the field lines, the empty line that ends the
// record) in pieces copied in whole steps, and between them the values that
// change from record to record. The plain conversion and the one with
// options share it, each with a value piece of its own (with `textAt` and
// `textLength`: the constant text after the value).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The constant text is copied in whole steps, so a step may run past the
// end of a piece: the text is padded by one step, and the room reserved for
// a record needs one step more than its bytes.
constexpr size_t kRecipeStep = 16;

template <class Piece>
struct RecordRecipe {
  std::string text;         // every piece of constant text in turn, padded by a step once finished
  uint32_t leadLength = 0;  // the constant text before the first value
  std::vector<Piece> values;

  // Constant text after the last value added (before the first: the lead).
  void AddText(std::string_view s) {
    text += s;
    (values.empty() ? leadLength : values.back().textLength) += static_cast<uint32_t>(s.size());
  }
  // A value; the constant text after it is what AddText adds next.
  Piece& AddValue(const Piece& p) {
    Piece& added = values.emplace_back(p);
    added.textAt = static_cast<uint32_t>(text.size());
    added.textLength = 0;
    return added;
  }
  // The end of field line i of n: "\" on every line but the last, CR LF.
  void EndLine(size_t i, size_t n) { AddText(i + 1 < n ? "\\\r\n" : "\r\n"); }
  // The end of field i of n as a CSV row has it: a comma, CR LF after the last.
  void EndCsvField(size_t i, size_t n) { AddText(i + 1 < n ? "," : "\r\n"); }
  // The empty line that ends the record, and the padding.
  void Finish() {
    AddText("\r\n");
    Pad();
  }
  // The padding alone: a CSV row ends with its last field.
  void Pad() { text.append(kRecipeStep, '\0'); }
};

// n bytes of constant text in whole steps: up to a step less one past them
// is read and written too, and a step for none. Most pieces are a step or
// less ("\\", CR LF), copied in one move without a count.
[[gnu::always_inline]] inline void CopyTextSteps(uint8_t* dst, const char* src, size_t n) {
  std::memcpy(dst, src, kRecipeStep);
  for (size_t k = kRecipeStep; k < n; k += kRecipeStep) std::memcpy(dst + k, src + k, kRecipeStep);
}
