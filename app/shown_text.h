#pragma once
// Text from a file (a field name, a stored value, a file name) as a message
// shows it: every control byte escaped, so none reaches a terminal raw.
#include <string>
#include <string_view>

// Bytes below 20h and 7Fh as "\xHH"; every other byte as it is.
std::string ShownText(std::string_view text);
