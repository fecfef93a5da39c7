#pragma once
// The value of --codepage=FROM[:TO]: the code page the table's text is in,
// a name or "auto" (the table's .cpg file or language-driver byte), and the
// one DEFAULT.REC gets, 437, the word processor's, unless TO is given.
#include <string>

constexpr char kOutputCodePage[] = "437";
constexpr char kAutoCodePage[] = "auto";

struct CodePageOption {
  std::string from;  // a code page name, or kAutoCodePage
  std::string to = kOutputCodePage;
  // For "auto" when the table names no code page iconv knows: the one its
  // text is read as then; empty: its bytes are written as stored.
  std::string fallback;
};
// The option's value split at ":"; FROM and TO as given.
CodePageOption ParseCodePageOption(const std::string& value);
// Empty when every name of the value is a code page iconv knows (or
// "auto" for FROM) and TO writes line ends and "?" as single ASCII bytes;
// otherwise the usage error naming the one that is not.
std::string CodePageOptionProblem(const std::string& value);
