// The scene library's classes as the program starts them: registered tenth
// by QebRegisterAllModules, initialised by the engine's start-up with one
// 10-bit container id each, and created by their class ids.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "game/registry/QebRegisterAllModules.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebInitialise.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XSAnimUnit.h"

namespace {

// Runs in a child process: starting and stopping the engine changes the
// class manager's lists.
void StartSceneLibraryChild() {
  QebRegisterAllModules();
  if (QebInitialise() < 0) {
    std::fprintf(stderr, "engine start failed\n");
    std::exit(2);
  }
  // The application's start-up initialises every registered class next.
  QebClassManager::InitialiseAllClasses();
  int nFailures = 0;
  std::set<uint32_t> ids;
  QebClass* const* ppClasses = nullptr;
  const uint32_t uCount = XS_GetClassList(&ppClasses);
  for (uint32_t i = 0; i < uCount; ++i) {
    QebClass* pClass = ppClasses[i];
    if (!pClass->IsInitialised()) {
      std::fprintf(stderr, "%s is not initialised\n", pClass->GetName());
      ++nFailures;
    }
    if (pClass->GetCategory() == kCategoryContainer) {
      const uint32_t uId = static_cast<XContainerClass*>(pClass)->GetContainerId();
      if (uId >= 1024 || !ids.insert(uId).second ||
          XContainerClass::GetClassArray()[uId] != static_cast<XContainerClass*>(pClass)) {
        std::fprintf(stderr, "%s has container id %u\n", pClass->GetName(), uId);
        ++nFailures;
      }
    }
    if (pClass->GetCategory() == kCategorySingleton) continue;  // the manager exists once already
    IXUnknown* pObject = QebCreateObject(*pClass->GetClassId());
    if (pObject == nullptr) {
      std::fprintf(stderr, "cannot create %s by its class id\n", pClass->GetName());
      ++nFailures;
      continue;
    }
    if (pObject->AddRef() != 0) {
      std::fprintf(stderr, "%s does not start at count 0\n", pClass->GetName());
      ++nFailures;
    }
    pObject->Release();
  }
  QebShutdown();
  std::fprintf(stderr, "started %u scene classes\n", uCount);
  std::exit(nFailures == 0 ? 0 : 1);
}

TEST(SceneLibraryStartupDeathTest, EveryClassIsInitialisedAndCreatedByItsClassId) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartSceneLibraryChild(), ::testing::ExitedWithCode(0), "started [0-9]+ scene classes");
}

}  // namespace
