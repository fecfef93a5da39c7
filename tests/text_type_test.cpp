#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

TEST(TextType, CutsAt255AndKeepsBytes) {
  Text t(std::string(300, 'x'));
  EXPECT_EQ(t.size(), 255);
  t = Text("ab");
  t.Add(0xE1).Add(0x00);
  EXPECT_EQ(t.size(), 4);
  EXPECT_EQ(t[2], 0xE1);
  EXPECT_EQ(t[3], 0x00);
  Text full(std::string(255, 'a'));
  full += "more";
  EXPECT_EQ(full.size(), 255);
}

TEST(TextType, OneBasedCopyPosDeleteInsert) {
  Text t("Hello World");
  EXPECT_EQ(t.Copy(7, 5), "World");
  EXPECT_EQ(t.Copy(7, 100), "World");
  EXPECT_EQ(t.Copy(12, 1), "");
  EXPECT_EQ(t.Pos(Text("World")), 7);
  EXPECT_EQ(t.Pos(Text("xyz")), 0);
  EXPECT_EQ(t.Pos(uint8_t('o')), 5);
  t.Delete(6, 6);
  EXPECT_EQ(t, "Hello");
  t.Insert(Text(", you"), 6);
  EXPECT_EQ(t, "Hello, you");
  t.Insert(Text(">"), 1);
  EXPECT_EQ(t, ">Hello, you");
}
