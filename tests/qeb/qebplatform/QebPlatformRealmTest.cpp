#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/qeb/qebplatform/RealmStartupOrder.h"

namespace {

using namespace QebPlatform;

// Two units of this program, defined here in reverse of their ranks: the
// registrations run by rank, whatever order the definitions or the linker
// give, and each unit keeps the number it was given.
QEB_PLATFORM_UNIT_REALM(g_LateUnitRealm, "QebPlatform::RemoteTarg", 46);
QEB_PLATFORM_UNIT_REALM(g_EarlyUnitRealm, "NetTime", 4);

TEST(QebPlatformRealmTest, UnitsRegisterInTheirStartupOrderAndKeepTheirNumbers) {
  const RealmRegistry& registry = GetRealmRegistry();
  const std::vector<std::string> names = realmtest::RegisteredRealms(registry);
  ASSERT_GE(names.size(), 2u);
  // No gaps; every name in the start-up order, each after the one before.
  int32_t nLastRank = -1;
  for (const std::string& name : names) {
    const int32_t nRank = realmtest::RealmRank(name.c_str());
    EXPECT_GT(nRank, nLastRank) << name;
    nLastRank = nRank;
  }
  // The last rank is the last slot, whoever else this program links.
  EXPECT_EQ(names.back(), "QebPlatform::RemoteTarg");
  EXPECT_EQ(g_LateUnitRealm.Get(), static_cast<int32_t>(names.size()) - 1);
  EXPECT_EQ(registry.Find("NetTime"), g_EarlyUnitRealm.Get());
  // A name present, in any letter case, keeps its slot and takes no other.
  const uint32_t uUsed = registry.GetUsedCount();
  EXPECT_EQ(RealmRegister("qebplatform::remotetarg"), g_LateUnitRealm.Get());
  EXPECT_EQ(registry.Find("QEBPLATFORM::REMOTETARG"), g_LateUnitRealm.Get());
  EXPECT_EQ(registry.Find("QebPlatform::NeverRegistered"), -1);
  EXPECT_EQ(registry.GetUsedCount(), uUsed);
}

TEST(QebPlatformRealmTest, FullTableReportsAndRefuses) {
  RealmRegistry registry;
  std::vector<std::string> names;
  for (int i = 0; i < kRealm_Limit + 1; ++i) names.push_back("Realm" + std::to_string(i));
  for (int32_t i = 0; i < kRealm_Limit; ++i) EXPECT_EQ(registry.Register(names[i].c_str()), i);
  EXPECT_EQ(registry.GetUsedCount(), 72u);
  QebAssertCapture capture;
  EXPECT_EQ(registry.Register(names[72].c_str()), -1);
  ASSERT_EQ(capture.Count(), 1u);
  EXPECT_EQ(capture.Records()[0].strExpression, "false");
  // Nothing was written past the table; known names still resolve.
  EXPECT_EQ(registry.Register("REALM71"), 71);
  EXPECT_EQ(registry.GetUsedCount(), 72u);
  EXPECT_EQ(capture.Count(), 1u);
}

TEST(QebPlatformRealmTest, LevelsByNameAndForAllSlots) {
  RealmRegistry registry;
  EXPECT_EQ(registry.Register("QebPlatform::Gamer"), 0);
  EXPECT_EQ(registry.Register("QebPlatform::Portal"), 1);
  registry.SetAllLevels(3);
  registry.SetLevel("qebplatform::portal", 1);
  registry.SetLevel("QebPlatform::NeverRegistered", 2);  // takes no slot, changes nothing
  EXPECT_EQ(registry.GetUsedCount(), 2u);
  EXPECT_EQ(registry.GetLevel(0), 3);
  EXPECT_EQ(registry.GetLevel(1), 1);
  EXPECT_EQ(registry.GetLevel(2), 3);  // free slots get the level too
  EXPECT_EQ(registry.Register("Late"), 2);
  EXPECT_EQ(registry.GetLevel(2), 0);  // a new registration resets its slot's level
}

TEST(QebPlatformRealmTest, ReadersRejectRealmsOutsideTheTable) {
  RealmRegistry registry;
  QebAssertCapture capture;
  EXPECT_EQ(registry.GetName(-1), nullptr);
  EXPECT_EQ(registry.GetLevel(72), 0);
  EXPECT_EQ(registry.Register(nullptr), -1);
  ASSERT_EQ(capture.Count(), 3u);
  EXPECT_EQ(capture.Records()[0].strExpression, "Realm < kRealm_Limit");
  EXPECT_EQ(capture.Records()[1].strExpression, "Realm < kRealm_Limit");
  EXPECT_EQ(registry.GetName(71), nullptr);  // an empty slot
}

TEST(QebPlatformFieldKeysTest, TablesHoldTheHashesOfTheirFieldNames) {
  EXPECT_EQ(FieldKey(""), 5381u);
  // Bytes are taken unsigned: a byte of 0xE9 contributes 233.
  EXPECT_EQ(FieldKey("\xE9"), (5381u * 33u) ^ 0xE9u);
  ASSERT_EQ(GetAnnounceFieldKeys().size(), 10u);
  ASSERT_EQ(GetSearchFieldKeys().size(), 12u);
  ASSERT_EQ(GetOwnerFieldKeys().size(), 6u);
  // "Mode" has the same key in all three tables.
  EXPECT_EQ(GetAnnounceFieldKeys()[3], FieldKey("Mode"));
  EXPECT_EQ(GetSearchFieldKeys()[5], FieldKey("Mode"));
  EXPECT_EQ(GetOwnerFieldKeys()[1], FieldKey("Mode"));
  for (std::span<const uint32_t> table :
       {GetAnnounceFieldKeys(), GetSearchFieldKeys(), GetOwnerFieldKeys()}) {
    const std::set<uint32_t> unique(table.begin(), table.end());
    EXPECT_EQ(unique.size(), table.size()) << "two fields of one table share a key";
  }
}

}  // namespace
