#include "qeb/qebplatform/QebPlatformConfabTarg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/qeb/qebplatform/QebPlatformConfabMesh.h"
#include "tests/support/SourceData.h"

using namespace QebPlatform;
using confabmesh::Device;
using confabmesh::Mesh;

namespace {

std::vector<std::string>& Traces() {
  static std::vector<std::string> s_Lines;
  return s_Lines;
}
void KeepTrace(const char* pszLine) { Traces().emplace_back(pszLine); }
bool Traced(const std::string& strPart) {
  for (const std::string& line : Traces())
    if (line.find(strPart) != std::string::npos) return true;
  return false;
}

constexpr uint64_t kA = 0xA0, kB = 0xB0, kC = 0xC0;

uint64_t U64(const DataPageImpl* pPage, const char* pszField) {
  uint64_t u = 0;
  if (pPage) pPage->Get(pszField, u);
  return u;
}
uint32_t U32(const DataPageImpl* pPage, const char* pszField) {
  uint32_t u = 0;
  if (pPage) pPage->Get(pszField, u);
  return u;
}
bool Flag(const DataPageImpl* pPage, const char* pszField) {
  bool b = false;
  if (pPage) pPage->Get(pszField, b);
  return b;
}

class ConfabTargTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Mesh.Start(test_support::SourceDataFolder() + "/PlatformStore.txt"));
    Traces().clear();
    m_pOldHook = ConfabTarg::SetTraceHook(&KeepTrace);
  }
  void TearDown() override {
    ConfabTarg::SetTraceHook(m_pOldHook);
    m_Mesh.Stop();
  }
  // Host A with rival 1, B with rival 2 and (when asked) C with rival 3,
  // each joining once the ones before it are open.
  void OpenThree(bool bWithC = true) {
    Device& a = m_Mesh.Add(kA, kA, {{1, "Ann"}});
    ASSERT_TRUE(m_Mesh.RunUntil([&] { return a.IsOpen(); }));
    Device& b = m_Mesh.Add(kB, kA, {{2, "Bob"}});
    ASSERT_TRUE(m_Mesh.RunUntil([&] { return b.IsOpen(); }));
    if (!bWithC) return;
    Device& c = m_Mesh.Add(kC, kA, {{3, "Cat"}});
    ASSERT_TRUE(m_Mesh.RunUntil([&] { return c.IsOpen(); }));
    // The earlier devices insert the newcomer's rivals too.
    ASSERT_TRUE(m_Mesh.RunUntil([&] { return a.Inserted().size() == 3 && b.Inserted().size() == 3; }));
  }
  Device& Dev(uint64_t uUser) { return *m_Mesh.Find(uUser); }

  Mesh m_Mesh;
  ConfabTarg::TraceHook m_pOldHook = nullptr;
};

TEST_F(ConfabTargTest, DevicesOpenWithOneMasterAndTheSameRivals) {
  OpenThree();
  for (uint64_t uUser : {kA, kB, kC}) {
    Device& d = Dev(uUser);
    SCOPED_TRACE(uUser);
    EXPECT_TRUE(d.Confab->IsRunning());
    EXPECT_EQ(Flag(d.LastUp("ConfabOpenAck"), "Master"), uUser == kA);
    EXPECT_EQ(U64(d.LastUp("ConfabOpenAck"), "DeviceCode"), ~uUser);
    std::vector<uint64_t> rivals = d.Inserted();
    std::sort(rivals.begin(), rivals.end());
    EXPECT_EQ(rivals, (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(d.Confab->GetRemoteCount(), 3u);
    EXPECT_TRUE(d.Confab->IsRoaming());
    // Each inserted rival is also offered to the online part.
    EXPECT_GE(d.CountOffered("TargetInsertRival"), 3u);
  }
  // Only the master asks for reservations: one for each newcomer's rival.
  EXPECT_EQ(Dev(kA).CountOffered("ConfabReservationReq"), 3u);
  EXPECT_EQ(Dev(kB).CountOffered("ConfabReservationReq"), 0u);
  EXPECT_EQ(Dev(kA).Confab->GetReservations(), (std::vector<uint64_t>{1, 2, 3}));
  // The names travel with the rivals.
  const DataPageImpl* pInsert = nullptr;
  for (const ImplPtr<DataPageImpl>& p : Dev(kC).Up)
    if (p->GetCode() == FieldKey("ConfabInsertRival") && U64(p.Get(), "RivalCode") == 2) pInsert = p.Get();
  ASSERT_TRUE(pInsert);
  XtsString name;
  pInsert->Get("RivalName", name);
  EXPECT_STREQ(name.GetText(), "Bob");
  EXPECT_EQ(U64(pInsert, "DeviceCode"), ~kB);
}

TEST_F(ConfabTargTest, NewcomerIsSyncedOnlyWhenLinkedBothWaysWithEveryEarlierDevice) {
  OpenThree(false);
  Device& a = Dev(kA);
  Device& c = m_Mesh.Add(kC, kA, {{3, "Cat"}});
  // At the pass where the master first counts C as synced, every link up
  // to C's place is held both ways; before it, C got no sync at all.
  bool bChecked = false;
  for (int i = 0; i < 3000 && !bChecked; ++i) {
    m_Mesh.Pass();
    RemoteTarg* pC = a.Confab->FindRemote(~kC);
    if (!pC || !pC->IsSynced()) {
      EXPECT_EQ(c.CountUp("ConfabInsertRival"), 0u);
      continue;
    }
    bChecked = true;
    for (uint64_t uOther : {kA, kB, kC}) {
      RemoteTarg* pV = a.Confab->FindRemote(~uOther);
      ASSERT_TRUE(pV);
      EXPECT_TRUE(pC->HasLink(~uOther)) << uOther;
      EXPECT_TRUE(pV->HasLink(~kC)) << uOther;
    }
  }
  EXPECT_TRUE(bChecked);
  EXPECT_TRUE(Traced("waiting for the link"));
  EXPECT_TRUE(m_Mesh.RunUntil([&] { return c.IsOpen(); }));
}

TEST_F(ConfabTargTest, MatchMessagesReachEveryDeviceAndRivalMessagesOnlyTheirOwn) {
  OpenThree();
  ImplPtr<DataPageImpl> inner = m_Mesh.NewPage("EventSmall");
  inner->Set("Value", 42u);
  ImplPtr<DataPageImpl> all = m_Mesh.NewPage("ConfabMatchMessage");
  all->SetPage("Message", inner.Get());
  EXPECT_TRUE(Dev(kB).Confab->HandlePage(all.Get()));
  ImplPtr<DataPageImpl> one = m_Mesh.NewPage("ConfabRivalMessage");
  one->MustSetUint64("RivalCode", 3);
  one->SetPage("Message", inner.Get());
  EXPECT_TRUE(Dev(kA).Confab->HandlePage(one.Get()));
  ASSERT_TRUE(m_Mesh.RunUntil([&] {
    return Dev(kA).CountUp("ConfabMatchMessage") && Dev(kB).CountUp("ConfabMatchMessage") &&
           Dev(kC).CountUp("ConfabMatchMessage") && Dev(kC).CountUp("ConfabRivalMessage");
  }));
  m_Mesh.RunUntil([] { return false; }, 1.0f);
  for (uint64_t uUser : {kA, kB, kC}) {
    EXPECT_EQ(Dev(uUser).CountUp("ConfabMatchMessage"), 1u);
    EXPECT_EQ(Dev(uUser).CountUp("ConfabRivalMessage"), uUser == kC ? 1u : 0u);
    // Each arrives marked with the device of the link it came on, and
    // whether that is the master's: B's everywhere (B's own included), not
    // the master's.
    const ImplPtr<DataPageImpl> up = Dev(uUser).LastUp("ConfabMatchMessage");
    EXPECT_EQ(up->GetOriginDevice(), ~kB);
    EXPECT_FALSE(up->IsFromMaster());
  }
  // The master A's rival message to C.
  EXPECT_EQ(Dev(kC).LastUp("ConfabRivalMessage")->GetOriginDevice(), ~kA);
  EXPECT_TRUE(Dev(kC).LastUp("ConfabRivalMessage")->IsFromMaster());
  ImplPtr<DataPageImpl> got;
  Dev(kC).LastUp("ConfabMatchMessage")->GetPage("Message", got);
  ASSERT_TRUE(got);
  EXPECT_EQ(U32(got.Get(), "Value"), 42u);
  // A rival nobody plays: traced, nothing sent.
  one->MustSetUint64("RivalCode", 99);
  Dev(kA).Confab->HandlePage(one.Get());
  EXPECT_TRUE(Traced("failed to send rival message"));
}

TEST_F(ConfabTargTest, LosingTheMasterElectsTheSmallestDeviceOrStopsWithoutRoaming) {
  for (const bool bRoam : {true, false}) {
    SCOPED_TRACE(bRoam);
    OpenThree();
    if (!bRoam)
      for (uint64_t uUser : {kB, kC}) {
        ImplPtr<DataPageImpl> roam = m_Mesh.NewPage("ConfabRoamReq");
        roam->Set("YesNo", false);
        Dev(uUser).Confab->HandlePage(roam.Get());
      }
    Dev(kA).bUp = false;
    // The others' sockets to A die when nothing comes from it any more.
    ASSERT_TRUE(m_Mesh.RunUntil([&] {
      for (uint64_t uUser : {kB, kC})
        if (!Dev(uUser).Confab->IsDead() && Dev(uUser).Confab->FindRemote(~kA)) return false;
      return true;
    }));
    if (bRoam) {
      // C's device code (~0xC0) is the smaller: it leads now, on both.
      for (uint64_t uUser : {kB, kC}) {
        ASSERT_TRUE(Dev(uUser).LastUp("ConfabMasterSyn")) << uUser;
        EXPECT_EQ(Flag(Dev(uUser).LastUp("ConfabMasterSyn"), "Master"), uUser == kC);
        EXPECT_EQ(Dev(uUser).Confab->GetMaster()->GetThatDeviceCode(), ~kC);
        EXPECT_TRUE(Dev(uUser).Confab->IsRunning());
        // A's rival left both.
        ASSERT_TRUE(Dev(uUser).LastUp("ConfabRemoveRival"));
        EXPECT_EQ(U64(Dev(uUser).LastUp("ConfabRemoveRival"), "RivalCode"), 1u);
      }
    } else {
      for (uint64_t uUser : {kB, kC}) {
        EXPECT_TRUE(Dev(uUser).Confab->IsDead());
        EXPECT_EQ(U32(Dev(uUser).LastUp("ConfabStopRst"), "Result"), kResult_MatchNotFound);
        EXPECT_EQ(Dev(uUser).CountUp("ConfabMasterSyn"), 0u);
      }
    }
    m_Mesh.Stop();
    ASSERT_TRUE(m_Mesh.Start(test_support::SourceDataFolder() + "/PlatformStore.txt"));
  }
}

TEST_F(ConfabTargTest, NoMasterDataStopsAfterNinetySecondsAndTheWatchdogFreezesThePump) {
  // The host's sockets answer, its confab never sends its data.
  Device& a = m_Mesh.Add(kA, kA, {{1, "Ann"}});
  ASSERT_TRUE(m_Mesh.RunUntil([&] { return a.IsOpen(); }));
  a.bPaused = true;
  Device& b = m_Mesh.Add(kB, kA, {{2, "Bob"}});
  m_Mesh.FeedWatchdog(false);
  // 60 s without a watchdog page: the pump stops, and so do its time-outs.
  m_Mesh.RunUntil([] { return false; }, 200.0f, 0.1f);
  EXPECT_EQ(b.Confab->GetWatchdog(), 0u);
  EXPECT_EQ(b.CountUp("ConfabStopRst"), 0u);
  EXPECT_FALSE(b.Confab->IsDead());
  // The next watchdog page wakes it, and the expired wait ends it.
  m_Mesh.FeedWatchdog(true);
  ASSERT_TRUE(m_Mesh.RunUntil([&] { return b.Confab->IsDead(); }, 5.0f));
  EXPECT_EQ(U32(b.LastUp("ConfabStopRst"), "Result"), kResult_MatchNotFound);

  // Fed all along, the wait ends after 90 s.
  Device& c = m_Mesh.Add(kC, kA, {{3, "Cat"}});
  const float fStart = confabmesh::ClockValue();
  ASSERT_TRUE(m_Mesh.RunUntil([&] { return c.Confab->IsDead(); }, 120.0f, 0.1f));
  EXPECT_GE(confabmesh::ClockValue() - fStart, 90.0f);
  EXPECT_EQ(U32(c.LastUp("ConfabStopRst"), "Result"), kResult_MatchNotFound);
}

TEST_F(ConfabTargTest, ASocketArrivingWhileLockedEndsAndNeverBecomesARemote) {
  // A confab is locked from construction until its pump starts.
  Device& lone = m_Mesh.Add(kC, kC, {{3, "Cat"}});
  ImplPtr<SocketTarg> early = new confabmesh::MeshSocket(&m_Mesh, kC, kB);
  lone.Confab->AddRemote(early.Get());
  EXPECT_EQ(early->GetResult(), kResult_ConfabLocked);
  EXPECT_EQ(lone.Confab->GetRemoteCount(), 0u);
  m_Mesh.Stop();
  ASSERT_TRUE(m_Mesh.Start(test_support::SourceDataFolder() + "/PlatformStore.txt"));

  // The game locks an open confab: a newcomer's socket fails at the master.
  OpenThree(false);
  ImplPtr<DataPageImpl> lock = m_Mesh.NewPage("ConfabLockReq");
  lock->Set("YesNo", true);
  Dev(kA).Confab->HandlePage(lock.Get());
  EXPECT_TRUE(Dev(kA).Confab->IsLocked());
  Device& c = m_Mesh.Add(kC, kA, {{3, "Cat"}});
  m_Mesh.RunUntil([] { return false; }, 3.0f);
  EXPECT_EQ(Dev(kA).Confab->GetRemoteCount(), 2u);
  ASSERT_TRUE(Dev(kA).Sockets.count(kC));
  EXPECT_EQ(Dev(kA).Sockets[kC]->GetResult(), kResult_ConfabLocked);
  EXPECT_FALSE(c.IsOpen());
}

TEST_F(ConfabTargTest, ARefusedReservationReleasesTheAcceptedOnesAndBlocksTheDevice) {
  struct Case {
    const char* pszWhat;
    std::vector<confabmesh::Rival> rivals;
    uint32_t uAsked;
    std::vector<uint64_t> released;
  };
  const Case cases[] = {
      {"second of three refused", {{2, "Bob"}, {12, "Bea"}, {22, "Bo"}}, 2, {2}},
      {"no rivals", {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    Device& a = m_Mesh.Add(kA, kA, {{1, "Ann"}});
    a.Refused.insert(12);
    ASSERT_TRUE(m_Mesh.RunUntil([&] { return a.IsOpen(); }));
    a.Offered.clear();
    Device& b = m_Mesh.Add(kB, kA, c.rivals);
    ASSERT_TRUE(m_Mesh.RunUntil([&] { return a.Confab->FindRemote(~kB) && a.Confab->FindRemote(~kB)->GetConfabData(); }));
    RemoteTarg* pB = a.Confab->FindRemote(~kB);
    EXPECT_EQ(pB->GetResult(), kResult_RivalBlocked);
    EXPECT_EQ(a.CountOffered("ConfabReservationReq"), c.uAsked);
    std::vector<uint64_t> released;
    for (const ImplPtr<DataPageImpl>& p : a.Offered)
      if (p->GetCode() == FieldKey("ConfabReservationRst")) released.push_back(U64(p.Get(), "RivalCode"));
    EXPECT_EQ(released, c.released);
    EXPECT_EQ(a.Confab->GetReservations(), (std::vector<uint64_t>{1}));
    m_Mesh.RunUntil([] { return false; }, 2.0f);
    EXPECT_FALSE(b.IsOpen());
    EXPECT_EQ(a.Inserted(), (std::vector<uint64_t>{1}));
    m_Mesh.Stop();
    ASSERT_TRUE(m_Mesh.Start(test_support::SourceDataFolder() + "/PlatformStore.txt"));
  }
}

TEST_F(ConfabTargTest, OnlyTheMastersRivalKicks) {
  OpenThree();
  auto Kick = [&](uint64_t uOn, uint64_t uKick, uint64_t uKicker) {
    ImplPtr<DataPageImpl> kick = m_Mesh.NewPage("ConfabRivalKickReq");
    kick->MustSetUint64("RivalKick", uKick);
    kick->MustSetUint64("RivalKicker", uKicker);
    kick->MustSetUint32("RivalKickReason", 7);
    Dev(uOn).Confab->HandlePage(kick.Get());
  };
  // B's rival asks B's confab to kick C's: B is not the master.
  Kick(kB, 3, 2);
  // On the master, a kicker that is not the master's rival.
  Kick(kA, 3, 2);
  m_Mesh.RunUntil([] { return false; }, 2.0f);
  for (uint64_t uUser : {kA, kB, kC}) EXPECT_EQ(Dev(uUser).CountUp("ConfabRemoveRival"), 0u) << uUser;
  EXPECT_EQ(Dev(kA).Confab->GetKickCount(), 0u);

  // The master's own rival kicks C: the others drop C's rival with the reason.
  Kick(kA, 3, 1);
  EXPECT_EQ(Dev(kA).Confab->GetKickCount(), 1u);
  ASSERT_TRUE(m_Mesh.RunUntil([&] { return Dev(kB).CountUp("ConfabRemoveRival") == 1; }));
  const DataPageImpl* pRemove = Dev(kB).LastUp("ConfabRemoveRival");
  EXPECT_EQ(U64(pRemove, "RivalCode"), 3u);
  EXPECT_EQ(U32(pRemove, "Result"), kResult_RemoteKicked);
  EXPECT_EQ(U32(pRemove, "Extra"), 7u);
  EXPECT_TRUE(Traced("has been kicked by the Master (reason: 7)"));
  // The kicked device lost its own remote by a kick: it does not fail.
  EXPECT_EQ(Dev(kC).CountUp("ConfabStopRst"), 0u);
  // The kick list lets go after 5 s.
  m_Mesh.RunUntil([] { return false; }, 6.0f);
  EXPECT_EQ(Dev(kA).Confab->GetKickCount(), 0u);
}

// The online part ends a rival's remote with a result (the store lobby's
// kick ends this device's own): another device's remote ends quietly, this
// device's own makes its confab stop, failed.
TEST_F(ConfabTargTest, KillingARivalEndsItsRemoteAndThisDevicesOwnStopsTheConfab) {
  OpenThree();
  Dev(kB).Confab->KillRival(99, kResult_ConfabKicked);  // nobody's: nothing happens
  Dev(kB).Confab->KillRival(3, kResult_ConfabKicked);    // C's, as B sees it
  ASSERT_TRUE(m_Mesh.RunUntil([&] { return Dev(kB).CountUp("ConfabRemoveRival") == 1; }));
  EXPECT_EQ(U64(Dev(kB).LastUp("ConfabRemoveRival"), "RivalCode"), 3u);
  EXPECT_EQ(U32(Dev(kB).LastUp("ConfabRemoveRival"), "Result"), kResult_ConfabKicked);
  EXPECT_EQ(Dev(kB).CountUp("ConfabStopRst"), 0u);
  EXPECT_TRUE(Traced("killing '"));

  Dev(kC).Confab->KillRival(3, kResult_ConfabKicked);  // C's own
  ASSERT_TRUE(m_Mesh.RunUntil([&] { return Dev(kC).CountUp("ConfabStopRst") == 1; }));
  EXPECT_EQ(U32(Dev(kC).LastUp("ConfabStopRst"), "Result"), kResult_ConfabFailed);
  EXPECT_FALSE(Dev(kC).Confab->IsRunning());
}

// Pages from a remote are taken only from the device that may send them.
TEST_F(ConfabTargTest, RemotesAreHeldToWhatTheirDeviceMaySay) {
  OpenThree();
  Device& c = Dev(kC);
  const uint64_t kStranger = 0xD0;
  struct Case {
    const char* pszWhat;
    uint64_t uVia;  // the device whose remote on C carries the page
    bool bOpensSocket;
  };
  const Case cases[] = {{"from a device that is not the master", kB, false}, {"from the master", kA, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pszWhat);
    c.Offered.clear();
    ImplPtr<DataPageImpl> forged = m_Mesh.OwnConfabData(kStranger, 0x1000, {{9, "Eve"}});
    Dev(k.uVia).Confab->FindRemote(~kC)->Queue(forged.Get());
    m_Mesh.RunUntil([] { return false; }, 1.0f);
    EXPECT_EQ(c.CountOffered("ConfabData"), k.bOpensSocket ? 1u : 0u);
    EXPECT_EQ(c.Sockets.count(kStranger), k.bOpensSocket ? 1u : 0u);
  }
  EXPECT_TRUE(Traced("refused: it is not the master"));

  // B claims a link from A's device, a sync and the game's own kick: all
  // ignored on C.
  RemoteTarg* pBonC = Dev(kB).Confab->FindRemote(~kC);
  ImplPtr<DataPageImpl> link = m_Mesh.NewPage("ConfabLink");
  link->MustSetUint64("SourceDeviceCode", ~kA);
  link->MustSetUint64("TargetDeviceCode", 0x1234);
  pBonC->Queue(link.Get());
  ImplPtr<DataPageImpl> kick = m_Mesh.NewPage("ConfabDeviceKick");
  kick->MustSetUint64("SourceDeviceCode", ~kB);
  kick->MustSetUint64("TargetDeviceCode", ~kA);
  pBonC->Queue(kick.Get());
  ImplPtr<DataPageImpl> lock = m_Mesh.NewPage("ConfabLockReq");
  lock->Set("YesNo", true);
  pBonC->Queue(lock.Get());
  m_Mesh.RunUntil([] { return false; }, 1.0f);
  EXPECT_FALSE(c.Confab->FindRemote(~kA)->HasLink(0x1234));
  EXPECT_EQ(c.Confab->FindRemote(~kA)->GetResult(), kResult_Running);
  EXPECT_FALSE(c.Confab->IsLocked());
  EXPECT_TRUE(Traced("it is not that device"));
  EXPECT_TRUE(Traced("its sync or kick was ignored"));
  EXPECT_TRUE(Traced("a request only the game makes"));
}

}  // namespace
