// TextReserve and TextCommit: bytes put straight into a text file's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/files.h"
#include "tests/dbf_fixture.h"

namespace {

using plat::files_detail::kTextBlock;

TEST(TextReserve, RoomShortOfFullThenTheBytesGoOutInOrder) {
  const std::string dir = dbf::ScratchDir("karvelo-reserve");
  const std::string path = dir + "/OUT.TXT";
  plat::TextFile t;
  EXPECT_EQ(plat::TextReserve(&t, 1), nullptr);  // not open
  plat::TextAssign(&t, path);
  ASSERT_EQ(plat::TextRewrite(&t), 0);
  uint8_t* p = plat::TextReserve(&t, 5);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "ab", 2);
  plat::TextCommit(&t, 2);
  ASSERT_EQ(plat::TextWrite(&t, "c"), 0);
  // Room that would fill the buffer is refused: the caller writes instead.
  EXPECT_EQ(plat::TextReserve(&t, kTextBlock - 3), nullptr);
  EXPECT_NE(plat::TextReserve(&t, kTextBlock - 4), nullptr);
  ASSERT_EQ(plat::TextWrite(&t, std::string(kTextBlock, 'x')), 0);
  p = plat::TextReserve(&t, 3);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "end", 3);
  plat::TextCommit(&t, 3);
  ASSERT_EQ(plat::TextClose(&t), 0);
  const std::vector<uint8_t> bytes = dbf::ReadBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc" + std::string(kTextBlock, 'x') + "end");
  dbf::RemoveTree(dir);
}

}  // namespace
