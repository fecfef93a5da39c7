// Version bytes and code pages named in and beside a table.
#include "table/table_names.h"

#include <cstdio>

#include "platform/files.h"

namespace {

struct VersionRow {
  uint8_t version;
  VersionName name;
};

constexpr VersionRow kVersions[] = {
    {0x02, {"version 2 (dBASE II)", true}},
    {0x03, {"version 3 (dBASE III and later), no memo file", true}},
    {0x83, {"version 3 (dBASE III and later) with a memo file; memo fields are read as block numbers", true}},
    {0x04, {"dBASE 7", false}},
    {0x8B, {"dBASE IV with a memo file", false}},
    {0x8C, {"dBASE 7 with a memo file", false}},
    {0x43, {"dBASE IV SQL table", false}},
    {0x63, {"dBASE IV SQL system file", false}},
    {0xCB, {"dBASE IV SQL table with a memo file", false}},
    {0x30, {"Visual FoxPro", false}},
    {0x31, {"Visual FoxPro with autoincrement", false}},
    {0x32, {"Visual FoxPro with varchar fields", false}},
    {0xF5, {"FoxPro 2 with a memo file", false}},
    {0xFB, {"FoxBASE", false}},
};

// Language-driver bytes and the code pages they stand for.
struct DriverRow {
  uint8_t driver;
  const char* codePage;
};

constexpr DriverRow kDrivers[] = {
    {0x01, "437"},   {0x02, "850"},   {0x03, "1252"},  {0x04, "10000"}, {0x08, "865"},  {0x09, "437"},
    {0x0A, "850"},   {0x0B, "437"},   {0x0D, "437"},   {0x0E, "850"},   {0x0F, "437"},  {0x10, "850"},
    {0x11, "437"},   {0x12, "850"},   {0x13, "932"},   {0x14, "850"},   {0x15, "437"},  {0x16, "850"},
    {0x17, "865"},   {0x18, "437"},   {0x19, "437"},   {0x1A, "850"},   {0x1B, "437"},  {0x1C, "863"},
    {0x1D, "850"},   {0x1F, "852"},   {0x22, "852"},   {0x23, "852"},   {0x24, "860"},  {0x25, "850"},
    {0x26, "866"},   {0x37, "850"},   {0x40, "852"},   {0x4D, "936"},   {0x4E, "949"},  {0x4F, "950"},
    {0x50, "874"},   {0x57, "1252"},  {0x58, "1252"},  {0x59, "1252"},  {0x64, "852"},  {0x65, "866"},
    {0x66, "865"},   {0x67, "861"},   {0x6A, "737"},   {0x6B, "857"},   {0x78, "950"},  {0x79, "949"},
    {0x7A, "936"},   {0x7B, "932"},   {0x7C, "874"},   {0x7D, "1255"},  {0x7E, "1256"}, {0x86, "737"},
    {0x87, "852"},   {0x88, "857"},   {0x96, "10007"}, {0x97, "10029"}, {0x98, "10006"}, {0xC8, "1250"},
    {0xC9, "1251"},  {0xCA, "1254"},  {0xCB, "1253"},  {0xCC, "1257"},
};

// The first line of a small text file, or empty.
std::string FirstLine(const std::string& path) {
  plat::File f;
  if (plat::FileOpen(&f, path, plat::OpenMode::Read) != 0) return "";
  char buf[128];
  size_t got = 0;
  plat::FileRead(&f, buf, sizeof buf, &got);
  plat::FileClose(&f);
  std::string line(buf, got);
  size_t end = line.find_first_of("\r\n");
  if (end != std::string::npos) line.resize(end);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  size_t start = line.find_first_not_of(" \t");
  return start == std::string::npos ? "" : line.substr(start);
}

std::string Hex(uint8_t b) {
  char s[4];
  std::snprintf(s, sizeof s, "%02X", unsigned(b));
  return s;
}

}  // namespace

std::string SiblingPath(const std::string& table, std::string_view ext) {
  size_t slash = table.rfind('/');
  size_t dot = table.rfind('.');
  std::string base = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? table
                                                                                                : table.substr(0, dot);
  return base.append(ext);
}

VersionName NameOfVersion(uint8_t version) {
  for (const VersionRow& r : kVersions)
    if (r.version == version) return r.name;
  return {nullptr, false};
}

std::string CodePageOfLanguageDriver(uint8_t driver) {
  for (const DriverRow& r : kDrivers)
    if (r.driver == driver) return r.codePage;
  return "";
}

TableCodePage CodePageOfTable(const Text& tablePath, uint8_t languageDriver) {
  const std::string cpg = SiblingPath(tablePath.str(), ".cpg");
  std::string named = FirstLine(cpg);  // the file services find it in any case
  if (!named.empty()) {
    std::string shown = plat::ResolveCase(cpg);
    size_t slash = shown.rfind('/');
    return {named, slash == std::string::npos ? shown : shown.substr(slash + 1)};
  }
  std::string page = CodePageOfLanguageDriver(languageDriver);
  if (page.empty()) return {};
  return {page, "language driver " + Hex(languageDriver) + "h"};
}
