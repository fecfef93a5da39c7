// A table written by an independent dBASE writer (Debian's python3-dbf),
// converted by the whole program and compared byte for byte.
#include <string>

#include "tests/app_run.h"
#include "tests/python_dbf.h"

namespace {

using namespace apptest;

const char kScript[] =
    "import dbf, datetime\n"
    "t = dbf.Table('people.dbf', 'name C(10); city C(12); age N(3,0); born D; ok L',\n"
    "              dbf_type='db3', codepage='cp437')\n"
    "t.open(mode=dbf.READ_WRITE)\n"
    "t.append(('Ann', 'Leeds', 42, datetime.date(1980, 5, 17), True))\n"
    "t.append(('Bj\\u00f6rn', '', 7, None, False))\n"
    "t.append(('Cy', 'a\\\\b{c}<d>', 0, datetime.date(2000, 1, 1), None))\n"
    "with t[1] as r:\n"
    "    dbf.delete(r)\n"
    "t.close()\n";

// The deleted record is written like the others, the o-umlaut as its code
// page 437 byte 94h, the blank city as an empty value.
const char kExpected[] =
    "@TEMPLATE{\r\n<NAME>\\\r\n<CITY>\\\r\n<AGE>\\\r\n<BORN>\\\r\n<OK>}\r\n\r\n@DATA\r\n\r\n"
    "Ann\\\r\nLeeds\\\r\nNUMERIC\\\r\nDATE\\\r\nLOGICAL\r\n\r\n"
    "Bj\x94rn\\\r\n\\\r\nNUMERIC\\\r\nDATE\\\r\nLOGICAL\r\n\r\n"
    "Cy\\\r\na\\b{c}<d>\\\r\nNUMERIC\\\r\nDATE\\\r\nLOGICAL\r\n\r\n";

class AppPythonDbf : public AppRun {};

TEST_F(AppPythonDbf, TableWrittenByPythonDbfConverts) {
  WriteFile("make_table.py", kScript);
  ASSERT_TRUE(pydbf::RunScript(dir, "make_table.py")) << pydbf::kMissing;
  ASSERT_TRUE(Exists("people.dbf"));
  auto run = Run({"people"}, Cat({Times(5, kSpace), {kEnter, Key('n')}}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(plat::KeysLeft(), 0u);
  EXPECT_EQ(ReadFile("DEFAULT.REC"), std::string(kExpected, sizeof kExpected - 1));
}

}  // namespace
