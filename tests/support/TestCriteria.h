// Criteria for tests: a kind that records what reaches it (events with their
// values, updates) and whose answers a test sets, installed in the factory
// under a type for the time of a test; and a recorder that watches every
// event sent for the primary user through one immediate criterion.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "game/input/UserMan.h"
#include "game/progression/CriteriaFactory.h"
#include "game/progression/CriteriaMan.h"
#include "game/progression/MilestoneMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

namespace test_criteria {

// A copied event value.
struct StoredValue {
  int32_t m_eType = CriterionValue::kCVT_Unset;
  uint32_t m_uValue = 0;  // bool and uint32
  float m_fValue = 0.0f;
  std::string m_Text;
};

struct RecordedEvent {
  uint32_t uEvent = kNumCriterionEvents;
  std::vector<StoredValue> values;
};

inline StoredValue Store(const CriterionValue& value) {
  StoredValue stored;
  stored.m_eType = value.m_eType;
  if (value.m_pValue == nullptr) return stored;
  switch (value.m_eType) {
    case CriterionValue::kCVT_bool: stored.m_uValue = *static_cast<const bool*>(value.m_pValue) ? 1u : 0u; break;
    case CriterionValue::kCVT_uint32: std::memcpy(&stored.m_uValue, value.m_pValue, sizeof(uint32_t)); break;
    case CriterionValue::kCVT_float32: std::memcpy(&stored.m_fValue, value.m_pValue, sizeof(float)); break;
    case CriterionValue::kCVT_xstringP: stored.m_Text = static_cast<const XString*>(value.m_pValue)->c_str(); break;
    default: break;
  }
  return stored;
}

// What a test criterion does and answers. Its type says whether it is
// immediate (kImmediateType, "CurrentMission") or deferred (kType,
// "CrateCollected"); the rest is read from its block: "?Scalars", "?Strings", "?Max", "?Count", "?CompleteAt"
// (events until complete; 0 never), "?Float" (float progress), "?Events"
// (the event mask it takes; every event without it).
class TestCriterion : public Criterion {
 public:
  TestCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iFilter, bool bImmediate)
      : Criterion(gamer, uIndex, iFilter), m_bImmediate(bImmediate) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override {
    QebScript::ToNumber(pDatum, "?Scalars", m_uScalars);
    QebScript::ToNumber(pDatum, "?Strings", m_uStrings);
    QebScript::ToNumber(pDatum, "?Max", m_uMax);
    QebScript::ToNumber(pDatum, "?CompleteAt", m_uCompleteAt);
    QebScript::ToBool(pDatum, "?Float", m_bFloat);
    QebScript::ToBool(pDatum, "?Flag", m_bFlag);
    QebScript::ToNumber(pDatum, "?Events", m_uEventMask);
    if (const QebScript::Datum* pSaved = ReadSavedState(strSection, strOwner))
      QebScript::ToNumber(pSaved, "?Count", m_uCount);
    Log().push_back(this);
  }
  void OnEvent(uint32_t uEvent, CriterionValues values) override {
    RecordedEvent event;
    event.uEvent = uEvent;
    for (const CriterionValue& value : values) event.values.push_back(Store(value));
    m_Events.push_back(event);
    ++m_uCount;
    if (m_uCompleteAt != 0 && m_uCount >= m_uCompleteAt && !m_bComplete) CompleteNow();
  }
  void Update(float) override { ++m_uUpdates; }
  void OnRemove() override { ++RemovedCount(); }
  CriterionType GetType() const override { return m_bImmediate ? kImmediateType : kType; }
  bool IsImmediate() const override { return m_bImmediate; }
  uint32_t GetEventMask() const override { return m_uEventMask; }
  uint32_t GetMaxScalarValues() const override { return m_uScalars; }
  uint32_t GetMaxStringValues() const override { return m_uStrings; }
  void GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const override {
    if (m_bFlag) return Criterion::GetProgress(rCurrent, rMaximum);
    if (m_bFloat) {
      m_fCurrent = static_cast<float>(m_uCount) * 0.5f;
      m_fMax = static_cast<float>(m_uMax);
      rCurrent = {CriterionValue::kCVT_float32, &m_fCurrent};
      rMaximum = {CriterionValue::kCVT_float32, &m_fMax};
      return;
    }
    rCurrent = {CriterionValue::kCVT_uint32, &m_uCount};
    rMaximum = {CriterionValue::kCVT_uint32, &m_uMax};
  }
  void SetCount(uint32_t uCount) { m_uCount = uCount; }
  void ForceComplete(bool b) { SetComplete(b); }

  static constexpr CriterionType kType = kCT_CrateCollected;
  static constexpr CriterionType kImmediateType = kCT_CurrentMission;
  static std::vector<TestCriterion*>& Log() {
    static std::vector<TestCriterion*> s_Log;
    return s_Log;
  }
  static uint32_t& RemovedCount() {
    static uint32_t s_uRemoved = 0;
    return s_uRemoved;
  }

  std::vector<RecordedEvent> m_Events;
  uint32_t m_uUpdates = 0;
  uint32_t m_uCount = 0;

 protected:
  void BuildState(QebScript::Datum* pNode) const override { AddStateNumber(pNode, "Count", m_uCount); }

 private:
  bool m_bImmediate = false;
  bool m_bFloat = false;
  bool m_bFlag = false;
  uint32_t m_uScalars = 0;
  uint32_t m_uStrings = 0;
  uint32_t m_uMax = 1;
  uint32_t m_uCompleteAt = 0;
  uint32_t m_uEventMask = kAllEvents;
  mutable float m_fCurrent = 0.0f;
  mutable float m_fMax = 0.0f;
};

// Installs TestCriterion under its two types while it lives.
class TestKindScope {
 public:
  TestKindScope() {
    TestCriterion::Log().clear();
    TestCriterion::RemovedCount() = 0;
    m_pfnPrevious = CriteriaFactory::SetMaker(
        TestCriterion::kType, [](const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iFilter) -> Criterion* {
          return new TestCriterion(gamer, uIndex, iFilter, false);
        });
    m_pfnPreviousImmediate = CriteriaFactory::SetMaker(
        TestCriterion::kImmediateType,
        [](const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iFilter) -> Criterion* {
          return new TestCriterion(gamer, uIndex, iFilter, true);
        });
  }
  ~TestKindScope() {
    CriteriaFactory::SetMaker(TestCriterion::kType, m_pfnPrevious);
    CriteriaFactory::SetMaker(TestCriterion::kImmediateType, m_pfnPreviousImmediate);
    TestCriterion::Log().clear();
  }
  TestKindScope(const TestKindScope&) = delete;
  TestKindScope& operator=(const TestKindScope&) = delete;

 private:
  CriteriaFactory::Maker m_pfnPrevious = nullptr;
  CriteriaFactory::Maker m_pfnPreviousImmediate = nullptr;
};

// Adds one criterion of every kind the factory makes for the gamer, each
// reading a block of every kind's keys (each kind reads the ones it knows),
// with uCount as its count: uCriteria criteria, the kinds in turn (or only
// iOnlyType); gives the number of kinds.
inline uint32_t AddEveryKind(CriteriaMan& criteria, const QebPlatform::Gamer& gamer, uint32_t uCount,
                             uint32_t uCriteria, int32_t iOnlyType = -1) {
  std::vector<int32_t> types;
  for (int32_t iType = 0; iType < kCT_Invalid; ++iType)
    if (CriteriaFactory::GetMaker(iType) != nullptr && (iOnlyType < 0 || iType == iOnlyType)) types.push_back(iType);
  const std::string strCount = std::to_string(uCount);
  for (uint32_t u = 0; u < uCriteria && !types.empty(); ++u) {
    const std::string strBlock =
        std::string("Root = { ") + Criterion::GetTypeName(types[u % types.size()]) + " = { Count = " + strCount +
        "; NumKills = " + strCount +
        "; ZarnID = 4; ZarnToKillID = 4; Weapon = \"Bazooka\"; Weapon = \"Grenade\"; Persist = 1; "
        "Instant = 1; Type = \"Local\"; Rank = 3; MissionID = 12; NeedRestart = 1; NeedsWin = 1; "
        "LossResetsCount = 1; SuddenDeath = 1; ShouldBeSuddenDeath = true; OnlineOnly = 1; Seconds = 5.0; "
        "Vehicle = \"Tank\"; AnyLevel = 1; Wep = \"Bazooka\"; RequiredHealth = 50; Objectives = { O = \"A\"; } } }";
    QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("kinds", strBlock.data(), strBlock.data() + strBlock.size());
    if (pTree && pTree->GetChildCount() != 0) criteria.AddCriterion(gamer, "Milestones", "Kinds", u + 1, pTree->GetChild(0u), -1);
  }
  return static_cast<uint32_t>(types.size());
}

inline QebPtr<QebScript::Datum> ParseBlock(const std::string& strBlock) {
  const std::string strText = "Root = { " + strBlock + " }";
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("test", strText.c_str(), strText.c_str() + strText.size());
  return pTree && pTree->GetChildCount() != 0 ? QebPtr<QebScript::Datum>(pTree->GetChild(0u)) : QebPtr<QebScript::Datum>();
}

// The primary user's gamer; a local one is signed in when there is none
// (and *pbSignedIn set).
inline QebPlatform::Gamer EnsurePrimaryGamer(uint64_t uCode = 0xC417, bool* pbSignedIn = nullptr) {
  QebPlatform::Gamer gamer = MilestoneMan::GetPrimaryGamer();
  if (gamer.IsValid()) return gamer;
  if (pbSignedIn != nullptr) *pbSignedIn = true;
  UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(uCode), 0));
  UserMan::GetInstance()->SetPrimaryPeep(0);
  return MilestoneMan::GetPrimaryGamer();
}

// Watches every event sent for the primary user: one immediate test
// criterion, added and initialised when the recorder is made. A user it had
// to sign in for that is signed out again when it ends.
class CriterionEventRecorder {
 public:
  explicit CriterionEventRecorder(CriteriaMan& criteria, uint64_t uCode = 0xC417) {
    const QebPlatform::Gamer gamer = EnsurePrimaryGamer(uCode, &m_bSignedIn);
    QebPtr<QebScript::Datum> pBlock = ParseBlock("CurrentMission = { }");
    const int32_t iSlot = criteria.AddCriterion(gamer, "Milestones", "Recorder", 1, pBlock.Get(), -1);
    criteria.InitialiseGamer(gamer);
    m_pCriterion = TestCriterion::Log().empty() || iSlot < 0 ? nullptr : TestCriterion::Log().back();
  }
  ~CriterionEventRecorder() {
    if (m_bSignedIn) UserMan::GetInstance()->Clear();
  }
  CriterionEventRecorder(const CriterionEventRecorder&) = delete;
  CriterionEventRecorder& operator=(const CriterionEventRecorder&) = delete;
  bool IsAttached() const { return m_pCriterion != nullptr; }
  uint32_t GetTotalEventCount() const { return m_pCriterion != nullptr ? static_cast<uint32_t>(m_pCriterion->m_Events.size()) : 0; }
  uint32_t GetEventCount(uint32_t uEvent) const {
    uint32_t uCount = 0;
    if (m_pCriterion != nullptr)
      for (const RecordedEvent& e : m_pCriterion->m_Events) uCount += e.uEvent == uEvent ? 1u : 0u;
    return uCount;
  }
  uint32_t GetLastEvent() const { return Last() != nullptr ? Last()->uEvent : kNumCriterionEvents; }
  uint32_t GetLastValueCount() const { return Last() != nullptr ? static_cast<uint32_t>(Last()->values.size()) : 0; }
  const StoredValue& GetLastValue(uint32_t u) const {
    static const StoredValue s_Unset;
    return Last() != nullptr && u < Last()->values.size() ? Last()->values[u] : s_Unset;
  }

 private:
  const RecordedEvent* Last() const {
    return m_pCriterion != nullptr && !m_pCriterion->m_Events.empty() ? &m_pCriterion->m_Events.back() : nullptr;
  }
  TestKindScope m_Kind;
  TestCriterion* m_pCriterion = nullptr;
  bool m_bSignedIn = false;
};

}  // namespace test_criteria
