// Every class record that the program registers is checked against its row
// of the class registry (ClassRegistryTable.inc): name, class id, base, unit,
// category and record type. Rows that have no class yet are counted and
// printed; they do not fail the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/registry/QebRegisterAllModules.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xapp/XLogicEntityClass.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XContainerClass.h"

namespace {

struct RegistryRow {
  const char* pszName;
  const char* pszRecordType;
  uint32_t uCategory;
  const char* pszBase;
  const char* pszUnit;
  const char* pszClassId;  // "-": none; "": not fixed by the registry
  uint32_t uStreamType;
};

constexpr RegistryRow kRegistry[] = {
#define QEB_CLASS_ROW(name, type, category, base, unit, id, streamType) \
  {name, type, category, base, unit, id, streamType},
#include "tests/game/registry/ClassRegistryTable.inc"
#undef QEB_CLASS_ROW
};

bool ParseGuid(const char* pszText, GUID* pOut) {
  unsigned a = 0, b = 0, c = 0, d[8] = {};
  if (std::strlen(pszText) != 36) return false;
  if (std::sscanf(pszText, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &a, &b, &c, &d[0], &d[1], &d[2], &d[3],
                  &d[4], &d[5], &d[6], &d[7]) != 11)
    return false;
  pOut->Data1 = a;
  pOut->Data2 = static_cast<uint16_t>(b);
  pOut->Data3 = static_cast<uint16_t>(c);
  for (int i = 0; i < 8; ++i) pOut->Data4[i] = static_cast<uint8_t>(d[i]);
  return true;
}

std::string GuidKey(const GUID& g) { return std::string(reinterpret_cast<const char*>(&g), sizeof(GUID)); }

// The record type of a class record, by its dynamic type.
std::string RecordTypeOf(QebClass* pClass) {
  if (dynamic_cast<XContainerClass*>(pClass) != nullptr) return "XContainerClass";
  if (dynamic_cast<XActionClass*>(pClass) != nullptr) return "XActionClass";
  if (dynamic_cast<XServiceClass*>(pClass) != nullptr) return "XServiceClass";
  if (dynamic_cast<XEntityClass*>(pClass) != nullptr) return "XEntityClass";
  if (dynamic_cast<XLogicEntityClass*>(pClass) != nullptr) return "XLogicEntityClass";
  if (dynamic_cast<QebSingletonClass*>(pClass) != nullptr) return "QebSingletonClass";
  return "QebClass";
}

// Every record on one of the class manager's lists.
std::vector<QebClass*> RegisteredClasses() {
  QebRegisterAllModules();
  std::vector<QebClass*> classes;
  for (QebClass* pList : {QebClassManager::GetFirstPendingClass(), QebClassManager::GetFirstRegisteredClass(),
                          QebClassManager::GetFirstInitialisedClass()})
    for (QebClass* p = pList; p != nullptr; p = p->GetNextClass()) classes.push_back(p);
  return classes;
}

const RegistryRow* FindRow(const char* pszName) {
  for (const RegistryRow& row : kRegistry)
    if (std::strcmp(row.pszName, pszName) == 0) return &row;
  return nullptr;
}

TEST(ClassRegistryTableTest, TableHoldsTheWholeRegistry) {
  // 731 classes with unique names and unique fixed class ids; the category
  // counts of the registry; every base is a row of the table.
  ASSERT_EQ(std::size(kRegistry), 731u);
  std::set<std::string> names;
  std::set<std::string> ids;
  std::map<uint32_t, uint32_t> categories;
  uint32_t uNoId = 0;
  for (const RegistryRow& row : kRegistry) {
    EXPECT_TRUE(names.insert(row.pszName).second) << row.pszName;
    ++categories[row.uCategory];
    EXPECT_NE(FindRow(row.pszBase), nullptr) << row.pszName << " names base " << row.pszBase;
    if (std::strcmp(row.pszClassId, "-") == 0) {
      ++uNoId;
    } else if (row.pszClassId[0] != '\0') {
      GUID g;
      ASSERT_TRUE(ParseGuid(row.pszClassId, &g)) << row.pszName;
      EXPECT_TRUE(ids.insert(GuidKey(g)).second) << row.pszName << " shares its class id";
    }
  }
  EXPECT_EQ(uNoId, 4u);
  const std::map<uint32_t, uint32_t> kExpected = {{0, 70}, {1, 42},  {2, 300}, {3, 18}, {4, 5},
                                                  {7, 23}, {9, 234}, {10, 38}, {11, 1}};
  EXPECT_EQ(categories, kExpected);
}

// A registered class whose record differs from its row in one column.
struct Deviation {
  std::string strClass;
  std::string strColumn;
  std::string strDetail;
};

// Every column of every registered record that differs from its row.
std::vector<Deviation> FindDeviations(const std::vector<QebClass*>& classes, std::set<std::string>* pNames) {
  std::vector<Deviation> out;
  std::map<std::string, std::string> idOwners;
  for (QebClass* pClass : classes) {
    const std::string strName = pClass->GetName() != nullptr ? pClass->GetName() : "(null)";
    auto deviate = [&](const char* pszColumn, const std::string& strDetail) {
      out.push_back({strName, pszColumn, strDetail});
    };
    if (!pNames->insert(strName).second) deviate("name", "two records share the name");
    const RegistryRow* pRow = FindRow(strName.c_str());
    if (pRow == nullptr) {
      deviate("row", "not a class of the registry");
      continue;
    }
    // Class id: the row's fixed value, none for the four classes without
    // one, and otherwise an id of the class's own.
    const GUID* pId = pClass->GetClassId();
    if (std::strcmp(pRow->pszClassId, "-") == 0) {
      if (pId != nullptr) deviate("class id", "has a class id; the registry gives none");
    } else if (pId == nullptr) {
      deviate("class id", "has no class id");
    } else {
      GUID expected;
      if (pRow->pszClassId[0] != '\0' &&
          (!ParseGuid(pRow->pszClassId, &expected) || std::memcmp(pId, &expected, sizeof(GUID)) != 0))
        deviate("class id", std::string("differs from ") + pRow->pszClassId);
      const auto [it, bNew] = idOwners.emplace(GuidKey(*pId), strName);
      if (!bNew) deviate("class id", "also used by " + it->second);
    }
    const char* pszBase = pClass->GetBaseClass() != nullptr ? pClass->GetBaseClass()->GetName() : "(none)";
    if (std::strcmp(pszBase, pRow->pszBase) != 0)
      deviate("base", std::string(pszBase) + ", not " + pRow->pszBase);
    const XAutoInitUnit* pUnit = pClass->GetUnit();
    const char* pszUnit = pUnit != nullptr ? pUnit->m_pszName : "(none)";
    if (std::strcmp(pszUnit, pRow->pszUnit) != 0)
      deviate("unit", std::string(pszUnit) + ", not " + pRow->pszUnit);
    if (pClass->GetCategory() != pRow->uCategory)
      deviate("category", std::to_string(pClass->GetCategory()) + ", not " + std::to_string(pRow->uCategory));
    const std::string strType = RecordTypeOf(pClass);
    if (strType != pRow->pszRecordType) deviate("record type", strType + ", not " + pRow->pszRecordType);
  }
  return out;
}

// Records of other libraries that still differ from the registry, awaiting
// their owners' correction: each is printed, not failed. A deviation that is
// not listed fails, and so does a listed one that has been corrected (remove
// it from the list then).
const std::set<std::pair<std::string, std::string>> kKnownDeviations = {
#include "tests/game/registry/ClassRegistryDeviations.inc"
};

TEST(ClassRegistryTableTest, EveryRegisteredClassMatchesItsRow) {
  const std::vector<QebClass*> classes = RegisteredClasses();
  ASSERT_FALSE(classes.empty());
  std::set<std::string> names;
  std::set<std::pair<std::string, std::string>> seen;
  for (const Deviation& d : FindDeviations(classes, &names)) {
    const std::pair<std::string, std::string> key(d.strClass, d.strColumn);
    seen.insert(key);
    if (kKnownDeviations.count(key) != 0)
      std::printf("[ registry ] known deviation: %s %s: %s\n", d.strClass.c_str(), d.strColumn.c_str(),
                  d.strDetail.c_str());
    else
      ADD_FAILURE() << d.strClass << " " << d.strColumn << ": " << d.strDetail;
  }
  for (const auto& known : kKnownDeviations)
    EXPECT_NE(seen.count(known), 0u) << known.first << " " << known.second
                                     << " now matches the registry: remove it from the known deviations";
  uint32_t uMissing = 0;
  for (const RegistryRow& row : kRegistry)
    if (names.count(row.pszName) == 0) ++uMissing;
  std::printf("[ registry ] %zu records registered; %zu of %zu registry rows have a class, %u have none yet\n",
              names.size(), std::size(kRegistry) - uMissing, std::size(kRegistry), uMissing);
}

TEST(ClassRegistryTableTest, RecordTypeIdsAreUniqueAndSet) {
  // Every record took its own type id when it was built; none wrapped to 0.
  std::map<uint16_t, std::string> owners;
  for (QebClass* pClass : RegisteredClasses()) {
    const uint16_t uId = pClass->GetTypeInfoId();
    EXPECT_NE(uId, 0u) << pClass->GetName();
    const auto [it, bNew] = owners.emplace(uId, pClass->GetName());
    EXPECT_TRUE(bNew) << pClass->GetName() << " shares type id " << uId << " with " << it->second;
  }
}

}  // namespace

namespace {

TEST(ClassRegistryTableTest, RecordTypeIdsFormOneUnbrokenRange) {
  // The records are numbered as the units register them, one after the
  // other, so their ids are a run without gaps whatever the link order.
  std::vector<uint16_t> ids;
  for (QebClass* pClass : RegisteredClasses()) ids.push_back(pClass->GetTypeInfoId());
  ASSERT_FALSE(ids.empty());
  std::sort(ids.begin(), ids.end());
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1) << "after id " << ids[i - 1];
}

TEST(ClassRegistryTableDeathTest, RecordTypeIdsFollowTheRegistrationOrder) {
  // In a fresh process (the other tests may already have started the engine
  // and reordered the lists), the pending list holds the records in reverse
  // registration order: from its head each id is one less than the one
  // before it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QebRegisterAllModules();
        uint32_t uRecords = 0;
        bool bOk = QebClassManager::GetFirstPendingClass() != nullptr;
        for (QebClass* p = QebClassManager::GetFirstPendingClass(); p != nullptr; p = p->GetNextClass()) {
          ++uRecords;
          QebClass* pEarlier = p->GetNextClass();
          if (p->GetTypeInfoId() == 0 ||
              (pEarlier != nullptr && pEarlier->GetTypeInfoId() + 1 != p->GetTypeInfoId())) {
            std::fprintf(stderr, "%s has id %u after %s with id %u\n", p->GetName(), p->GetTypeInfoId(),
                         pEarlier != nullptr ? pEarlier->GetName() : "-",
                         pEarlier != nullptr ? pEarlier->GetTypeInfoId() : 0u);
            bOk = false;
          }
        }
        std::fprintf(stderr, "%u records checked\n", uRecords);
        std::_Exit(bOk ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "records checked");
}

}  // namespace
