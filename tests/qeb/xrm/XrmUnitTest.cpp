#include "qeb/xrm/XrmUnit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XDataResourceManager.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "sys/base/SysGuid.h"

TEST(XrmUnitTest, UnitsAreListedUnderTheirNamesAndIds) {
  struct Case {
    const char* pszName;
    XAutoInitUnit* pUnit;
    const char* pszId;
  };
  const Case kCases[] = {{"Xrm", &g_XrmUnit, "{D0521620-6563-4ADE-A9E3-24B7E2495184}"},
                         {"XZip", &g_XZipUnit, "{1FB19B7C-D8A8-4CE2-AD06-593656BB1961}"}};
  for (const Case& c : kCases) {
    EXPECT_EQ(XAutoInit::GetUnitList().FindUnit(c.pszName), c.pUnit) << c.pszName;
    ASSERT_NE(c.pUnit->m_pUnitId, nullptr);
    EXPECT_EQ(sys::GuidToString(*c.pUnit->m_pUnitId), c.pszId) << c.pszName;
  }
}

TEST(XrmUnitTest, ResourceInstancesAreNotRegisteredClasses) {
  QebResourceRegisterClasses();
  std::set<std::string> pending;
  for (QebClass* p = QebClassManager::GetFirstPendingClass(); p != nullptr; p = p->GetNextClass())
    pending.insert(p->GetName());
  for (const char* pszName : {"XGraphicalResourceManager", "XDataResourceManager", "XBaseResourceDescriptor"})
    EXPECT_EQ(pending.count(pszName), 1u) << pszName;
  EXPECT_EQ(pending.count("XResourceInstance"), 0u);

  // The base descriptor is kind 6 and has no pool: its operations say so.
  QebPtr<XBaseResourceDescriptor> pDescriptor = new XBaseResourceDescriptor();
  EXPECT_EQ(pDescriptor->GetType(), 6);
  EXPECT_STREQ(pDescriptor->GetTypeName(), "Base Class");
  EXPECT_EQ(pDescriptor->GetVersion(), 2u);
  EXPECT_EQ(pDescriptor->GetCreationTime(), 0u);
  QebAssertCapture asserts;
  EXPECT_EQ(pDescriptor->Load(), E_NOTIMPL);
  EXPECT_EQ(pDescriptor->CopyFrom(nullptr), E_NOTIMPL);
  int32_t iPos = 3;
  EXPECT_EQ(pDescriptor->GetNextInstance(iPos), nullptr);
  EXPECT_EQ(iPos, -1);
  EXPECT_EQ(asserts.Count(), 3u);
}
