// The equipment data files, merged with their defaults, and the tweak
// cache's numbers for their trees.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "EquipTestSupport.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/TweakCache.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

namespace EquipDataTestFiles {

using QebScript::Datum;

const char kDefaults[] =
    "Defaults = { OnlyInDefaults = 7; Value = 1;"
    " Gadget = { A = 1; B = 2; Inner = { X = 1; Y = 2; } }"
    " Poser = { Pose = 1; } }";
// Two same-named blocks, each completed; its own "Poser" blocks.
const char kBananaBomb[] =
    "BananaBomb = { Value = 5; Gadget = { A = 9; Inner = { X = 3; } } GADGET = { B = 4; }"
    " Poser = { Pose = 2; } Poser = { Pose = 3; } }";

class EquipDataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name =
        std::string("zarns-equipdata-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    m_Folder = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::remove_all(m_Folder);
    equiptest::WriteFile(m_Folder, "scripts/equip/defaults.txt", kDefaults);
    for (int32_t id = 0; id < EquipEnum::kEquip_Max; ++id) {
      if (id == EquipEnum::kEquip_BananaBomb) continue;
      const std::string name = EquipEnum::GetEquipName(id);
      equiptest::WriteFile(m_Folder, "scripts/equip/" + name + ".txt",
                           name + " = { Id = " + std::to_string(id) + "; }");
    }
    equiptest::WriteFile(m_Folder, "scripts/equip/BananaBomb.txt", kBananaBomb);
    equiptest::MountScripts(m_Folder);
  }
  void TearDown() override {
    while (EquipData::GetLoadCount() > 0) EquipData::Unload();
    EquipEnum::SetRewardBazookaActive(false);
    equiptest::MountScripts();
    std::filesystem::remove_all(m_Folder);
  }
  static uint32_t Read(const Datum* p, const char* pszPath) {
    uint32_t u = 0xFFFFFFFFu;
    QebScript::ToNumber(p, pszPath, u);
    return u;
  }
  // The n-th direct child of that name.
  static const Datum* Nth(const Datum* p, const char* pszName, int n) {
    int it = -1;
    const Datum* pChild = nullptr;
    for (int i = 0; i <= n; ++i) pChild = p->FindChild(pszName, &it);
    return pChild;
  }

  std::string m_Folder;
};

}  // namespace EquipDataTestFiles

using EquipDataTestFiles::EquipDataFiles;

TEST_F(EquipDataFiles, DefaultsCompleteEveryTreeAtEveryDepth) {
  QebAssertCapture asserts;
  EquipData::Load();
  EXPECT_EQ(asserts.Count(), 0u);
  for (int32_t id = 0; id < EquipEnum::kEquip_Max; ++id) {
    const QebScript::Datum* p = EquipData::GetDatum(id);
    ASSERT_NE(p, nullptr) << id;
    EXPECT_STREQ(p->GetNameText(), EquipEnum::GetEquipName(id));
    EXPECT_EQ(Read(p, "OnlyInDefaults"), 7u) << id;
  }
  const QebScript::Datum* pBanana = EquipData::GetDatum(EquipEnum::kEquip_BananaBomb);
  EXPECT_EQ(Read(pBanana, "Value"), 5u);
  EXPECT_EQ(Read(EquipData::GetDatum(0), "Value"), 1u);
  const QebScript::Datum* pFirst = Nth(pBanana, "Gadget", 0);
  const QebScript::Datum* pSecond = Nth(pBanana, "Gadget", 1);
  ASSERT_NE(pFirst, nullptr);
  ASSERT_NE(pSecond, nullptr);
  EXPECT_EQ(Nth(pBanana, "Gadget", 2), nullptr);
  EXPECT_EQ(Read(pFirst, "A"), 9u);
  EXPECT_EQ(Read(pFirst, "B"), 2u);
  EXPECT_EQ(Read(pFirst, "Inner.X"), 3u);
  EXPECT_EQ(Read(pFirst, "Inner.Y"), 2u);
  EXPECT_EQ(Read(pSecond, "A"), 1u);
  EXPECT_EQ(Read(pSecond, "B"), 4u);
  EXPECT_EQ(Read(pSecond, "Inner.X"), 1u);
  // Its own poser blocks: the defaults' one is not added.
  EXPECT_EQ(Nth(pBanana, "Poser", 2), nullptr);
  // The defaults' blocks are shared, not copied.
  EXPECT_EQ(Nth(EquipData::GetDatum(2), "Gadget", 0), Nth(EquipData::GetDatum(5), "Gadget", 0));
}

TEST_F(EquipDataFiles, TweakNumbersFollowRegistrationOrder) {
  EquipData::Load();
  QebAssertCapture asserts;
  EXPECT_EQ(TweakCache::GetDatum(0), nullptr);
  EXPECT_EQ(TweakCache::GetHash(nullptr), 0u);
  EXPECT_EQ(asserts.Count(), 0u);
  // Each tree, then its poser blocks: ids 0..2 have the shared one.
  for (int32_t id = 0; id < 3; ++id) {
    EXPECT_EQ(TweakCache::GetHash(EquipData::GetDatum(id)), 2u * id + 1) << id;
    EXPECT_EQ(TweakCache::GetDatum(2u * id + 1), EquipData::GetDatum(id));
  }
  const QebScript::Datum* pBanana = EquipData::GetDatum(EquipEnum::kEquip_BananaBomb);
  EXPECT_EQ(TweakCache::GetHash(pBanana), 7u);
  EXPECT_EQ(TweakCache::GetDatum(8), Nth(pBanana, "Poser", 0));
  EXPECT_EQ(TweakCache::GetDatum(9), Nth(pBanana, "Poser", 1));
  // The shared poser has a number per tree, each mapping back to it.
  EXPECT_EQ(TweakCache::GetDatum(2), TweakCache::GetDatum(4));
  EXPECT_EQ(TweakCache::GetHash(TweakCache::GetDatum(4)), 2u);
  EXPECT_EQ(asserts.Count(), 0u);

  // Unregistered: both look-ups report.
  const QebScript::Datum* pZero = EquipData::GetDatum(0);
  EXPECT_EQ(TweakCache::Unregister(pZero), S_OK);
  EXPECT_EQ(TweakCache::GetHash(pZero), 0u);
  EXPECT_EQ(TweakCache::GetDatum(1), nullptr);
  EXPECT_TRUE(asserts.HasExpression("Result == D2hMap::kResult_Success"));
  EXPECT_TRUE(asserts.HasExpression("Result == H2dMap::kResult_Success"));
  TweakCache::Register(pZero);  // so that the unload finds it again
  asserts.Clear();
  TweakCache::Initialise();
  EXPECT_TRUE(asserts.HasExpression("only init from EquipData"));
}

TEST_F(EquipDataFiles, LoadsAreCountedAndTheRewardFlagPicksTheGoldenBazooka) {
  EquipData::Load();
  EquipData::Load();
  EquipData::Unload();
  ASSERT_NE(EquipData::GetDatum(0), nullptr);
  EXPECT_TRUE(TweakCache::IsInitialised());
  EquipEnum::SetRewardBazookaActive(true);
  EXPECT_STREQ(EquipData::GetDatum(0)->GetNameText(), "GoldenBazooka");
  EXPECT_EQ(Read(EquipData::GetDatum(0), "Id"), 36u);
  EquipEnum::SetRewardBazookaActive(false);
  EXPECT_STREQ(EquipData::GetDatum(0)->GetNameText(), "Bazooka");
  EquipData::Unload();
  EXPECT_EQ(EquipData::GetDatum(0), nullptr);
  EXPECT_FALSE(TweakCache::IsInitialised());
  EquipData::Unload();  // nothing loaded: nothing happens
  EXPECT_EQ(EquipData::GetLoadCount(), 0);
  QebAssertCapture asserts;
  EXPECT_EQ(EquipData::GetDatum(126), nullptr);
  EXPECT_TRUE(asserts.HasExpression("(0 <= EquipID) && (EquipID < kEquip_Max)"));
}

TEST_F(EquipDataFiles, AMissingFileLeavesATreeThatCarriesTheDefaults) {
  std::filesystem::remove(std::filesystem::path(m_Folder) / "scripts/equip/Sheep.txt");
  QebAssertCapture asserts;
  EquipData::Load();
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_TRUE(asserts.HasExpression("g_Data[EquipID] != 0"));
  const QebScript::Datum* pSheep = EquipData::GetDatum(EquipEnum::kEquip_Sheep);
  ASSERT_NE(pSheep, nullptr);
  EXPECT_STREQ(pSheep->GetNameText(), "Sheep");
  EXPECT_EQ(Read(pSheep, "OnlyInDefaults"), 7u);
  EXPECT_NE(TweakCache::GetHash(pSheep), 0u);
}

TEST_F(EquipDataFiles, AMissingDefaultsFileIsReported) {
  std::filesystem::remove(std::filesystem::path(m_Folder) / "scripts/equip/defaults.txt");
  QebAssertCapture asserts;
  EquipData::Load();
  EXPECT_TRUE(asserts.HasExpression("pDefaults != 0"));
  EXPECT_EQ(Read(EquipData::GetDatum(0), "Id"), 0u);
}

TEST(EquipDataContent, EveryEquipmentOfTheGameDataLoads) {
  equiptest::MountScripts();
  QebAssertCapture asserts;
  EquipData::Load();
  EXPECT_EQ(asserts.Count(), 0u);
  for (int32_t id = 0; id < EquipEnum::kEquip_Max; ++id) {
    const QebScript::Datum* p = EquipData::GetDatum(id);
    ASSERT_NE(p, nullptr);
    // Every payload's explosion reads whole from its data.
    if (EquipEnum::HasPayload(id)) {
      ExplosionDesc desc;
      desc.ConstructFromDatum(p, 0.0f, 0.0f);
      EXPECT_GT(desc.m_Range, 0.0f) << EquipEnum::GetEquipName(id);
    }
  }
  // Strikes from the sky are off in caverns.
  EXPECT_FALSE(EquipEnum::IsEnabledInCaverns(EquipEnum::kEquip_AirStrike));
  EXPECT_TRUE(EquipEnum::IsEnabledInCaverns(EquipEnum::kEquip_Bazooka));
  // The description is the text of the crafting block's key (the key
  // itself while no text library holds it).
  EXPECT_EQ(std::string(EquipEnum::GetDescription(EquipEnum::kEquip_Sheep).c_str()),
            "Gui.WeaponPanel.Sheep.Description");
  EXPECT_EQ(asserts.Count(), 0u);
  EquipData::Unload();
  EXPECT_EQ(std::string(EquipEnum::GetDescription(EquipEnum::kEquip_Sheep).c_str()),
            "** EQUIP DESCRIPTION NOT FOUND ADD ME IN TWEAK FILES **");
  EXPECT_TRUE(asserts.HasExpression("pData != NULL"));
}

// The shipped bazooka and grenade are held by meshes of their own names
// (the content tool's models), at the creature's right hand.
TEST(EquipDataShipped, TheBazookaAndTheGrenadeAreHeldAtTheHandByMeshesOfTheirNames) {
  equiptest::MountScripts();
  EquipData::Load();
  for (const auto& [iEquip, pszMesh] : {std::pair<int32_t, const char*>{EquipEnum::kEquip_Bazooka, "Bazooka"},
                                        std::pair<int32_t, const char*>{EquipEnum::kEquip_Grenade, "Grenade"}}) {
    SCOPED_TRACE(pszMesh);
    const QebScript::Datum* pEquip = EquipData::GetDatum(iEquip);
    ASSERT_NE(pEquip, nullptr);
    const QebScript::Datum* pPoser = pEquip->FindChild("Poser");
    ASSERT_NE(pPoser, nullptr);
    const char* pszResource = nullptr;
    const char* pszAttach = nullptr;
    ASSERT_EQ(QebScript::AsText(pPoser, "ResourceMesh", pszResource), S_OK);
    ASSERT_EQ(QebScript::AsText(pPoser, "AttachmentPoint", pszAttach), S_OK);
    EXPECT_STREQ(pszResource, pszMesh);
    EXPECT_STREQ(pszAttach, "Hand_R");
  }
  EquipData::Unload();
}

namespace EquipDataMergeCases {

using QebScript::Datum;

// The merge as first written: every default compared by name with every
// own child of the target. The look-up merge must build the same trees.
void MergeByScan(Datum* pTarget, Datum* pDefaults) {
  const uint32_t uOwn = pTarget->GetChildCount();
  for (uint32_t d = 0; d < pDefaults->GetChildCount(); ++d) {
    Datum* pDefault = pDefaults->GetChild(d);
    bool bFound = false;
    for (uint32_t t = 0; t < uOwn; ++t) {
      Datum* pChild = pTarget->GetChild(t);
      if (!(pChild->GetName() == pDefault->GetName())) continue;
      bFound = true;
      MergeByScan(pChild, pDefault);
    }
    if (!bFound) pTarget->AddChild(pDefault);
  }
}

QebPtr<Datum> ParseText(const std::string& text) {
  return Datum::Parse("merge", text.data(), text.data() + text.size());
}

// Pairs each node of one tree with the node at the same place in a copy.
void PairNodes(const Datum* pA, const Datum* pB, std::map<const Datum*, const Datum*>& pairs) {
  pairs[pA] = pB;
  ASSERT_EQ(pA->GetChildCount(), pB->GetChildCount());
  for (uint32_t i = 0; i < pA->GetChildCount(); ++i) PairNodes(pA->GetChild(i), pB->GetChild(i), pairs);
}

// The two merged trees hold the same text, and wherever one shares a node
// of its defaults the other shares the node at the same place of its own.
void ExpectSameMerge(const Datum* pA, const Datum* pB, const std::map<const Datum*, const Datum*>& defaults,
                     const std::string& path) {
  SCOPED_TRACE(path);
  const auto shared = defaults.find(pA);
  if (shared != defaults.end()) {
    EXPECT_EQ(shared->second, pB) << "a default is shared in one tree only";
    return;
  }
  for (const auto& entry : defaults) ASSERT_NE(entry.second, pB) << "a default is shared in one tree only";
  ASSERT_EQ(pA->GetChildCount(), pB->GetChildCount());
  EXPECT_STREQ(pA->GetNameText(), pB->GetNameText());
  EXPECT_STREQ(pA->GetValueText(), pB->GetValueText());
  for (uint32_t i = 0; i < pA->GetChildCount(); ++i)
    ExpectSameMerge(pA->GetChild(i), pB->GetChild(i), defaults, path + "/" + pA->GetChild(i)->GetNameText());
}

// Merges each of two copies of the target with its own copy of the
// defaults, by the scan and by EquipData::MergeDefaults, and compares.
void ExpectMergesAgree(const std::string& target, const std::string& defaults) {
  QebPtr<Datum> pScanTarget = ParseText(target), pScanDefaults = ParseText(defaults);
  QebPtr<Datum> pTarget = ParseText(target), pDefaults = ParseText(defaults);
  ASSERT_TRUE(pScanTarget && pScanDefaults && pTarget && pDefaults);
  std::map<const Datum*, const Datum*> pairs;
  PairNodes(pScanDefaults.Get(), pDefaults.Get(), pairs);
  MergeByScan(pScanTarget.Get(), pScanDefaults.Get());
  EquipData::MergeDefaults(pTarget.Get(), pDefaults.Get());
  EXPECT_EQ(std::string(pScanTarget->ToText().c_str()), std::string(pTarget->ToText().c_str()));
  // A merge may complete a shared default from a later same-named one.
  EXPECT_EQ(std::string(pScanDefaults->ToText().c_str()), std::string(pDefaults->ToText().c_str()));
  ExpectSameMerge(pScanTarget.Get(), pTarget.Get(), pairs, "");
}

class EquipDataMerge : public ::testing::Test {
 protected:
  void SetUp() override { Datum::InitSystem(); }
  void TearDown() override { Datum::ShutdownSystem(); }
};

}  // namespace EquipDataMergeCases

using EquipDataMergeCases::EquipDataMerge;

TEST_F(EquipDataMerge, TheLookUpMergeBuildsWhatComparingEveryNameBuilt) {
  // "K02v" and "K040" share a name hash; "K02v" and "K02V" are one name.
  ASSERT_EQ(QebScript::Token::CalcHash("K02v"), QebScript::Token::CalcHash("K040"));
  struct Case {
    const char* pszWhat;
    const char* pszTarget;
    const char* pszDefaults;
  };
  const Case kCases[] = {
      {"one key overridden, one taken", "T = { A = 5; }", "D = { A = 1; B = 2; }"},
      {"a block completed at every depth", "T = { G = { X = 3; In = { P = 1; } } }",
       "D = { G = { X = 1; Y = 2; In = { P = 0; Q = 9; } } Z = 4; }"},
      {"names that differ only in case", "T = { gadget = { a = 1; } VALUE = 2; }",
       "D = { Gadget = { A = 0; B = 0; } Value = 0; GADGET = { C = 0; } }"},
      {"different names of one hash", "T = { K02v = 1; }", "D = { K040 = 2; K02V = 3; }"},
      {"same-named own blocks, each completed", "T = { P = { X = 1; } P = { Y = 1; } p = { } Q = 1; }",
       "D = { P = { X = 0; Y = 0; Z = 0; } }"},
      {"same-named defaults the target lacks", "T = { Q = 1; }",
       "D = { P = { X = 0; } P = { X = 1; Y = 1; } }"},
      {"same-named defaults into one own block", "T = { P = { W = 1; } }",
       "D = { P = { X = { A = 0; } } P = { X = { B = 0; } Y = 1; } }"},
      {"an empty target", "T = { }", "D = { A = 1; G = { B = 2; } }"},
      {"empty defaults", "T = { A = 1; G = { B = 2; } }", "D = { }"},
      {"values on blocks and unnamed keys", "T = { G = 5 { X = 1; } }",
       "D = { G = 6 { X = 0; Y = 0; } H = 7; }"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    EquipDataMergeCases::ExpectMergesAgree(c.pszTarget, c.pszDefaults);
  }
}

// Every equipment file of the game data, merged with the shipped defaults.
TEST_F(EquipDataMerge, EveryShippedEquipmentMergesAsComparingEveryNameMerged) {
  equiptest::MountScripts();
  QebPtr<QebScript::Datum> pDefaults = QebScript::Datum::Load("scripts:/scripts/equip/defaults.txt");
  ASSERT_TRUE(pDefaults);
  const std::string defaults(pDefaults->ToText().c_str());
  for (int32_t id = 0; id < EquipEnum::kEquip_Max; ++id) {
    XString path;
    path.Format("scripts:/scripts/equip/%s.txt", EquipEnum::GetEquipName(id));
    QebPtr<QebScript::Datum> pTree = QebScript::Datum::Load(path.c_str());
    ASSERT_TRUE(pTree) << path.c_str();
    SCOPED_TRACE(EquipEnum::GetEquipName(id));
    EquipDataMergeCases::ExpectMergesAgree(std::string(pTree->ToText().c_str()), defaults);
  }
}
