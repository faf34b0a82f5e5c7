// The two class lists of the scene and animation libraries against their
// tables: order, name, base, kind, version, class id and owning unit of
// every class that exists. Classes not built yet are counted and printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XSAnimUnit.h"

namespace {

// One expected class. pszClassId must be written the way XSClassTableGuidText prints an id,
// because the two are compared as text.
struct XSClassTableRow {
  uint32_t uNumber;
  const char* pszName;
  const char* pszBase;
  uint32_t uKind;
  uint32_t uVersion;
  const char* pszClassId;
};

// The macro turns each XS_CLASS_ROW of the included list into an initialiser. It is undefined
// afterwards so that the next table can define it again.
constexpr XSClassTableRow kXSTable[] = {
#define XS_CLASS_ROW(n, name, base, kind, version, id) {n, name, base, kind, version, id},
#include "tests/qeb/xs/XSClassTable.inc"
#undef XS_CLASS_ROW
};

constexpr XSClassTableRow kXSAnimTable[] = {
#define XS_CLASS_ROW(n, name, base, kind, version, id) {n, name, base, kind, version, id},
#include "tests/qeb/xs/XSAnimClassTable.inc"
#undef XS_CLASS_ROW
};

std::string XSClassTableGuidText(const GUID& g) {
  // The 36 characters and the closing zero fit in 40. Digits are upper-case hex padded with zeros,
  // without braces: {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}} gives
  // 00000001-0002-0003-0405-060708090A0B.
  char sz[40];
  std::snprintf(sz, sizeof(sz), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return sz;
}

// Every class of the list matches a row, and the rows it matches come in
// table order.
template <size_t N>
void CheckListAgainstTable(const XSClassTableRow (&table)[N], QebClass* const* ppClasses, uint32_t uCount,
                               const char* pszUnit) {
  // Only moves forward. With rows A, B, C a list A, C passes, since B counts as not built yet; a
  // list C, A fails, because the search for A starts after C and runs to the end.
  size_t uRow = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    QebClass* pClass = ppClasses[i];
    const char* pszName = pClass->GetName();
    while (uRow < N && std::strcmp(table[uRow].pszName, pszName) != 0) ++uRow;
    if (uRow == N) {
      ADD_FAILURE() << pszName << " is not in the table, or not in its order";
      return;
    }
    const XSClassTableRow& row = table[uRow];
    SCOPED_TRACE(std::string(pszName));
    // Tested before the comparisons below, which follow all three pointers.
    if (pClass->GetBaseClass() == nullptr || pClass->GetClassId() == nullptr || pClass->GetUnit() == nullptr) {
      ADD_FAILURE() << pszName << " lacks a base, a class id or a unit";
      return;
    }
    EXPECT_STREQ(pClass->GetBaseClass()->GetName(), row.pszBase);
    EXPECT_EQ(pClass->GetCategory(), row.uKind);
    EXPECT_EQ(pClass->GetVersion(), row.uVersion);
    EXPECT_EQ(XSClassTableGuidText(*pClass->GetClassId()), row.pszClassId);
    EXPECT_STREQ(pClass->GetUnit()->m_pszName, pszUnit);
    // Steps past the matched row, so a class listed twice fails at its second entry.
    ++uRow;
  }
}

TEST(XSClassTableTest, TablesHoldTheWholeListsWithDistinctNamesAndIds) {
  ASSERT_EQ(std::size(kXSTable), 307u);
  ASSERT_EQ(std::size(kXSAnimTable), 13u);
  // Both tables share these sets, so a name or id in one may not occur in the other either. For a
  // value already present, insert returns false in second.
  std::set<std::string> names, ids;
  for (const auto& row : kXSTable) {
    EXPECT_TRUE(names.insert(row.pszName).second) << row.pszName;
    EXPECT_TRUE(ids.insert(row.pszClassId).second) << row.pszName;
  }
  for (const auto& row : kXSAnimTable) {
    EXPECT_TRUE(names.insert(row.pszName).second) << row.pszName;
    EXPECT_TRUE(ids.insert(row.pszClassId).second) << row.pszName;
  }
}

TEST(XSClassTableTest, SceneLibraryListFollowsItsTable) {
  QebClass* const* ppClasses = nullptr;
  const uint32_t uCount = XS_GetClassList(&ppClasses);
  ASSERT_GT(uCount, 0u);
  CheckListAgainstTable(kXSTable, ppClasses, uCount, "XS");
  std::printf("[ XS ] %u of %zu classes exist\n", uCount, std::size(kXSTable));
  // Every class must exist in the end: the list then has all 307.
  EXPECT_LE(uCount, 307u);
}

TEST(XSClassTableTest, AnimationLibraryListFollowsItsTable) {
  QebClass* const* ppClasses = nullptr;
  const uint32_t uCount = XSAnim_GetClassList(&ppClasses);
  // With an empty list the loop does not run and the test passes, unlike the scene list, which
  // must hold at least one class.
  CheckListAgainstTable(kXSAnimTable, ppClasses, uCount, "XSAnim");
  std::printf("[ XSAnim ] %u of %zu classes exist\n", uCount, std::size(kXSAnimTable));
}

}  // namespace
