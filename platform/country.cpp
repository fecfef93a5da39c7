// The DOS country call, answered from the territory of the user's locale.
#include "platform/process.h"

#include <string>

namespace plat {
namespace {

struct Territory {
  const char* code;
  int country;
};

// Two-letter territories and their DOS country codes.
constexpr Territory kTerritories[] = {
    {"US", 1},   {"CA", 1},   {"NL", 31},  {"BE", 32},  {"FR", 33},  {"ES", 34},
    {"IT", 39},  {"CH", 41},  {"AT", 43},  {"GB", 44},  {"DK", 45},  {"SE", 46},
    {"NO", 47},  {"DE", 49},  {"AU", 61},  {"PT", 351}, {"IE", 353}, {"FI", 358},
};

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty.
std::string UserLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string v = GetEnv(name);
    if (!v.empty()) return v;
  }
  return {};
}

}  // namespace

// "language_TERRITORY.codeset@modifier": the territory picks the code; a
// territory not in the table answers 1, as DOS does when none is set up.
bool DosCountryCode(int* code) {
  std::string loc = UserLocale();
  std::string name = loc.substr(0, loc.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return false;
  int country = 1;
  size_t us = name.find('_');
  if (us != std::string::npos) {
    std::string t = name.substr(us + 1);
    for (char& c : t)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Territory& e : kTerritories)
      if (t == e.code) country = e.country;
  }
  if (code) *code = country;
  return true;
}

}  // namespace plat
