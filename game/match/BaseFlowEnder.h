// The base of the ender of a match, a round or a turn.
//
// The ender holds the stage's end decision. Any part of the game asks for a
// stage to end by signalling its ender (through the stage's singleton
// accessor, BaseMatchEnder::GetInstance and its kin); the stage's logic reads
// it and winds the stage up in its own order.
//
// kEnd_Final is final: later signals leave it. IsSignalled(kEnd_Ended) also
// answers true for kEnd_Undecided and kEnd_Final, so "the stage has ended" is
// always IsSignalled(kEnd_Ended).
//
// Logical data: the end signal (int32), 4 bytes in front of the task
// object's flags byte.
#pragma once

#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

class BaseFlowEnder : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(BaseFlowEnder, XEntityClass)

 public:
  static constexpr int32_t kEnd_None = 0;       // the stage goes on
  static constexpr int32_t kEnd_Undecided = 1;  // ended without this ender's own decision
  static constexpr int32_t kEnd_Restart = 2;    // restart the round from its start snapshot
  static constexpr int32_t kEnd_Ended = 3;      // ended in the ordinary way
  static constexpr int32_t kEnd_Final = 4;      // stop everything (never overwritten)

  struct FlowEnderData {
    int32_t m_EndSignal;
  };
  static_assert(sizeof(FlowEnderData) == 4);
  static constexpr uint32_t kOwnDataSize = 4;

  BaseFlowEnder();
  ~BaseFlowEnder() override;

  // Sets the end signal unless it is kEnd_Final.
  void Signal(int32_t iEnd);
  bool IsSignalled(int32_t iEnd) const;
  int32_t GetEndSignal() const { return m_EnderLd.m_EndSignal; }
  // The end signal changes only by Signal, which marks it, and the enders'
  // own blocks are pads nothing writes: a quiet ender keeps its per-tick
  // checksum hash. (A subclass with a block of its own that is written says
  // otherwise unless it marks its writes too.)
  bool MarksLogicalWrites() const override { return true; }

  TASK_DECLARE_LOGICAL_DATA()

 protected:
  FlowEnderData m_EnderLd;
};

// The enders of a stage that append a one-byte block of their own: nothing
// sets or reads it; it keeps the fill byte of new task objects, and it counts
// in the snapshot size, comparison and checksum.
struct FlowPadData {
  uint8_t m_Pad;
};
static_assert(sizeof(FlowPadData) == 1);
