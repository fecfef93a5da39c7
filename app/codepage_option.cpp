// The value of --codepage: split at ":" and checked against the code pages
// iconv knows.
#include "app/codepage_option.h"

#include "platform/codepage.h"

CodePageOption ParseCodePageOption(const std::string& value) {
  CodePageOption o;
  size_t colon = value.find(':');
  o.from = value.substr(0, colon);
  if (colon != std::string::npos) o.to = value.substr(colon + 1);
  return o;
}

std::string CodePageOptionProblem(const std::string& value) {
  CodePageOption o = ParseCodePageOption(value);
  const bool colon = value.find(':') != std::string::npos;
  // An empty name is named as such, never as "unknown code page " and a blank.
  if (o.from.empty()) return "--codepage=" + value + " names no code page" + (colon ? " before \":\"" : "");
  if (o.to.empty()) return "--codepage=" + value + " names no code page after \":\"";
  if (o.from != kAutoCodePage && plat::CodePageName(o.from).empty()) return "unknown code page " + o.from;
  if (plat::CodePageName(o.to).empty()) return "unknown code page " + o.to;
  if (!plat::WritesAsciiLineBytes(o.to))
    return "code page " + o.to + " cannot be written: its line ends or ? are not single ASCII bytes";
  return "";
}
