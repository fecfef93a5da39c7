// The memo reader on memo files written by python3-dbf (dBASE III .dbt,
// FoxPro and Visual FoxPro .fpt), by dbfread's test data (Visual FoxPro) and
// byte by byte from the layouts (dBASE IV .DBT, damaged files). Expected
// texts are the bytes written, put on one line by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "table/memo_file.h"
#include "tests/python_dbf.h"
#include "tests/table_test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
// A literal's bytes, NUL bytes included.
template <size_t N>
std::string Raw(const char (&s)[N]) {
  return std::string(s, N - 1);
}

using dbf::Be16;
using dbf::Be32;
using dbf::Dbase3MemoHeader;
using dbf::Dbase4MemoBlock;
using dbf::Dbase4MemoHeader;
using dbf::FoxProMemoBlock;
using dbf::FoxProMemoHeader;
using dbf::Le16;
using dbf::Le32;
using dbf::MemoFileBytes;

// The texts of every record's memo in field `name` of the table at path.
std::vector<std::string> MemoTexts(const std::string& path, const std::string& name) {
  const std::vector<uint8_t> table = dbf::ReadBytes(path);
  MemoLayout layout;
  EXPECT_TRUE(MemoLayoutOfVersion(table.at(0), &layout));
  MemoFile memo = MemoFile::Beside(path, layout);
  EXPECT_EQ(memo.OpenFault(), MemoFault::kNone) << path;
  const bool binary = table[0] >= 0x30 && table[0] <= 0x32;  // Visual FoxPro
  std::vector<std::string> texts;
  for (const auto& field : dbf::FieldOfRecords(table, name)) {
    const MemoText t = memo.ReadField(field.data(), field.size(), binary);
    EXPECT_EQ(t.fault, MemoFault::kNone);
    texts.emplace_back(t.text);
  }
  return texts;
}

class MemoFileTest : public tabletest::TableTest {
 protected:
  void Put(const std::string& name, const std::string& bytes) { dbf::WriteBytes(dir_ + "/" + name, Bytes(bytes)); }
  MemoText ReadOne(const std::string& bytes, MemoLayout layout, uint64_t block) {
    Put("m.dbt", bytes);
    memo_ = MemoFile::Open("m.dbt", layout);
    return memo_.Read(block);
  }
  MemoFile memo_;
};

TEST(MemoBlockNumbers, TextAndBinary) {
  const struct {
    std::string text;
    bool ok;
    uint64_t block;
  } cases[] = {
      {"         1", true, 1},    {"0000000012", true, 12},  {"12        ", true, 12},
      {"          ", true, 0},    {"         0", true, 0},   {"", true, 0},
      {"9999999999", true, 9999999999u},
      {"   1 2    ", false, 0},   {"        -1", false, 0},  {"      12ab", false, 0},
      {std::string(10, '\0'), false, 0},
      {"99999999999999999999", false, 0},  // beyond 64 bits
      {"10000000000000000000", true, 10000000000000000000u},  // 20 digits, still within them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    uint64_t block = 77;
    const auto bytes = Bytes(c.text);
    EXPECT_EQ(ParseMemoBlockText(bytes.data(), bytes.size(), &block), c.ok);
    EXPECT_EQ(block, c.block);
  }
  const uint8_t binary[4] = {0x04, 0x01, 0x00, 0x80};
  EXPECT_EQ(MemoBlockBinary(binary), 0x80000104u);
}

// A field that holds no block number reads nothing, whatever the file.
TEST_F(MemoFileTest, FieldsWithoutABlockNumber) {
  Put("m.dbt", MemoFileBytes(Dbase3MemoHeader(), 512, {{1, "one\x1A"}}));
  MemoFile m = MemoFile::Open("m.dbt", MemoLayout::kDbase3);
  const auto text = Bytes("       1"), bad = Bytes("     1x"), four = Bytes(Raw("\x01\x00\x00\x00"));
  EXPECT_EQ(m.ReadField(text.data(), text.size(), false).text, "one");
  EXPECT_EQ(m.ReadField(four.data(), 4, true).text, "one");
  EXPECT_EQ(m.ReadField(bad.data(), bad.size(), false).fault, MemoFault::kBadBlockNumber);
  EXPECT_EQ(m.ReadField(text.data(), text.size(), true).fault, MemoFault::kBadBlockNumber);
  EXPECT_EQ(MemoFile().ReadField(bad.data(), bad.size(), false).fault, MemoFault::kBadBlockNumber);
}

// Line breaks of every kind, also where a CR LF is split between two pieces;
// kept as they are for CSV.
TEST(MemoLineFolding, LineBreaksBecomeOneBlankOrStayAndTheTextEnds) {
  const struct {
    std::string in, out, kept;
    bool ended;
  } cases[] = {
      {"one\r\ntwo", "one two", "one\r\ntwo", false},
      {"one\rtwo", "one two", "one\rtwo", false},
      {"one\ntwo", "one two", "one\ntwo", false},
      {"a\n\r\n\rb", "a   b", "a\n\r\n\rb", false},
      {"a\r\r\nb", "a  b", "a\r\r\nb", false},
      {"tab\tand \x8D\x0A", "tab\tand \x8D ", "tab\tand \x8D\n", false},
      {"end\x1A\x1Amore", "end", "end", true},
      {Raw("nul\0more"), "nul", "nul", true},
      {"\x1A", "", "", true},
      {"", "", "", false},
  };
  for (const auto& c : cases) {
    for (MemoLines lines : {MemoLines::kOneLine, MemoLines::kKept}) {
      for (size_t split = 0; split <= c.in.size(); ++split) {
        SCOPED_TRACE(c.in + " split at " + std::to_string(split) + (lines == MemoLines::kKept ? ", kept" : ""));
        MemoLineFolder folder;
        folder.lines = lines;
        std::string out(c.in.size(), '?');
        const auto in = Bytes(c.in);
        auto* o = reinterpret_cast<uint8_t*>(out.data());
        size_t n = folder.Fold(in.data(), split, o);
        if (!folder.ended) n += folder.Fold(in.data() + split, in.size() - split, o + n);
        EXPECT_EQ(out.substr(0, n), lines == MemoLines::kKept ? c.kept : c.out);
        EXPECT_EQ(folder.ended, c.ended);
      }
    }
  }
}

// A memo's text with its line breaks ends without the blanks and line
// breaks after its last character, as the text on one line ends without
// the blanks they become.
TEST_F(MemoFileTest, KeptLineBreaksAndTheTextsEnd) {
  Put("m.dbt", MemoFileBytes(Dbase3MemoHeader(), 512, {{1, "Dear Ann,\r\n\r\nsee you.  \r\n \n\x1A\x1A"}}));
  MemoFile m = MemoFile::Open("m.dbt", MemoLayout::kDbase3);
  EXPECT_EQ(m.Read(1).text, "Dear Ann,  see you.");
  EXPECT_EQ(m.Read(1, MemoLines::kKept).text, "Dear Ann,\r\n\r\nsee you.");
}

// python3-dbf's dBASE III (83h, .dbt), FoxPro (F5h, .fpt, text block
// numbers) and Visual FoxPro (30h, .fpt, binary block numbers) tables.
TEST_F(MemoFileTest, MemosWrittenByPythonDbf) {
  Put("memos.py",
      "import dbf\n"
      "memos = ['line one\\r\\nline two', 'x' * 600 + 'END', '', 'a\\rb\\n\\nc  \\r\\n',\n"
      "         'Bj\\u00f6rn', 'tab\\there']\n"
      "for kind in ('db3', 'fp', 'vfp'):\n"
      "    t = dbf.Table(kind + '.dbf', 'name C(10); note M', dbf_type=kind, codepage='cp437')\n"
      "    t.open(mode=dbf.READ_WRITE)\n"
      "    for i, m in enumerate(memos):\n"
      "        t.append(('r%d' % i, m))\n"
      "    t.close()\n");
  ASSERT_TRUE(pydbf::RunScript(dir_, "memos.py")) << pydbf::kMissing;
  const std::vector<std::string> expected = {
      "line one line two", std::string(600, 'x') + "END", "", "a b  c", "Bj\x94rn", "tab\there"};
  for (const char* kind : {"db3", "fp", "vfp"}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(MemoTexts(dir_ + "/" + kind + ".dbf", "NOTE"), expected);
  }
  // The FoxPro files' block size comes from their header, not the dBASE III 512.
  MemoFile fp = MemoFile::Beside(dir_ + "/fp.dbf", MemoLayout::kFoxPro);
  EXPECT_NE(fp.BlockSize(), 512u);
  EXPECT_EQ(fs::path(fp.Path()).filename(), "fp.fpt");
}

// dBASE IV tables (8Bh) and their .DBT, written from the layout: one memo
// spans two blocks; the block size is the header's (0 stands for 512); the
// memo file is found whatever the case of its name.
TEST_F(MemoFileTest, Dbase4MemosSpanBlocksOfTheHeadersSize) {
  const std::string longText = std::string(500, 'A') + "\r\n" + std::string(190, 'B');
  for (uint32_t headerSize : {512u, 0u, 1024u, 64u}) {
    SCOPED_TRACE(headerSize);
    const uint32_t size = headerSize == 0 ? 512 : headerSize;
    // Blocks of 64 bytes begin inside the 512-byte header: the memos start after it.
    const uint64_t first = size < 512 ? 512 / size : 1;
    const uint64_t next = first + (8 + longText.size() + size - 1) / size;
    dbf::Table t;
    t.version = 0x8B;
    t.fields = {{"NAME", 'C', 4, 0}, {"NOTES", 'M', 10, 0}};
    t.records = {{{"one", std::to_string(first)}, false},
                 {{"two", std::to_string(next)}, false},
                 {{"none", ""}, false}};
    Write("d4.dbf", t);
    Put("D4.DBT", MemoFileBytes(Dbase4MemoHeader(headerSize), size,
                            {{first, Dbase4MemoBlock(longText)}, {next, Dbase4MemoBlock("short\x1A\x1A")}}));
    EXPECT_EQ(MemoTexts(dir_ + "/d4.dbf", "NOTES"),
              (std::vector<std::string>{std::string(500, 'A') + " " + std::string(190, 'B'), "short", ""}));
    MemoFile m = MemoFile::Beside(dir_ + "/d4.dbf", MemoLayout::kDbase4);
    EXPECT_EQ(m.BlockSize(), size);
    EXPECT_EQ(fs::path(m.Path()).filename(), "D4.DBT");
  }
}

// dbfread's Visual FoxPro table and its .FPT; the same table without it.
TEST_F(MemoFileTest, DbfreadMemoTestAndTheTableWithoutItsMemoFile) {
  const std::string data = std::string(KARVELO_SOURCE_DIR) + "/tests/data/";
  EXPECT_EQ(MemoTexts(data + "dbfread-memotest.dbf", "MEMO"),
            (std::vector<std::string>{"Alice memo", "Bob memo", "Deleted Guy memo"}));

  MemoFile missing = MemoFile::Beside(data + "dbfread-no_memofile.dbf", MemoLayout::kFoxPro);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.OpenFault(), MemoFault::kMissingFile);
  EXPECT_EQ(missing.OpenCode(), 2);
  EXPECT_EQ(fs::path(missing.Path()).filename(), "dbfread-no_memofile.fpt");
  EXPECT_EQ(missing.Read(1).fault, MemoFault::kMissingFile);
  EXPECT_EQ(missing.Read(0).fault, MemoFault::kNone);  // no memo: nothing to miss
  EXPECT_STREQ(MemoFaultText(missing.Read(1).fault), "missing memo file");
}

// Damaged and hostile memo files: each gives its fault and no text, never a
// read beyond the file.
TEST_F(MemoFileTest, DamagedMemoFilesGiveTheirFault) {
  using L = MemoLayout;
  using F = MemoFault;
  // One block's bytes in a file of each layout: dBASE III and IV at block 1
  // of 512 bytes, FoxPro at block 8 of 64 (the first after the header).
  auto iii = [](const std::string& b) { return MemoFileBytes(Dbase3MemoHeader(), 512, {{1, b}}); };
  auto iv = [](const std::string& b) { return MemoFileBytes(Dbase4MemoHeader(512), 512, {{1, b}}); };
  auto fpt = [](const std::string& b) { return MemoFileBytes(FoxProMemoHeader(64), 64, {{8, b}}); };
  const std::string sig = Raw("\xFF\xFF\x08\x00");
  const struct {
    const char* what;
    MemoLayout layout;
    std::string file;
    uint64_t block;
    MemoFault fault;
    std::string text;
  } cases[] = {
      {"III: the text ends at 1Ah", L::kDbase3, iii("abc  \x1A\x1Azz"), 1, F::kNone, "abc"},
      {"III: no 1Ah, the file ends", L::kDbase3, iii("tail end"), 1, F::kNone, "tail end"},
      {"III: NUL ends the text", L::kDbase3, iii(Raw("ab\0cd")), 1, F::kNone, "ab"},
      {"III: block beyond the end", L::kDbase3, iii("x"), 2, F::kBeyondEnd, ""},
      {"III: an offset past 64 bits", L::kDbase3, iii("x"), UINT64_MAX, F::kBeyondEnd, ""},
      {"III: a file shorter than its header", L::kDbase3, "\x01", 1, F::kBeyondEnd, ""},
      {"IV: bad signature", L::kDbase4, iv(Raw("\xFF\xFF\x09\x00") + Le32(12) + "abcd"), 1, F::kDamagedBlock, ""},
      {"IV: length below its own header", L::kDbase4, iv(sig + Le32(4) + "abcd"), 1, F::kDamagedBlock, ""},
      {"IV: absurd length", L::kDbase4, iv(sig + Le32(0xFFFFFFFF) + "abcd"), 1, F::kDamagedBlock, ""},
      {"IV: truncated text", L::kDbase4, iv(Dbase4MemoBlock(std::string(100, 'q')).substr(0, 58)), 1, F::kDamagedBlock,
       ""},
      {"IV: file ends inside the block header", L::kDbase4, iv(sig), 1, F::kDamagedBlock, ""},
      {"IV: header cut short", L::kDbase4, std::string(10, '\0'), 1, F::kDamagedHeader, ""},
      {"IV: length 8, no text", L::kDbase4, iv(Dbase4MemoBlock("")), 1, F::kNone, ""},
      {"FPT: unknown block type", L::kFoxPro, fpt(FoxProMemoBlock(7, "abc")), 8, F::kDamagedBlock, ""},
      {"FPT: picture", L::kFoxPro, fpt(FoxProMemoBlock(0, "abc")), 8, F::kNotText, ""},
      {"FPT: object", L::kFoxPro, fpt(FoxProMemoBlock(2, "abc")), 8, F::kNotText, ""},
      {"FPT: absurd length", L::kFoxPro, fpt(Be32(1) + Be32(0xFFFFFFFF) + "abc"), 8, F::kDamagedBlock, ""},
      {"FPT: length one past the file", L::kFoxPro, fpt(Be32(1) + Be32(4) + "abc"), 8, F::kDamagedBlock, ""},
      {"FPT: block inside the header", L::kFoxPro, fpt(FoxProMemoBlock(1, "abc")), 2, F::kDamagedBlock, ""},
      {"FPT: block size 0", L::kFoxPro, MemoFileBytes(FoxProMemoHeader(0), 64, {{8, FoxProMemoBlock(1, "abc")}}), 8,
       F::kDamagedHeader, ""},
      {"FPT: header cut short", L::kFoxPro, Raw("\0\0\0\x01"), 1, F::kDamagedHeader, ""},
      {"FPT: empty text", L::kFoxPro, fpt(FoxProMemoBlock(1, "")), 8, F::kNone, ""},
      {"FPT: 1Ah inside the length ends the text", L::kFoxPro, fpt(FoxProMemoBlock(1, "ab\x1A" "cd")), 8, F::kNone,
       "ab"},
      {"FPT: block beyond the end", L::kFoxPro, fpt(FoxProMemoBlock(1, "abc")), 9, F::kBeyondEnd, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MemoText t = ReadOne(c.file, c.layout, c.block);
    EXPECT_EQ(t.fault, c.fault) << MemoFaultText(t.fault);
    EXPECT_EQ(t.text, c.text);
    EXPECT_FALSE(t.cut);
    EXPECT_EQ(memo_.Read(0).fault, MemoFault::kNone);  // block 0 is no memo, whatever the file
  }
}

// A memo file that is a directory or a FIFO is not read (a FIFO would wait
// or be consumed).
TEST_F(MemoFileTest, OnlyARegularFileIsRead) {
  fs::create_directory(dir_ + "/dir.dbt");
  MemoFile d = MemoFile::Open("dir.dbt", MemoLayout::kDbase3);
  EXPECT_EQ(d.OpenFault(), MemoFault::kUnreadableFile);
  EXPECT_EQ(d.OpenCode(), 5);
  EXPECT_EQ(d.Read(1).fault, MemoFault::kUnreadableFile);
  if (std::system(("mkfifo '" + dir_ + "/pipe.dbt'").c_str()) != 0) GTEST_SKIP() << "no mkfifo";
  MemoFile p = MemoFile::Open("PIPE.DBT", MemoLayout::kDbase3);
  EXPECT_FALSE(p.IsOpen());
  EXPECT_EQ(p.OpenFault(), MemoFault::kUnreadableFile);
  EXPECT_EQ(p.OpenReason(), "is not a regular file");
}

// A memo longer than the limit is cut there and says so; one that ends
// right at the limit is whole.
TEST_F(MemoFileTest, LongMemosAreCutAtTheLimit) {
  const std::string limit(kMemoTextMax, 'a');
  auto iii = [](const std::string& b) { return MemoFileBytes(Dbase3MemoHeader(), 512, {{1, b}}); };
  auto fpt = [](const std::string& b) {
    return MemoFileBytes(FoxProMemoHeader(512), 512, {{1, FoxProMemoBlock(1, b)}});
  };
  struct Case {
    const char* what;
    MemoLayout layout;
    std::string file;
    bool cut;
  };
  const Case cases[] = {
      {"III, longer", MemoLayout::kDbase3, iii(limit + "bbb\x1A"), true},
      {"III, at the limit", MemoLayout::kDbase3, iii(limit + "\x1A\x1A"), false},
      {"III, at the limit and the file's end", MemoLayout::kDbase3, iii(limit), false},
      {"FPT, longer", MemoLayout::kFoxPro, fpt(limit + "b"), true},
      {"FPT, at the limit", MemoLayout::kFoxPro, fpt(limit), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MemoText t = ReadOne(c.file, c.layout, 1);
    EXPECT_EQ(t.fault, MemoFault::kNone);
    EXPECT_EQ(t.text.size(), kMemoTextMax);
    EXPECT_EQ(t.text.find_first_not_of('a'), std::string_view::npos);
    EXPECT_EQ(t.cut, c.cut);
  }
}

// Many memos of many lengths, in a file several times the reader's window,
// read in their order, backwards and in a shuffled order, each twice: the
// window never hands out another memo's bytes.
TEST_F(MemoFileTest, MemosInAnyOrderGiveTheirOwnText) {
  for (MemoLayout layout : {MemoLayout::kDbase3, MemoLayout::kDbase4, MemoLayout::kFoxPro}) {
    SCOPED_TRACE(MemoLayoutName(layout));
    const uint32_t size = layout == MemoLayout::kFoxPro ? 64 : 512;
    std::vector<std::pair<uint64_t, std::string>> blocks;
    std::vector<std::string> texts;
    uint64_t block = layout == MemoLayout::kFoxPro ? 8 : 1;
    for (int i = 0; i < 400; ++i) {
      std::string text = "memo " + std::to_string(i) + ":" + std::string(size_t(i * 37 % 3000), char('a' + i % 26));
      texts.push_back(text);
      const std::string stored = layout == MemoLayout::kDbase3   ? text + "\x1A\x1A"
                                 : layout == MemoLayout::kDbase4 ? Dbase4MemoBlock(text)
                                                                 : FoxProMemoBlock(1, text);
      blocks.emplace_back(block, stored);
      block += (stored.size() + size - 1) / size;
    }
    const std::string header = layout == MemoLayout::kDbase3   ? Dbase3MemoHeader()
                               : layout == MemoLayout::kDbase4 ? Dbase4MemoHeader(size)
                                                               : FoxProMemoHeader(size);
    Put("many.dbt", MemoFileBytes(header, size, blocks));
    MemoFile m = MemoFile::Open("many.dbt", layout);
    ASSERT_EQ(m.OpenFault(), MemoFault::kNone);
    ASSERT_GT(m.Size(), 4u * 64 * 1024);
    std::vector<size_t> order(blocks.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<size_t> all = order;
    all.insert(all.end(), order.rbegin(), order.rend());
    std::shuffle(order.begin(), order.end(), std::mt19937(22));
    all.insert(all.end(), order.begin(), order.end());
    for (size_t i : all) {
      const MemoText t = m.Read(blocks[i].first);
      ASSERT_EQ(t.fault, MemoFault::kNone) << i;
      ASSERT_EQ(t.text, texts[i]) << i;
    }
  }
}

// A moved memo file reads on; the one it came from holds nothing.
TEST_F(MemoFileTest, MovedMemoFileReadsOn) {
  Put("m.dbt", MemoFileBytes(Dbase3MemoHeader(), 512, {{1, "first\x1A"}, {2, "second\x1A"}}));
  MemoFile a = MemoFile::Open("m.dbt", MemoLayout::kDbase3);
  EXPECT_EQ(a.Read(1).text, "first");
  MemoFile b = std::move(a);
  EXPECT_EQ(b.Read(2).text, "second");
  EXPECT_FALSE(a.IsOpen());  // NOLINT(bugprone-use-after-move): moved-from state is defined
  EXPECT_EQ(a.Read(1).fault, MemoFault::kMissingFile);
  a = std::move(b);
  EXPECT_EQ(a.Read(1).text, "first");
}

TEST(MemoLayouts, OfVersionBytes) {
  const struct {
    uint8_t version;
    bool known;
    MemoLayout layout;
  } cases[] = {
      {0x83, true, MemoLayout::kDbase3}, {0x8B, true, MemoLayout::kDbase4}, {0x8E, true, MemoLayout::kDbase4},
      {0xCB, true, MemoLayout::kDbase4}, {0xF5, true, MemoLayout::kFoxPro}, {0x30, true, MemoLayout::kFoxPro},
      {0x31, true, MemoLayout::kFoxPro}, {0x32, true, MemoLayout::kFoxPro}, {0x03, false, {}},
      {0x02, false, {}},                 {0x8C, false, {}},                 {0x04, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.version));
    MemoLayout layout = MemoLayout::kDbase3;
    EXPECT_EQ(MemoLayoutOfVersion(c.version, &layout), c.known);
    if (c.known) {
      EXPECT_EQ(layout, c.layout);
    }
  }
}

}  // namespace
