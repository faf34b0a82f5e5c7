/*
 * Checks the static class records of TaskObject and BaseEntity: their ids are compared with fixed
 * values, then GameRegisterClasses hands the records to the class manager, whose lists are
 * searched for both. The search relies on that call having run first.
 */
#include "game/app/GameClassRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <string>
#include <vector>

#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xbase/QebClassManager.h"

namespace {

// A GUID is 16 bytes without padding, so a raw byte comparison equals comparing its fields.
bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

TEST(GameClassRegistryTest, RecordsCarryTheirFixedIdsAndAreRegistered) {
  const GUID kTaskObject = {0x648A524F, 0x4DB3, 0x4444, {0x9A, 0x37, 0x45, 0xED, 0xD6, 0x5D, 0x3A, 0x67}};
  const GUID kBaseEntity = {0xA75B781E, 0xDE9E, 0x421D, {0xB5, 0x0B, 0x14, 0x3D, 0xE2, 0x8D, 0x42, 0x14}};
  // A null id ends the test here, before the next line dereferences it.
  ASSERT_NE(TaskObject::c_class.GetClassId(), nullptr);
  EXPECT_TRUE(SameGuid(*TaskObject::c_class.GetClassId(), kTaskObject));
  EXPECT_TRUE(SameGuid(*BaseEntity::c_class.GetClassId(), kBaseEntity));
  GameRegisterClasses();
  // Each record is now on one of the class manager's lists.
  std::vector<const QebClass*> found;
  // Gathering all three lists keeps the check independent of the stage a record has reached.
  for (QebClass* pList : {QebClassManager::GetFirstPendingClass(), QebClassManager::GetFirstRegisteredClass(),
                          QebClassManager::GetFirstInitialisedClass()})
    for (QebClass* p = pList; p != nullptr; p = p->GetNextClass()) found.push_back(p);
  for (const QebClass* pClass :
       std::initializer_list<const QebClass*>{&TaskObject::c_class, &BaseEntity::c_class})
    EXPECT_NE(std::find(found.begin(), found.end(), pClass), found.end());
  // A pending record can still create its objects directly.
  IXUnknown* pObject = TaskObject::c_class.CreateInstance();
  ASSERT_NE(pObject, nullptr);
  pObject->AddRef();
  pObject->Release();
}

}  // namespace
