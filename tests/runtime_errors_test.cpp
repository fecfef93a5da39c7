#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "runtime/error_text.h"
#include "runtime/errors.h"
#include "tests/exit_code_of.h"

namespace {

const std::string kDashes(80, '-');
const std::string kYellow = [] {
  std::string s;
  for (int i = 0; i < 80; ++i) s += "0E";
  return s;
}();
const std::string kGrey = [] {
  std::string s;
  for (int i = 0; i < 80; ++i) s += "07";
  return s;
}();

void ExpectRows(const std::vector<std::string>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(plat::ScreenRow(static_cast<int>(i) + 1), rows[i]) << "row " << i + 1;
}

// Raises the error and returns the code carried by the end of the process.
int RaiseAndCatch(uint16_t code, const Text& context) {
  const int exit = testexit::ExitCodeOf([&] { RaiseError(code, context); });
  if (exit == testexit::kNoExit) ADD_FAILURE() << "RaiseError returned for code " << code;
  return exit;
}

class RuntimeHalt : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessReset();
    InitErrors();
  }
};

TEST_F(RuntimeHalt, PlainContextBoxRowsOneToSix) {
  plat::GotoXY(30, 12);  // the bell and line end go wherever the cursor is
  int bells = plat::BellCount();
  RaiseAndCatch(210, Text("C:\\DATA\\X.DBF"));
  ExpectRows({"", "Program halted.", "Error # 210 (Not a dBASE data file)", "C:\\DATA\\X.DBF",
              kDashes, "", ""});
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(plat::AttrRow(row), kYellow) << "row " << row;
  EXPECT_EQ(plat::AttrRow(7), kGrey);
  EXPECT_EQ(plat::CursorCol(), 1);
  EXPECT_EQ(plat::CursorRow(), 7);
  plat::ConsoleWindow w = plat::GetWindow();
  EXPECT_EQ(w.left, 1);
  EXPECT_EQ(w.top, 1);
  EXPECT_EQ(w.right, 80);
  EXPECT_EQ(w.bottom, 25);
  EXPECT_EQ(plat::BellCount(), bells + 1);
  EXPECT_EQ(ErrorCode, 210);
  EXPECT_TRUE(ErrorContext.empty());
}

TEST_F(RuntimeHalt, ExitCodeIsTheErrorCodesLowByte) {
  plat::HeadlessRun run = plat::RunHeadless({}, [] {
    InitErrors();
    RaiseError(210, Text("[USE]"));
    return 0;
  });
  EXPECT_EQ(run.exitCode, 210);
  run = plat::RunHeadless({}, [] {
    InitErrors();
    RaiseError(1101, Text("[USE]"));
    return 0;
  });
  EXPECT_EQ(run.exitCode, 77);
}

TEST_F(RuntimeHalt, LineFeedMovesDownWithoutReturnAndAddsARow) {
  RaiseAndCatch(2, Text("first\nsecond\r\nthird"));
  ExpectRows({"", "Program halted.", "Error #   2 (File not found)", "first",
              "     second", "third", kDashes, "", ""});
  EXPECT_EQ(plat::AttrRow(8), kYellow);
  EXPECT_EQ(plat::AttrRow(9), kGrey);
  EXPECT_EQ(plat::CursorRow(), 9);
}

TEST_F(RuntimeHalt, OneLineFeedEndsBoxOnRowSeven) {
  RaiseAndCatch(212, Text("is past\nEOF."));
  ExpectRows({"", "Program halted.", "Error # 212 (Request beyond range)", "is past",
              "       EOF.", kDashes, ""});
  EXPECT_EQ(plat::AttrRow(7), kYellow);
  EXPECT_EQ(plat::AttrRow(8), kGrey);
  EXPECT_EQ(plat::CursorRow(), 8);
}

TEST_F(RuntimeHalt, FourDigitAndUndefinedCodes) {
  RaiseAndCatch(1101, Text("[VFM]"));
  EXPECT_EQ(plat::ScreenRow(3), "Error # 1101 (Virtual File Manager Unit not Linked in)");
  plat::HeadlessReset();
  InitErrors();
  RaiseAndCatch(7, Text("x"));
  EXPECT_EQ(plat::ScreenRow(3), "Error #   7 (Undefined error)");
}

TEST_F(RuntimeHalt, LongContextLinesGrowTheBox) {
  const std::string x80(80, 'x');
  struct Case {
    std::string context;
    std::vector<std::string> rows;  // from row 4; the box ends on the row after the dashes
  };
  const Case cases[] = {
      {std::string(100, 'x'), {x80, std::string(20, 'x'), kDashes, ""}},
      {x80, {x80, kDashes, ""}},  // exactly one row: no empty row before the dashes
      {std::string(170, 'a') + "\nb",
       {std::string(80, 'a'), std::string(80, 'a'), std::string(10, 'a'), std::string(10, ' ') + "b", kDashes, ""}},
      {x80 + "\r\n" + "y", {x80, "", "y", kDashes, ""}},  // the wrap, then the line feed's own row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    plat::HeadlessReset();
    InitErrors();
    RaiseAndCatch(210, Text(c.context));
    std::vector<std::string> rows = {"", "Program halted.", "Error # 210 (Not a dBASE data file)"};
    rows.insert(rows.end(), c.rows.begin(), c.rows.end());
    rows.push_back("");
    ExpectRows(rows);
    int bottom = int(rows.size()) - 1;
    EXPECT_EQ(plat::AttrRow(bottom), kYellow);
    EXPECT_EQ(plat::AttrRow(bottom + 1), kGrey);
    EXPECT_EQ(plat::CursorRow(), bottom + 1);
  }
}

TEST_F(RuntimeHalt, ManyLineFeedsStayOnTheScreen) {
  RaiseAndCatch(210, Text(std::string(30, '\n')));
  EXPECT_EQ(plat::AttrRow(25), kYellow);
  EXPECT_EQ(plat::CursorRow(), 25);
  EXPECT_EQ(plat::ScreenRow(24), kDashes);
}

TEST_F(RuntimeHalt, CodeZeroShowsNothingAndReturns) {
  plat::GotoXY(5, 5);
  int bells = plat::BellCount();
  RaiseErrorIfAny(0, Text("ignored"));
  EXPECT_EQ(ErrorContext, "ignored");
  ShowErrorAndHalt();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(plat::ScreenRow(row), "");
    EXPECT_EQ(plat::AttrRow(row), kGrey);
  }
  EXPECT_EQ(plat::CursorCol(), 5);
  EXPECT_EQ(plat::CursorRow(), 5);
  EXPECT_EQ(plat::BellCount(), bells);
}

// Any other code halts whichever way it is handed over.
TEST_F(RuntimeHalt, EveryWayInHaltsForACodeOtherThanZero) {
  EXPECT_EQ(testexit::ExitCodeOf([] { RaiseErrorIfAny(212, Text("[SKIP]")); }), 212);
  EXPECT_EQ(plat::ScreenRow(4), "[SKIP]");
  plat::HeadlessReset();
  InitErrors();
  ErrorCode = 213;
  ErrorContext = Text("File:  X.DBF");
  EXPECT_EQ(testexit::ExitCodeOf([] { ShowErrorAndHalt(); }), 213);
  EXPECT_EQ(plat::ScreenRow(3), "Error # 213 (End of file found unexpectedly)");
  EXPECT_EQ(plat::ScreenRow(4), "File:  X.DBF");
  EXPECT_TRUE(ErrorContext.empty());
}

TEST(RuntimeErrorText, MessagesByCode) {
  struct Case {
    uint16_t code;
    const char* text;
  };
  const Case cases[] = {
      {1, "Invalid DOS function code"},
      {2, "File not found"},
      {7, "Undefined error"},
      {14, "Unknown unit"},
      {18, "No more files"},
      {20, "Unknown unit"},
      {37, "Undefined error"},
      {101, "Disk write error (probable cause: not enough space on disk)."},
      {162, "File already open or hardware failure"},
      {210, "Not a dBASE data file"},
      {217, "Insufficient memory"},
      {227, "Insufficient disk space "},
      {228, "Undefined error"},
      {254, "Zeziv internal error"},
      {1019, "Invalid memo operation: database not open or no memo field in database"},
      {1202, "Semaphore file error"},
      {1203, "Network Error"},
      {1250, "Network Error"},
      {1299, "Network Error"},
      {1300, "Undefined error"},
      {0, "Undefined error"},
      {65535, "Undefined error"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorText(c.code), c.text) << "code " << c.code;
}

}  // namespace
