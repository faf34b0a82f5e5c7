#include "qeb/xrm/XrmUnit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qeb/xbase/QebClass.h"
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
  EXPECT_FALSE(XResourceInstance::c_class.IsRegistered());

  // Instances are still made by their descriptor and leave its list.
  XBaseResourceDescriptor* pDescriptor = new XBaseResourceDescriptor();
  pDescriptor->AddRef();
  IXUnknown* pInstance = nullptr;
  ASSERT_EQ(pDescriptor->CreateInstance(&pInstance, 3, 4), 0);
  ASSERT_NE(pInstance, nullptr);
  EXPECT_EQ(pDescriptor->CountInstances(), 1u);
  EXPECT_EQ(pDescriptor->GetInstance(0)->GetArgB(), 4u);
  pInstance->Release();
  EXPECT_EQ(pDescriptor->CountInstances(), 0u);
  pDescriptor->Release();
}
