#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XActionDispatchTable.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XCtrUnit.h"

namespace {

TEST(XCtrUnitTest, ModulesStartByPriority) {
  std::vector<std::string> names;
  std::vector<int32_t> priorities;
  for (XAutoInitModule* p = g_XCtrUnit.m_pFirstModule; p != nullptr; p = p->m_pNext) {
    names.push_back(p->m_pszName);
    priorities.push_back(p->m_nPriority);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"MFImpl", "XAction", "XContainer"}));
  EXPECT_EQ(priorities, (std::vector<int32_t>{90, 10, 0}));
  EXPECT_STREQ(g_XCtrUnit.m_pszName, "XCtr");
  EXPECT_EQ(XAutoInit::GetUnitList().FindUnit("XCtr"), &g_XCtrUnit);
}

TEST(XCtrUnitTest, RegistrationHandsOverTheUnitsRecords) {
  QebContainerRegisterClasses();
  std::vector<QebClass*> found;
  for (QebClass* pList : {QebClassManager::GetFirstPendingClass(), QebClassManager::GetFirstRegisteredClass(),
                          QebClassManager::GetFirstInitialisedClass()})
    for (QebClass* p = pList; p != nullptr; p = p->GetNextClass()) found.push_back(p);
  // The unit's own records, each naming the unit; the record of container
  // class records among them, reachable by its name and its class id.
  for (QebClass* pClass : std::vector<QebClass*>{&XContainer::c_class, &XActionDispatchTable::c_class,
                                                 &XAction::c_class, &XContainerClass::c_class}) {
    EXPECT_NE(std::find(found.begin(), found.end(), pClass), found.end()) << pClass->GetName();
    EXPECT_EQ(pClass->GetUnit(), &g_XCtrUnit) << pClass->GetName();
  }
  EXPECT_NE(&XContainerClass::c_class, &QebClass::c_class);
  EXPECT_EQ(XContainer::c_class.GetClass(), &XContainerClass::c_class);
  EXPECT_STREQ(XContainerClass::c_class.GetName(), "XContainerClass");
  EXPECT_EQ(XContainerClass::c_class.GetCategory(), static_cast<uint32_t>(kCategoryClass));
  EXPECT_TRUE(XContainerClass::c_class.IsRootClass());
  const GUID kId = {0x28E07C48, 0x0C85, 0x41EA, {0xA6, 0x63, 0x08, 0x9D, 0x59, 0x43, 0x68, 0x74}};
  ASSERT_NE(XContainerClass::c_class.GetClassId(), nullptr);
  EXPECT_EQ(std::memcmp(XContainerClass::c_class.GetClassId(), &kId, sizeof(GUID)), 0);
  // The action record's class id, byte for byte.
  const GUID kActionId = {0xCFD71DBE, 0xACAC, 0x4502, {0xBB, 0x0E, 0xFD, 0xBB, 0x9E, 0x43, 0xE6, 0x63}};
  ASSERT_NE(XAction::c_class.GetClassId(), nullptr);
  EXPECT_EQ(std::memcmp(XAction::c_class.GetClassId(), &kActionId, sizeof(GUID)), 0);
}

// Starting the unit and stopping it again: the container module's stop
// empties the container-class table and the action module's stop frees the
// action-class table, so that an action class initialised afterwards starts
// again at the first slot. In a child process, since the stop affects every
// container and action class of the process.
void StartAndStopChild() {
  for (XAutoInitModule* p = g_XCtrUnit.m_pFirstModule; p != nullptr; p = p->m_pNext)
    if (p->m_pfnInit != nullptr && p->m_pfnInit() < 0) std::exit(2);
  IXUnknown* pObject = XContainer::c_class.CreateInstance();
  if (pObject == nullptr) std::exit(3);
  pObject->AddRef();
  pObject->Release();
  if (XContainerClass::GetClassArray().empty()) std::exit(4);
  if (QebClassManager::InitialiseClass(&XAction::c_class) < 0) std::exit(7);
  if (XActionClass::GetActionClassSlotCount() == 0) std::exit(8);
  if (XAutoInit::GetUnitList().ShutdownUnits(&g_XCtrUnit) < 0) std::exit(5);
  if (!XContainerClass::GetClassArray().empty()) std::exit(6);
  if (XActionClass::GetActionClassSlotCount() != 0) std::exit(9);
  // Initialised again after the stop: a fresh table, first slot.
  if (XActionClass::RegisterActionClass(&XAction::c_class) < 0) std::exit(10);
  if (XActionClass::GetActionClassSlotCount() != 1 || XAction::c_class.GetDispatchIndex() != 0) std::exit(11);
  std::fprintf(stderr, "stopped\n");
  std::exit(0);
}

TEST(XCtrUnitDeathTest, StoppingTheUnitEmptiesTheContainerTables) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartAndStopChild(), ::testing::ExitedWithCode(0), "stopped");
}

}  // namespace
