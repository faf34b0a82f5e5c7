// The base of the flow logic of a match, a round or a turn.
//
// A match runs as three nested stages (match, round, turn). Each stage is a
// pair of task objects side by side in the tree: a flow logic, which runs the
// stage's own state machine and creates, opens, watches and removes the pair
// of the stage below, and a flow ender (BaseFlowEnder), which holds the
// stage's end decision.
//
// Hand-over from a parent stage to its child pair: create the ender and the
// logic by class id, add the ender then the logic as children of the parent,
// call the logic's Init with the ender; the logic builds its stage and
// signals kSignal_Init; the parent calls Open; the logic signals
// kSignal_Opened once the stage runs, and finally kSignal_Dead when it may be
// removed. kSignal_Dead is final: later signals, Init and Open leave it.
//
// Logical data: the stage signal (int32) and the logical time at which it last
// changed (float32), 8 bytes in front of the task object's flags byte. The
// ender pointer is not logical data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/matchspec/NetTrace.h"  // TraceMarker, the flow's diagnostic hook
#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class BaseFlowEnder;

class BaseFlowLogic : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(BaseFlowLogic, XEntityClass)

 public:
  // Stage signals.
  static constexpr int32_t kSignal_Born = 1;          // constructed, not initialised
  static constexpr int32_t kSignal_Initialising = 2;  // Init was called
  static constexpr int32_t kSignal_Init = 3;          // initialised: the parent may open it
  static constexpr int32_t kSignal_Opening = 4;       // Open was called
  static constexpr int32_t kSignal_Opened = 5;        // the stage runs
  static constexpr int32_t kSignal_Ending = 6;        // the stage winds up
  static constexpr int32_t kSignal_Dead = 7;          // over: may be removed (final)

  struct FlowLogicData {
    int32_t m_Signal;
    float m_SignalTime;
  };
  static_assert(sizeof(FlowLogicData) == 8);
  static_assert(offsetof(FlowLogicData, m_SignalTime) == 4);
  static constexpr uint32_t kOwnDataSize = 8;

  BaseFlowLogic();
  ~BaseFlowLogic() override;

  // Stores the stage's ender and moves to kSignal_Initialising (unless dead).
  // Reports "IsSignalled(kSignal_Born)" when called in another state and
  // goes ahead. Answers the ender.
  virtual BaseFlowEnder* Init(BaseFlowEnder* pEnder);
  // Moves to kSignal_Opening (unless dead). Reports "IsSignalled(kSignal_Init)"
  // when called in another state and goes ahead.
  virtual void Open();
  // Whether the logic holds a child stage now.
  virtual bool HasChildFlow() { return false; }

  // Sets the signal and notes the logical time, unless the signal is 7.
  void Signal(int32_t iSignal);
  bool IsSignalled(int32_t iSignal) const { return m_FlowLd.m_Signal == iSignal; }
  int32_t GetSignal() const { return m_FlowLd.m_Signal; }
  float GetSignalTime() const { return m_FlowLd.m_SignalTime; }
  BaseFlowEnder* GetEnder() const { return m_pEnder; }

  float LogicUpdate(float fLogicalTime) override;

  TASK_DECLARE_LOGICAL_DATA()

  // The logical time of TaskMan, 0 when there is none.
  static float CurrentLogicalTime();

 protected:
  FlowLogicData m_FlowLd;
  BaseFlowEnder* m_pEnder;  // not counted: the parent holds both in the tree
};

// One line of the match flow's log: to the sink when one is installed (the
// game application routes it to the program's log), else to the engine's
// message log. The text is a printf format of our own, never outside text.
using MatchFlowLogSink = void (*)(const char* pszLine);
void MatchFlowLog(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
MatchFlowLogSink SetMatchFlowLogSink(MatchFlowLogSink pfnSink);

// Creates a task object by class id, held by the answer. Null, with a log line naming the class id, when the class is
// not registered in this build or is not a task object.
QebPtr<TaskObject> FlowCreateTaskObject(const GUID& clsid, const char* pszWhat);
// The class id as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string FlowGuidText(const GUID& clsid);

// The one-block pattern of the flow classes' logical-data operations: the
// class's own block first, then its base's data.
namespace FlowData {

uint32_t Size(TaskObject* pObject, uint32_t uOwn, uint32_t uBase);
uint32_t Save(const char* pszClass, uint8_t* pOut, const void* pBlock, uint32_t uOwn);
uint32_t Restore(TaskObject* pObject, const char* pszClass, void* pBlock, const uint8_t* pIn, uint32_t uOwn);
uint32_t Compare(TaskObject* pObject, const char* pszClass, const uint8_t* pThis, const uint8_t* pOther,
                 uint32_t uOwn, uint32_t* pDifferences, uint32_t uFrame);
// " %08x " of the block's checksum.
std::string ChecksumText(const void* pBlock, uint32_t uOwn);
// The name of the object's class.
std::string ClassName(TaskObject* pObject);

}  // namespace FlowData

// Defines the logical-data operations of a class whose own block (Block,
// kOwnDataSize bytes) stands in front of its base class's data: the size,
// saving, comparing and the block's checksum. RestoreData (which may check
// what it restores), the member names and the checksum text stay with each
// class.
#define FLOW_DATA_DEFINE_CHAIN(Class, Base, Block)                            \
  uint32_t Class::SaveData(uint8_t* pOut) {                                   \
    const uint32_t uOwn = FlowData::Save(#Class, pOut, &Block, kOwnDataSize); \
    return uOwn + Base::SaveData(pOut + uOwn);                                \
  }                                                                           \
  void Class::StreamData(TickSums::Stream& rStream) {                         \
    rStream.Add(&Block, kOwnDataSize);                                        \
    Base::StreamData(rStream);                                                \
  }                                                                           \
  FLOW_DATA_DEFINE_CHAIN_SIZE_AND_COMPARE(Class, Base, Block)

// The same for a class whose block holds fixed-size tables with unused
// entries: while the per-tick checksums read it (TickSums::IsSumming), its
// block is what the class's AddSummedBlock(add) gives, add(pointer, size)
// called piece by piece, and its whole block otherwise.
#define FLOW_DATA_DEFINE_CHAIN_SUMMED(Class, Base, Block)                            \
  uint32_t Class::SaveData(uint8_t* pOut) {                                          \
    uint32_t uOwn = 0;                                                               \
    if (TickSums::IsSumming())                                                       \
      AddSummedBlock([&](const void* p, uint32_t uSize) {                            \
        std::memcpy(pOut + uOwn, p, uSize);                                          \
        uOwn += uSize;                                                               \
      });                                                                            \
    else                                                                             \
      uOwn = FlowData::Save(#Class, pOut, &Block, kOwnDataSize);                     \
    return uOwn + Base::SaveData(pOut + uOwn);                                       \
  }                                                                                  \
  void Class::StreamData(TickSums::Stream& rStream) {                                \
    if (TickSums::IsSumming())                                                       \
      AddSummedBlock([&](const void* p, uint32_t uSize) { rStream.Add(p, uSize); }); \
    else                                                                             \
      rStream.Add(&Block, kOwnDataSize);                                             \
    Base::StreamData(rStream);                                                       \
  }                                                                                  \
  FLOW_DATA_DEFINE_CHAIN_SIZE_AND_COMPARE(Class, Base, Block)

#define FLOW_DATA_DEFINE_CHAIN_SIZE_AND_COMPARE(Class, Base, Block)                                 \
  uint32_t Class::GetDataSize() { return FlowData::Size(this, kOwnDataSize, Base::GetDataSize()); } \
  uint32_t Class::CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,  \
                              uint32_t uFrame) {                                                    \
    const uint32_t uOwn =                                                                           \
        FlowData::Compare(this, #Class, pThis, pOther, kOwnDataSize, pDifferences, uFrame);         \
    return uOwn + Base::CompareData(pThis + uOwn, pOther + uOwn, pDifferences, uFrame);             \
  }                                                                                                 \
  uint32_t Class::GetDataChecksum() { return LogicalData::Checksum(&Block, kOwnDataSize); }

// The member names (the class's name inside its own block) and the checksum
// text (its block's before its base's) of a class chained as above.
#define FLOW_DATA_DEFINE_NAMES(Class, Base, Block)                             \
  std::string Class::GetDataMemberName(uint32_t uOffset) {                     \
    if (uOffset < kOwnDataSize) return #Class;                                 \
    return Base::GetDataMemberName(uOffset - kOwnDataSize);                    \
  }                                                                            \
  void Class::GetChecksumText(std::string& strOut) {                           \
    std::string strBase;                                                       \
    Base::GetChecksumText(strBase);                                            \
    strOut = FlowData::ChecksumText(&Block, kOwnDataSize) + strBase;           \
  }
