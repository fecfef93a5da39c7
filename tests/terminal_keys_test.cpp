// Terminal byte sequences to PC keystrokes, as a table of inputs.
#include "platform/terminal_keys.h"

#include "platform/backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Keys = std::vector<uint16_t>;

constexpr uint16_t X(unsigned scan) { return uint16_t(scan << 8); }  // extended key
constexpr uint16_t kBreak = plat::kCtrlBreak;

struct Case {
  const char* name;
  std::vector<std::string> reads;  // what each read() returned
  bool escWaitPassed;              // the ESC wait ran out after the last read
  Keys expected;
};

const Case kCases[] = {
    // Characters and control keys.
    {"printable", {"aZ 9~"}, false, {'a', 'Z', ' ', '9', '~'}},
    {"enter_lf_bs_tab", {"\r\n\x7f\x08\t"}, false, {0x1C0D, 0x1C0A, 0x0E08, 0x0E08, 0x0F09}},
    {"control_letters", {"\x01\x13\x11\x1a"}, false, {1, 19, 17, 26}},
    {"ctrl_c_is_break", {"a\x03" "b"}, false, {'a', kBreak, 'b'}},
    {"ctrl_space_dropped", {std::string("\0x", 2)}, false, {'x'}},
    // Esc alone only once the wait has passed.
    {"esc_waits", {"\x1b"}, false, {}},
    {"esc_alone", {"\x1b"}, true, {0x011B}},
    {"esc_twice", {"\x1b\x1b"}, true, {0x011B, 0x011B}},
    {"esc_then_control_key", {"\x1b\x01"}, false, {0x011B, 1}},
    {"alt_enter", {"\x1b\r"}, false, {X(0x1C)}},
    // Cursor keys, CSI and SS3 forms.
    {"arrows_csi", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, false, {X(0x48), X(0x50), X(0x4D), X(0x4B)}},
    {"arrows_ss3", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, false, {X(0x48), X(0x50), X(0x4D), X(0x4B)}},
    {"home_variants", {"\x1b[1~\x1b[7~\x1b[H\x1bOH"}, false, {X(0x47), X(0x47), X(0x47), X(0x47)}},
    {"end_variants", {"\x1b[4~\x1b[8~\x1b[F\x1bOF"}, false, {X(0x4F), X(0x4F), X(0x4F), X(0x4F)}},
    {"ins_del_pgup_pgdn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, false, {X(0x52), X(0x53), X(0x49), X(0x51)}},
    {"shift_tab", {"\x1b[Z"}, false, {X(0x0F)}},
    {"ctrl_keys_xterm", {"\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F"}, false, {X(0x73), X(0x74), X(0x77), X(0x75)}},
    {"ctrl_keys_rxvt", {"\x1bOd\x1bOc\x1b[7^\x1b[8^"}, false, {X(0x73), X(0x74), X(0x77), X(0x75)}},
    {"ctrl_keys_old_xterm", {"\x1b[5D\x1bO5C"}, false, {X(0x73), X(0x74)}},
    {"shift_arrow_is_arrow", {"\x1b[1;2A\x1b[d"}, false, {X(0x48), X(0x4B)}},
    // Function keys.
    {"f1_f4_ss3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, false, {X(0x3B), X(0x3C), X(0x3D), X(0x3E)}},
    {"f1_f10_tilde",
     {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
     false,
     {X(0x3B), X(0x3C), X(0x3D), X(0x3E), X(0x3F), X(0x40), X(0x41), X(0x42), X(0x43), X(0x44)}},
    {"f1_f5_linux_console", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, false,
     {X(0x3B), X(0x3C), X(0x3D), X(0x3E), X(0x3F)}},
    {"shift_f1_xterm", {"\x1b[1;2P"}, false, {X(0x54)}},
    // Alt+letters.
    {"alt_letters", {"\x1bq\x1b" "A\x1bm\x1bz"}, false, {X(0x10), X(0x1E), X(0x32), X(0x2C)}},
    {"alt_o_after_wait", {"\x1bO"}, true, {X(0x18)}},
    // Sequences split across reads.
    {"split_csi", {"\x1b[", "A"}, false, {X(0x48)}},
    {"split_after_esc", {"\x1b", "[1;5D"}, false, {X(0x73)}},
    {"split_tilde", {"\x1b[2", "1~x"}, false, {X(0x44), 'x'}},
    {"split_utf8", {"\xc3", "\xa9"}, false, {0x82}},
    // Characters outside ASCII.
    {"utf8_e_acute", {"\xc3\xa9"}, false, {0x82}},
    {"utf8_box_and_pound", {"\xe2\x95\x94\xc2\xa3"}, false, {0xC9, 0x9C}},
    {"utf8_outside_cp437_dropped", {"a\xe2\x82\xacz"}, false, {'a', 'z'}},  // the euro sign
    {"utf8_control_glyph_dropped", {"\xe2\x98\xba!"}, false, {'!'}},          // the smiley is 01h
    {"utf8_broken_dropped", {"\xa9x\xc3y"}, false, {'x', 'y'}},
    {"utf8_overlong_surrogate_beyond_dropped", {"\xe0\x80\x80" "a\xed\xa0\x80" "b\xf4\x90\x80\x80" "c"}, false,
     {'a', 'b', 'c'}},
    {"utf8_partial_at_wait", {"\xe2\x95"}, true, {}},
    // Unknown or broken sequences are dropped whole.
    {"unknown_csi", {"\x1b[99~a\x1b[1;9Xb"}, false, {'a', 'b'}},
    {"mouse_report", {"\x1b[<0;10;5Mx"}, false, {'x'}},
    {"alt_arrow_rxvt", {"\x1b\x1b[Ax"}, false, {'x'}},
    {"csi_cut_by_control", {"\x1b[1\r"}, false, {0x1C0D}},
    {"csi_incomplete_at_wait", {"\x1b[1;5"}, true, {}},
    {"keypad_application", {"\x1bOM\x1bOq\x1bOk"}, false, {0x1C0D, '1', '+'}},
};

TEST(TerminalKeys, SequencesToKeystrokes) {
  for (const Case& c : kCases) {
    plat::KeyReader reader;
    Keys got;
    for (const std::string& r : c.reads) plat::FeedKeys(reader, r, got);
    if (c.escWaitPassed) plat::FlushKeys(reader, got);
    EXPECT_EQ(got, c.expected) << c.name;
    if (c.escWaitPassed) {
      EXPECT_FALSE(plat::KeysPending(reader)) << c.name;
    }
  }
}

TEST(TerminalKeys, PrefixStaysPendingUntilComplete) {
  plat::KeyReader reader;
  Keys got;
  for (const char* part : {"\x1b", "[", "1", ";", "5"}) {
    plat::FeedKeys(reader, part, got);
    EXPECT_TRUE(got.empty()) << part;
    EXPECT_TRUE(plat::KeysPending(reader)) << part;
  }
  plat::FeedKeys(reader, "C", got);
  EXPECT_EQ(got, Keys{X(0x74)});
  EXPECT_FALSE(plat::KeysPending(reader));
}

TEST(TerminalKeys, OverlongSequenceIsDroppedNotKeptForever) {
  plat::KeyReader reader;
  Keys got;
  plat::FeedKeys(reader, "\x1b[" + std::string(100, '1'), got);
  plat::FeedKeys(reader, std::string(100, '1') + "~q", got);
  EXPECT_EQ(got, Keys{'q'});
  EXPECT_FALSE(plat::KeysPending(reader));
}

TEST(TerminalKeys, Latin1BytesOutsideUtf8Locale) {
  plat::KeyReader reader;
  reader.utf8 = false;
  Keys got;
  plat::FeedKeys(reader, "\xe9\xa3x", got);  // é and £ in ISO 8859-1
  EXPECT_EQ(got, (Keys{0x82, 0x9C, 'x'}));
}

}  // namespace
