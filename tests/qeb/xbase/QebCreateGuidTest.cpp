/*
 * Draws 256 GUIDs and checks the version and variant bits of each, that no two share a text form,
 * and that a null output yields E_POINTER.
 */
#include "qeb/xbase/QebCreateGuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(QebCreateGuidTest, GuidsAreRandomVersionFour) {
  std::set<std::string> seen;
  for (int i = 0; i < 256; ++i) {
    GUID guid = {};
    ASSERT_EQ(QebCreateGuid(&guid), S_OK);
    EXPECT_EQ(guid.Data3 >> 12, 4);            // version 4
    EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);     // RFC 4122 variant
    seen.insert(sys::GuidToString(guid));
  }
  EXPECT_EQ(seen.size(), 256u);
  EXPECT_EQ(QebCreateGuid(nullptr), E_POINTER);
}
