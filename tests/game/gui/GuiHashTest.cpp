/*
 * Pins the string hash to fixed values: it starts at 5381, then multiplies by 33 and XORs in each
 * byte, and counts both 0 and 5381 as empty.
 */
#include "game/gui/GuiHash.h"

#include <gtest/gtest.h>

namespace {

TEST(GuiHashTest, KnownNamesHashAsTheFormulaSays) {
  EXPECT_EQ(Gui::Hash("").Value(), 5381u);
  EXPECT_EQ(Gui::Hash(static_cast<const char*>(nullptr)).Value(), 5381u);
  EXPECT_EQ(Gui::Hash("a").Value(), 177604u);
  // (5381 * 33) ^ 'a' then ^ 'b' for the second byte.
  EXPECT_EQ(Gui::Hash("ab").Value(), (177604u * 33u) ^ 'b');
}

TEST(GuiHashTest, BytesAboveSevenBitsEnterSignExtended) {
  // 0xE9 widens to 0xFFFFFFE9, so 0x2B5A5 ^ 0xFFFFFFE9 = 0xFFFD4A4C; widened with zeros it would
  // give 0x2B54C.
  EXPECT_EQ(Gui::Hash("\xE9").Value(), 0xFFFD4A4Cu);
  const char bytes[] = {'\xE9', 'x'};
  EXPECT_EQ(Gui::Hash(bytes, 1).Value(), 0xFFFD4A4Cu);
  EXPECT_EQ(Gui::Hash(bytes, 2).Value(), Gui::Hash("\xE9x").Value());
}

TEST(GuiHashTest, EmptyIsTheHashOfNothingOrZero) {
  EXPECT_TRUE(Gui::Hash("").IsEmpty());
  EXPECT_TRUE(Gui::Hash::FromValue(0).IsEmpty());
  EXPECT_TRUE(Gui::Hash::FromValue(5381).IsEmpty());
  EXPECT_FALSE(Gui::Hash("a").IsEmpty());
  static_assert(Gui::Hash("ObjectImpl").Value() == Gui::Hash::Of("ObjectImpl"));
}

}  // namespace
