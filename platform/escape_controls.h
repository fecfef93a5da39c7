#pragma once
// Text from a file (a field name, a .cpg file's line, a file name, a path)
// on its way to standard output or standard error: a terminal would obey a
// control byte in it (ESC starts a sequence that may retitle the window or
// worse), so each one is shown escaped instead. Every report, note and error
// message written there routes such text through EscapeControls; merge data
// itself never does.
#include <string>
#include <string_view>

namespace plat {

// `text` with each C0 control byte but tab (00h..08h, 0Ah..1Fh) and DEL
// (7Fh) written as \xHH, upper-case hex ("\x1B" for ESC). Every other byte
// stays, so a text without control bytes comes back unchanged, and so does
// a text escaped before.
std::string EscapeControls(std::string_view text);

}  // namespace plat
