// Version bytes and code pages named in and beside a table.
#include "table/table_names.h"

#include <cstdio>

#include "platform/files.h"

namespace {

// The tables hold their texts, not pointers to them, so they need no
// relocation and stay in read-only memory.
struct VersionRow {
  uint8_t version;
  char family[64];
  VersionReading reading;
};

constexpr VersionReading kAlways = VersionReading::kRead;
constexpr VersionReading kLater = VersionReading::kLaterFamilies;
constexpr VersionReading kNever = VersionReading::kNotRead;

constexpr VersionRow kVersions[] = {
    {0x02, "version 2 (dBASE II)", kAlways},
    {0x03, "version 3 (dBASE III and later), no memo file", kAlways},
    {0x83, "version 3 (dBASE III and later) with a memo file", kAlways},
    {0x04, "dBASE 7", kNever},
    {0x8B, "dBASE IV with a memo file", kLater},
    {0x8E, "dBASE IV with an SQL table", kLater},
    {0x8C, "dBASE 7 with a memo file", kNever},
    {0x43, "dBASE IV SQL table", kLater},
    {0x63, "dBASE IV SQL system file", kLater},
    {0xCB, "dBASE IV SQL table with a memo file", kLater},
    {0x30, "Visual FoxPro", kLater},
    {0x31, "Visual FoxPro with autoincrement", kLater},
    {0x32, "Visual FoxPro with varchar fields", kLater},
    {0xF5, "FoxPro 2 with a memo file", kLater},
    {0xFB, "FoxBASE", kNever},
};

// Language-driver bytes and the code pages they stand for.
struct DriverRow {
  uint8_t driver;
  char codePage[6];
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

// A .cpg file holds one short line: a code page name.
constexpr size_t kCpgBytesMax = 64;
constexpr uint8_t kDbase2Version = 0x02;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// What a .cpg file says: its line without the blanks and the line end
// around it, or *notAName when the file is not such a line (bytes that are
// no printable ASCII, more than one line, more than a short line, a folder,
// FIFO or device). Empty when there is none or it is blank.
std::string CpgName(const std::string& path, bool* notAName) {
  const plat::NameState state = plat::LookAtName(path);
  if (state.kind == plat::NameKind::Missing) return "";
  // Only a regular file is read: a FIFO or device could wait for ever or
  // never end.
  *notAName = true;
  if (state.kind != plat::NameKind::File) return "";
  plat::File f;
  if (plat::FileOpen(&f, path, plat::OpenMode::Read) != 0) {
    *notAName = false;
    return "";
  }
  char buf[kCpgBytesMax + 1];
  size_t got = 0;
  const int rc = plat::FileRead(&f, buf, sizeof buf, &got);
  plat::FileClose(&f);
  if (rc != 0 || got > kCpgBytesMax) return "";
  std::string line(buf, got);
  while (!line.empty() && (IsBlank(line.back()) || IsLineEnd(line.back()))) line.pop_back();
  const size_t start = line.find_first_not_of(" \t");
  line = start == std::string::npos ? "" : line.substr(start);
  for (char c : line)
    if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7E) return "";
  *notAName = false;
  return line;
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
    if (r.version == version) return {r.family, r.reading};
  return {nullptr, VersionReading::kNotRead};
}

std::string CodePageOfLanguageDriver(uint8_t driver) {
  for (const DriverRow& r : kDrivers)
    if (r.driver == driver) return r.codePage;
  return "";
}

TableCodePage CodePageOfTable(const Text& tablePath, const uint8_t header[32]) {
  const std::string cpg = SiblingPath(tablePath.str(), ".cpg");
  bool notAName = false;
  std::string named = CpgName(cpg, &notAName);  // the file services find it in any case
  if (!named.empty() || notAName) {
    std::string shown = plat::ResolveCase(cpg);
    size_t slash = shown.rfind('/');
    TableCodePage page{named, slash == std::string::npos ? shown : shown.substr(slash + 1)};
    page.notAName = notAName;
    return page;
  }
  if (header[0] == kDbase2Version) {
    TableCodePage none;
    none.noDriverByte = true;
    return none;
  }
  const uint8_t driver = header[kLanguageDriverAt];
  std::string page = CodePageOfLanguageDriver(driver);
  if (page.empty()) return {};
  return {page, "language driver " + Hex(driver) + "h"};
}
