#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/app/GameClassRegistry.h"
#include "game/registry/QebRegisterAllModules.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebInitialise.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XAutoInit.h"

namespace {

std::vector<QebClass*> PendingClasses() {
  std::vector<QebClass*> out;
  for (QebClass* p = QebClassManager::GetFirstPendingClass(); p != nullptr; p = p->GetNextClass())
    out.push_back(p);
  return out;
}

TEST(QebRegisterAllModulesTest, UnitsRegisterInTheProgramOrder) {
  const std::vector<std::string> kExpected = {
      "XApp",  "XBase", "XCtr",   "QebInput", "XUtil",      "XMath",  "QebHelp", "XRender",
      "Xrm",   "XS",    "XSAnim", "XSAux",    "XSound",     "XCrypt", "XXml",    "XZip",
      "XSOgl", "XNet",  "Game",   "XMovie",   "XAnalytics", "XSPx",   "XWad"};
  std::vector<std::string> names;
  for (const QebModuleRegistration& step : QebGetModuleRegistrations()) names.push_back(step.pszUnit);
  EXPECT_EQ(names, kExpected);
}

TEST(QebRegisterAllModulesTest, PendingListIsLastInFirstOutAndRegistrationHappensOnce) {
  QebRegisterAllModules();
  const std::vector<QebClass*> pending = PendingClasses();
  ASSERT_FALSE(pending.empty());
  // The game registers in its own order, so from the head of the pending
  // list its records come in descending game order.
  uint32_t uPrevious = UINT32_MAX;
  uint32_t uGameRecords = 0;
  for (QebClass* pClass : pending) {
    const uint32_t uIndex = GameClassOrderIndex(pClass->GetName());
    if (uIndex == GameClassOrder().size()) continue;
    ++uGameRecords;
    EXPECT_LT(uIndex, uPrevious) << pClass->GetName();
    uPrevious = uIndex;
  }
  EXPECT_GE(uGameRecords, GameAppClassRecords().size());
  // The first unit's records were pushed first, so they sit at the tail.
  EXPECT_STREQ(pending.back()->GetName(), "TaskManager");
  // A second call registers nothing more.
  QebRegisterAllModules();
  EXPECT_EQ(PendingClasses(), pending);
}

TEST(QebRegisterAllModulesTest, LinkedUnitsStartInTheProgramOrder) {
  QebRegisterAllModules();
  uint32_t uPrevious = 0;
  uint32_t uUnits = 0;
  for (XAutoInitUnit* p = XAutoInit::GetUnitList().GetFirstUnit(); p != nullptr; p = p->m_pNext) {
    const uint32_t uRank = XAutoInit::GetProgramUnitRank(p->m_pszName);
    EXPECT_GE(uRank, uPrevious) << p->m_pszName;
    uPrevious = uRank;
    ++uUnits;
  }
  EXPECT_NE(XAutoInit::GetUnitList().FindUnit("Game"), nullptr);
  EXPECT_NE(XAutoInit::GetUnitList().FindUnit("XCtr"), nullptr);
  EXPECT_EQ(XAutoInit::GetUnitList().GetFirstUnit()->m_pszName, std::string("Game"));
  EXPECT_GE(uUnits, 15u);
}

// Once the engine has started, every game class that exists is created by
// its class id through the root object manager. Runs in a child process:
// starting and stopping the engine changes the class manager's lists.
void CreateGameClassesByIdChild() {
  QebRegisterAllModules();
  if (QebInitialise() < 0) {
    std::fprintf(stderr, "engine start failed\n");
    std::exit(2);
  }
  int nFailures = 0;
  for (QebClass* pRecord : GameAppClassRecords()) {
    const GUID* pId = pRecord->GetClassId();
    IXUnknown* pObject = pId != nullptr ? QebCreateObject(*pId) : nullptr;
    if (pObject != nullptr) pObject->AddRef();  // the first reference is ours
    IXTypedObject* pTyped = nullptr;
    if (pObject == nullptr ||
        FAILED(pObject->QueryInterface(IID_IXTypedObject, reinterpret_cast<void**>(&pTyped))) ||
        pTyped->GetClass() != pRecord) {
      std::fprintf(stderr, "cannot create %s by its class id\n", pRecord->GetName());
      ++nFailures;
    }
    if (pTyped != nullptr) pTyped->Release();
    if (pObject != nullptr) pObject->Release();
  }
  // The application bases have no class id; once registered, their names
  // find them.
  for (const char* pszName : {"QebAppBase", "Qeb3dAppBase", "QebTaskAppBase"}) {
    QebClass* pClass = QebClassManager::FindClassByName(pszName, false);
    if (pClass == nullptr || pClass->GetClassId() != nullptr) {
      std::fprintf(stderr, "%s is not found by its name\n", pszName);
      ++nFailures;
    }
  }
  QebShutdown();
  std::fprintf(stderr, "created all\n");
  std::exit(nFailures == 0 ? 0 : 1);
}

TEST(QebRegisterAllModulesDeathTest, GameClassesAreCreatedByTheirClassIds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CreateGameClassesByIdChild(), ::testing::ExitedWithCode(0), "created all");
}

}  // namespace
