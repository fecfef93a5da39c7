// The record writer on its own: wide records whose lines run to many
// kilobytes, fields chosen more than once, trailing blanks cut; with
// options, records too wide for the output's buffer, memo texts short and
// long, recoded and not; the same as CSV rows, quoted where they must be;
// every shape of number, date and logical written as the value reader
// reads it.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/codepage_option.h"
#include "app/merge_options.h"
#include "app/merge_writer.h"
#include "app/value_text.h"
#include "runtime/country.h"
#include "table/fields.h"
#include "table/navigation.h"
#include "table/use.h"
#include "table/workarea.h"
#include "tests/app_run.h"

namespace {

using namespace apptest;

class AppMergeWriter : public AppRun {
 protected:
  // The current table's records, with `options`, written to OUT.REC.
  void WriteOut(const std::vector<int32_t>& fields, const MergeOptions& options) {
    plat::TextFile out;
    plat::TextAssign(&out, "OUT.REC");
    ASSERT_EQ(plat::TextRewrite(&out), 0);
    EXPECT_EQ(WriteMergeRecords(Area(), &out, fields, options), 0);
    EXPECT_EQ(plat::TextClose(&out), 0);
  }
};

// A value as RFC 4180 quotes it: where it holds a comma, a quote or a line
// break, its quotes doubled.
std::string CsvField(std::string_view v) {
  if (v.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(v);
  std::string q = "\"";
  for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

TEST_F(AppMergeWriter, WideRecordsEveryFieldTwiceTrailingBlanksCut) {
  // 60 fields of 250 characters: one record's lines come to about 30 KB.
  dbf::Table t;
  for (int k = 1; k <= 60; ++k) t.fields.push_back({"C" + std::to_string(k), 'C', 250, 0});
  for (int r = 0; r < 3; ++r) {
    dbf::Record rec;
    for (int k = 1; k <= 60; ++k) {
      const int n = (k * 37 + r * 11) % 251;  // 0 to 250 characters, some blanks inside
      std::string v(static_cast<size_t>(n), static_cast<char>('A' + (k + r) % 26));
      if (n > 4) v[static_cast<size_t>(n / 2)] = ' ';
      rec.values.push_back(v);
    }
    t.records.push_back(rec);
  }
  Table("WIDE.DBF", t);
  USE(areas, "WIDE.DBF");
  std::vector<int32_t> fields;
  for (int k = 60; k >= 1; --k) fields.push_back(k);
  for (int k = 1; k <= 60; ++k) fields.push_back(k);

  plat::TextFile out;
  plat::TextAssign(&out, "OUT.REC");
  ASSERT_EQ(plat::TextRewrite(&out), 0);
  EXPECT_EQ(WriteMergeRecords(Area(), &out, fields), 0);
  EXPECT_EQ(plat::TextClose(&out), 0);
  EXPECT_TRUE(dEOF(Area()));

  std::string expected;
  for (const dbf::Record& rec : t.records) {
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string v = rec.values[static_cast<size_t>(fields[i] - 1)];
      while (!v.empty() && v.back() == ' ') v.pop_back();
      expected += v + (i + 1 < fields.size() ? "\\" : "") + "\r\n";
    }
    expected += "\r\n";
  }
  EXPECT_EQ(ReadFile("OUT.REC"), expected);
}

// Every width the copies step through (short, around 16, 32 and 64, the
// widest, and last a narrow one too near the record's end for whole steps
// past it), words before, between and after the character fields, values
// empty, blank, full and with blanks inside, and enough records that the
// text file's buffer fills part-way through a record many times over.
TEST_F(AppMergeWriter, WidthsWordsAndBufferEndsGiveTheSameLines) {
  const int widths[] = {1, 7, 8, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 254, 255, 20};
  dbf::Table t;
  t.fields = {{"AMOUNT", 'N', 10, 2}, {"BORN", 'D', 8, 0}};
  for (int w : widths) t.fields.push_back({"C" + std::to_string(w), 'C', w, 0});
  t.fields.push_back({"OK", 'L', 1, 0});
  t.fields.push_back({"NOTES", 'M', 10, 0});
  const int records = 3000;
  for (int r = 0; r < records; ++r) {
    dbf::Record rec;
    rec.values = {"12.50", "19910304"};
    for (int w : widths) {
      const int n = (r * 13 + w * 7) % (w + 1);
      std::string v(static_cast<size_t>(n), static_cast<char>('a' + (r + w) % 26));
      if (n > 2 && r % 3 == 0) v[static_cast<size_t>(n / 2)] = ' ';
      if (r % 5 == 0) v = std::string(static_cast<size_t>(w), ' ');
      rec.values.push_back(v);
    }
    rec.values.push_back("T");
    t.records.push_back(rec);
  }
  Table("MIXED.DBF", t);
  USE(areas, "MIXED.DBF");
  const int32_t count = static_cast<int32_t>(t.fields.size());
  // The words first and last, a character field twice, the memo between.
  std::vector<int32_t> fields = {1, 2};
  for (int32_t k = 3; k <= count - 2; ++k) fields.push_back(k);
  fields.insert(fields.end(), {count, 4, count - 1});

  plat::TextFile out;
  plat::TextAssign(&out, "OUT.REC");
  ASSERT_EQ(plat::TextRewrite(&out), 0);
  EXPECT_EQ(WriteMergeRecords(Area(), &out, fields), 0);
  EXPECT_EQ(plat::TextClose(&out), 0);

  const std::vector<std::string> words = {"NUMERIC", "DATE"};
  std::string expected;
  for (const dbf::Record& rec : t.records) {
    for (size_t i = 0; i < fields.size(); ++i) {
      const int32_t k = fields[i];
      std::string v = k <= 2 ? words[static_cast<size_t>(k - 1)] : k == count - 1 ? "LOGICAL" : k == count ? "MEMO"
                                                                    : rec.values[static_cast<size_t>(k - 1)];
      while (!v.empty() && v.back() == ' ') v.pop_back();
      expected += v + (i + 1 < fields.size() ? "\\" : "") + "\r\n";
    }
    expected += "\r\n";
  }
  ASSERT_GT(expected.size(), 10 * plat::files_detail::kTextBlock);
  // Told by the first difference: a megabyte's diff would take minutes.
  const std::string got = ReadFile("OUT.REC");
  const size_t at = static_cast<size_t>(std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first -
                                        got.begin());
  EXPECT_TRUE(got == expected) << "first difference at byte " << at << " of " << got.size() << ": \""
                               << got.substr(at, 40) << "\" instead of \"" << expected.substr(at, 40) << "\"";
}

// With --values and 1252 recoded to UTF-8: 120 fields of 250 characters,
// each chosen twice, holding e acute (E9h, two bytes in UTF-8), so a record
// may take 180 KB, more than the output's buffer has room for at once; a date and a number,
// one of them no value; memo texts of 20 bytes and of 100,000 (longer than
// what goes in a line, and than a piece of recoding), one that cannot be read.
// As DEFAULT.REC and as CSV, where a record holds a quote in one value and
// the long memo text commas.
TEST_F(AppMergeWriter, WithOptionsWideRecordsAndMemoTextsShortAndLong) {
  constexpr int kWide = 120;
  dbf::Table t;
  t.version = 0x83;
  for (int k = 1; k <= kWide; ++k) t.fields.push_back({"C" + std::to_string(k), 'C', 250, 0});
  t.fields.push_back({"BORN", 'D', 8, 0});
  t.fields.push_back({"AMOUNT", 'N', 10, 2});
  t.fields.push_back({"NOTES", 'M', 10, 0});
  const std::string longMemo = [] {
    std::string m;
    while (m.size() < 100000) m += "Caf\xE9 au lait, ";
    return m;
  }();
  const std::vector<std::pair<uint64_t, std::string>> blocks = {{1, "Prefers letters.\x1A\x1A"},
                                                               {2, longMemo + "\x1A\x1A"}};
  const char* memoOf[] = {"1", "2", "99999", ""};  // 99999: beyond the memo file's end
  for (int r = 0; r < 4; ++r) {
    dbf::Record rec;
    for (int k = 1; k <= kWide; ++k) {
      std::string v(static_cast<size_t>((k * 37 + r * 11) % 251), static_cast<char>('a' + (k + r) % 26));
      for (size_t i = 3; i < v.size(); i += 7) v[i] = '\xE9';
      if (r == 1 && k == 60) v[1] = '"';
      rec.values.push_back(v);
    }
    rec.values.push_back(r == 2 ? "19910230" : "19910304");  // 30 February is no date
    rec.values.push_back(r == 1 ? "*" : "-12.50");
    rec.values.push_back(memoOf[r]);
    t.records.push_back(rec);
  }
  Table("WIDE.DBF", t);
  {
    const std::string memo = dbf::MemoFileBytes(dbf::Dbase3MemoHeader(), 512, blocks);
    dbf::WriteBytes(Path("WIDE.DBT"), std::vector<uint8_t>(memo.begin(), memo.end()));
  }
  areas.opening.laterFamilies = true;  // as --values opens a table: its memo file too
  USE(areas, "WIDE.DBF");
  TableRecoding recoding;
  SetUpRecoding(ParseCodePageOption("1252:UTF-8"), Area().path, Area().header.copy, &recoding);
  ASSERT_TRUE(recoding.active);
  MergeOptions options;
  options.values = true;
  options.recoding = &recoding;
  std::vector<int32_t> fields;
  for (int k = 1; k <= kWide; ++k) fields.push_back(k);
  for (int k = 1; k <= kWide + 3; ++k) fields.push_back(k);

  const auto utf8 = [](std::string v) {
    std::string o;
    for (char c : v) o += c == '\xE9' ? std::string("\xC3\xA9") : std::string(1, c);
    return o;
  };
  const std::string memoText[] = {"Prefers letters.", utf8(longMemo.substr(0, longMemo.find_last_not_of(' ') + 1)),
                                  "", ""};
  for (const bool csv : {false, true}) {
    SCOPED_TRACE(csv ? "CSV" : "DEFAULT.REC");
    USE(areas, "WIDE.DBF");
    MergeTally tally;
    options.tally = &tally;
    options.csv = csv;
    WriteOut(fields, options);

    const char* const between = csv ? "," : "\\\r\n";
    const auto field = [&](const std::string& v) { return (csv ? CsvField(v) : v) + between; };
    std::string expected;
    for (int r = 0; r < 4; ++r) {
      const dbf::Record& rec = t.records[static_cast<size_t>(r)];
      for (int twice = 0; twice < 2; ++twice)
        for (int k = 0; k < kWide; ++k) expected += field(utf8(rec.values[static_cast<size_t>(k)]));
      expected += field(r == 2 ? "19910230" : "03/04/1991");
      expected += field(r == 1 ? "" : "-12.50");
      expected += (csv ? CsvField(memoText[r]) : memoText[r]) + (csv ? "\r\n" : "\r\n\r\n");
    }
    EXPECT_EQ(ReadFile("OUT.REC"), expected);
    EXPECT_EQ(tally.unread.count, 1u);
    EXPECT_EQ(tally.memoLost[size_t(MemoFault::kBeyondEnd)].count, 1u);
  }
  EXPECT_EQ(recoding.recoder.replaced + recoding.recoder.malformed, 0u);
}

// The writer puts the shapes most numbers, dates and logicals have in a few
// steps of its own and leaves every other stored text to the value reader
// the table check uses: both must give the same text. Each kind of value
// in and out of its shape, with a number also at the record's end (too
// near it for the writer's one-step copy); as DEFAULT.REC and as CSV, where
// a number stored as "1,5" must be quoted though no character value of its
// record holds a comma, and a comma in a field not chosen quotes nothing.
TEST_F(AppMergeWriter, EveryShapeOfNumberDateAndLogicalIsWrittenAsTheReaderReadsIt) {
  const std::vector<std::string> numbers = {"12.50", "-3.5", "", "*", "***", "1,5", "1e5", "+7", "1.2.3",
                                            "12 34", ".5", "-", "123456789012"};
  const std::vector<std::string> dates = {"19910304", "", "00000000", "19910230", "1991 3 4",
                                          "abcdefgh", "20000229", "19000229", "0000000"};
  const std::vector<std::string> logicals = {"T", "f", "Y", "n", "?", "", "x"};
  dbf::Table t;
  t.fields = {{"AMOUNT", 'N', 12, 2}, {"BORN", 'D', 8, 0},   {"OK", 'L', 1, 0},
              {"NAME", 'C', 20, 0},   {"ZIP", 'C', 10, 0},   {"LAST", 'N', 12, 2}};
  const size_t records = numbers.size() * 3;
  for (size_t r = 0; r < records; ++r) {
    dbf::Record rec;
    rec.values = {numbers[r % numbers.size()], dates[r % dates.size()], logicals[r % logicals.size()],
                  r % 4 == 1 ? "Smith, Anna" : "Anna Smith", r % 3 == 0 ? "1,2" : "12",
                  numbers[(r + 5) % numbers.size()]};
    t.records.push_back(rec);
  }
  Table("SHAPES.DBF", t);
  const std::vector<int32_t> fields = {1, 2, 3, 4, 6};
  for (const bool csv : {false, true}) {
    SCOPED_TRACE(csv ? "CSV" : "DEFAULT.REC");
    USE(areas, "SHAPES.DBF");
    MergeOptions options;
    options.values = true;
    options.csv = csv;
    WriteOut(fields, options);

    USE(areas, "SHAPES.DBF");
    std::string expected;
    std::vector<uint8_t> room(64);
    for (; !dEOF(Area()); SKIP(Area(), 1)) {
      for (size_t i = 0; i < fields.size(); ++i) {
        const size_t field = size_t(fields[i] - 1);
        const ValuePlan plan = csv ? CsvValuePlan(Area(), field) : PlanValue(Area(), field, true);
        std::string_view text;
        ValueText(plan, StoredRecord(Area()), DateFormat, room.data(), &text);
        expected += csv ? CsvField(text) : std::string(text);
        expected += i + 1 < fields.size() ? (csv ? "," : "\\\r\n") : "\r\n";
      }
      if (!csv) expected += "\r\n";
    }
    EXPECT_EQ(ReadFile("OUT.REC"), expected);
  }
}

// A character value copied in steps and recoded: every width the steps
// take (one to four, the narrowest and widest of each) and the last field
// too near the record's end for whole steps past it; no letter past ASCII,
// one first, in the middle, last before the trailing blanks or last in a
// full field, and two or three. Into UTF-8 (one to three bytes a letter)
// and 437 (some letters lost), as DEFAULT.REC and as CSV, where a comma
// in some values quotes them: the lines are the values' own texts recoded
// whole, and the losses are those of those texts.
TEST_F(AppMergeWriter, CharactersCopiedInStepsAreRecodedAsTheirWholeTexts) {
  const int widths[] = {1, 2, 15, 16, 17, 30, 32, 33, 40, 48, 49, 63, 64, 5};
  const char kPast[] = {'\xE9', '\xF8', '\x80', '\xFC', '\x9C'};  // the euro sign and o-slash have no 437 letter
  dbf::Table t;
  for (int w : widths) t.fields.push_back({"C" + std::to_string(w), 'C', w, 0});
  constexpr size_t kRecords = 240;
  for (size_t r = 0; r < kRecords; ++r) {
    dbf::Record rec;
    for (int w : widths) {
      const size_t width = size_t(w);
      const size_t n = r % 7 == 6 ? width : (r * 7 + width * 3) % (width + 1);
      std::string v(n, char('a' + (r + width) % 26));
      if (n > 3 && r % 11 == 3) v[n / 3] = ',';
      const char past = kPast[(r + width) % std::size(kPast)];
      if (n > 0) {
        switch (r % 5) {
          case 0: break;
          case 1: v[0] = past; break;
          case 2: v[(r * 5) % n] = past; break;
          case 3: v[n - 1] = past; break;
          default:
            v[r % n] = past;
            v[(r * 3 + 1) % n] = kPast[r % std::size(kPast)];
            v[n / 2] = '\xE9';
        }
      }
      rec.values.push_back(v);
    }
    t.records.push_back(rec);
  }
  Table("STEPS.DBF", t);
  std::vector<int32_t> fields;
  for (size_t k = 1; k <= std::size(widths); ++k) fields.push_back(int32_t(k));

  for (const char* target : {"UTF-8", "437"}) {
    for (const bool csv : {false, true}) {
      SCOPED_TRACE(std::string(target) + (csv ? " CSV" : " DEFAULT.REC"));
      USE(areas, "STEPS.DBF");
      TableRecoding recoding;
      SetUpRecoding(ParseCodePageOption(std::string("1252:") + target), Area().path, Area().header.copy, &recoding);
      ASSERT_TRUE(recoding.active);
      MergeOptions options;
      options.values = true;
      options.csv = csv;
      options.recoding = &recoding;
      WriteOut(fields, options);

      plat::Recoder whole;
      ASSERT_TRUE(plat::RecoderOpen(&whole, "CP1252", std::string(target) == "437" ? "CP437" : "UTF-8"));
      std::string expected;
      for (const dbf::Record& rec : t.records) {
        for (size_t k = 0; k < rec.values.size(); ++k) {
          std::string v = rec.values[k], text;
          while (!v.empty() && v.back() == ' ') v.pop_back();
          plat::Recode(&whole, v, &text);
          expected += csv ? CsvField(text) : text;
          expected += k + 1 < rec.values.size() ? (csv ? "," : "\\\r\n") : "\r\n";
        }
        if (!csv) expected += "\r\n";
      }
      const std::string got = ReadFile("OUT.REC");
      const size_t at = size_t(std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first -
                               got.begin());
      EXPECT_TRUE(got == expected) << "first difference at byte " << at << ": \"" << got.substr(at, 20)
                                   << "\" instead of \"" << expected.substr(at, 20) << "\"";
      EXPECT_EQ(recoding.recoder.replaced, whole.replaced);
      if (std::string(target) == "437") {
        EXPECT_GT(whole.replaced, 0u);
      }
    }
  }
}

}  // namespace
