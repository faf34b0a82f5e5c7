// The criteria manager: owns every criterion of every signed-in gamer,
// creates them for the milestones, queues the criterion events the match
// sends per gamer and delivers them on its logical update, answers progress
// and completion for the milestones, and writes the state of every changed
// criterion when the save manager saves.
//
// An engine service and a singleton. Per gamer: criteria in slots (a removed
// one leaves a free slot that the next addition reuses); "immediate" ones get
// each event as it is sent, the others ("deferred") get the queued events on
// the update, at most 10 gamer records and 50 events per record per tick,
// and an Update in slices of 50 per record per tick. Event records are made
// ahead (50 per gamer) and recycled, so sending copies values into fixed
// slots and allocates only when more than 50 events wait.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/progression/Criterion.h"
#include "qeb/xapp/Service.h"
#include "qeb/xbase/XString.h"

namespace QebScript {
class Datum;
}

inline constexpr GUID CLSID_CriteriaMan = {0x3E8A51C4, 0x6D27, 0x4B90, {0x9F, 0x1B, 0x72, 0xC4, 0x05, 0xE8, 0x3A, 0xD6}};

class CriteriaMan : public Service {
  QEB_DECLARE_CLASS_RECORD(CriteriaMan, XServiceClass)

 public:
  static constexpr uint32_t kEventRecords = 50;     // made per gamer at initialisation
  static constexpr uint32_t kEventsPerTick = 50;    // delivered per gamer record per tick
  static constexpr uint32_t kRecordsPerTick = 10;   // gamer records served per tick
  static constexpr uint32_t kPassSlice = 50;        // deferred criteria updated per record per tick
  // Every event record carries this many scalar entries, whatever the
  // criteria read: the tallies send up to seven values, and a criterion that
  // reads past what was sent sees unset entries.
  static constexpr uint32_t kMaxScalarValues = 7;
  static constexpr uint32_t kMaxStringValues = 7;
  static constexpr uint32_t kMaxEntries = kMaxScalarValues + kMaxStringValues;
  // Events waiting for one gamer beyond this are dropped (reported once):
  // the queue never grows without bound.
  static constexpr uint32_t kMaxQueuedEvents = 4096;

  // One event record: the event id (kNumCriterionEvents when free) and its
  // values, which point into the record's own storage.
  struct QueuedEvent {
    union Scalar {
      bool b;
      uint32_t u;
      float f;
    };
    uint32_t m_eEvent = kNumCriterionEvents;
    uint32_t m_uScalarCount = 0;
    uint32_t m_uStringCount = 0;
    uint32_t m_uEntries = kMaxScalarValues;  // scalar entries, then the string entries
    std::array<Scalar, kMaxScalarValues> m_aScalars{};
    std::array<XString, kMaxStringValues> m_aStrings;
    std::array<CriterionValue, kMaxEntries> m_aValues{};

    explicit QueuedEvent(uint32_t uStringCapacity);
    void Reset();
    CriterionValues GetValues() const { return CriterionValues(m_aValues.data(), m_uEntries); }
  };

  // The criteria and events of one gamer.
  struct GamerCriteria {
    std::vector<std::unique_ptr<Criterion>> m_Criteria;  // by slot; null = free
    // Event records in a ring: m_uQueuedCount waiting from m_uHead on, the
    // rest free.
    std::vector<std::unique_ptr<QueuedEvent>> m_Queue;
    uint32_t m_uHead = 0;
    std::vector<uint32_t> m_Immediate;
    std::vector<uint32_t> m_Deferred;
    // The events each deferred criterion takes (TakenEvents), beside its
    // slot in m_Deferred: a delivery passes over the criteria that take
    // none of its batch without reaching them.
    std::vector<uint32_t> m_DeferredEvents;
    // A criterion of one delivery and the events it takes.
    struct Receiver {
      Criterion* pCriterion;
      uint32_t uEventMask;
    };
    std::vector<Receiver> m_Receivers;  // of one delivery, kept for its capacity
    QebPlatform::Gamer m_Gamer;
    uint32_t m_uMaxStringValues = 0;
    uint32_t m_uMaxScalarValues = 0;
    uint32_t m_uMaxValues = 0;
    uint32_t m_uPassFirst = 0;
    uint32_t m_uPassEnd = 0;
    uint32_t m_uQueuedCount = 0;
    bool m_bInitialised = false;
    bool m_bPassComplete = true;
    bool m_bQueueFullReported = false;

    Criterion* Get(int32_t iSlot) const;
    QueuedEvent& At(uint32_t uPosition) const { return *m_Queue[(m_uHead + uPosition) % m_Queue.size()]; }
  };

  // A second instance is reported and takes the first one's place.
  CriteriaMan();
  ~CriteriaMan() override;
  CriteriaMan(const CriteriaMan&) = delete;
  CriteriaMan& operator=(const CriteriaMan&) = delete;
  static CriteriaMan* GetInstance() { return spTheInstance; }

  float LogicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return kWantsLogicalUpdates; }
  // The service's own pair: the update window back to 0..0, and every gamer
  // record dropped.
  virtual void ResetUpdateWindow();
  virtual void RemoveAllGamers();

  // Creates a criterion from its block (the block's name is its type) for
  // the gamer; the slot number, or -1 once the gamer is initialised or for a
  // type that makes nothing.
  int32_t AddCriterion(const QebPlatform::Gamer& gamer, const XString& strSection, const XString& strOwner,
                       uint32_t uIndex, const QebScript::Datum* pDatum, int32_t iMissionFilter);
  // Makes the gamer's event records and opens delivery; once per gamer.
  void InitialiseGamer(const QebPlatform::Gamer& gamer);
  // Queues the event for the gamer and hands it at once to its immediate
  // criteria; nothing for a gamer without criteria.
  void SendEvent(const QebPlatform::Gamer& gamer, uint32_t uEvent, const CriterionValue* pValues, uint32_t uCount);
  void GetProgress(const QebPlatform::Gamer& gamer, int32_t iSlot, CriterionValue& rCurrent,
                   CriterionValue& rMaximum) const;
  bool IsComplete(const QebPlatform::Gamer& gamer, int32_t iSlot, bool bNewlyOnly) const;
  void RemoveCriterion(const QebPlatform::Gamer& gamer, int32_t iSlot);

  // The save pass: every deferred criterion gets an Update between
  // PrepareSave and IsSavePassComplete; then the changed states are written,
  // through one copy of each gamer's main data.
  void PrepareSave();
  bool IsSavePassComplete() const;
  void WriteChangedStates();

  uint32_t GetGamerCount() const { return static_cast<uint32_t>(m_Gamers.size()); }
  const GamerCriteria* FindGamer(const QebPlatform::Gamer& gamer) const;
  uint32_t GetUpdateFirst() const { return m_uUpdateFirst; }
  uint32_t GetUpdateEnd() const { return m_uUpdateEnd; }

 private:
  GamerCriteria* Find(const QebPlatform::Gamer& gamer) const;
  static bool PassesFilter(const Criterion& criterion, uint32_t uMission);
  void ServeRecord(GamerCriteria& record, float fTime);
  static void Deliver(GamerCriteria& record, uint32_t uMission);
  static QueuedEvent& TakeRecord(GamerCriteria& record);
  // The events a criterion is handed: its kind's, and every level start.
  static uint32_t TakenEvents(const Criterion& criterion) {
    return criterion.GetEventMask() | Criterion::EventBit(kCE_LevelStarted);
  }

  static inline CriteriaMan* spTheInstance = nullptr;

  std::vector<std::unique_ptr<GamerCriteria>> m_Gamers;
  uint32_t m_uUpdateFirst = 0;
  uint32_t m_uUpdateEnd = 0;
};
