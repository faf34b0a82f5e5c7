// The logical-data operations of a payload kind whose own block (Block,
// kOwnDataSize bytes) stands in front of its base class's (the base payload,
// or for a missile kind with a block of its own the missile): size, save,
// compare and checksum (FLOW_DATA_DEFINE_CHAIN), a restore that checks the
// block with the kind's static IsValidBlock and refuses a bad one whole
// with a report, the member names, the checksum text and (unless the kind
// keeps its base's, _SNAPSHOT_ only) the logical ranges. Used in the kind's
// .cpp file only.
#pragma once

#include <string>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "qeb/xbase/QebAssert.h"

#define PAYLOAD_KIND_SNAPSHOT_DEFINE(Class, Base, Block)                               \
  FLOW_DATA_DEFINE_CHAIN(Class, Base, Block)                                           \
  uint32_t Class::RestoreData(const uint8_t* pIn) {                                    \
    if (IsValidBlock(pIn))                                                             \
      FlowData::Restore(this, #Class, &Block, pIn, kOwnDataSize);                      \
    else                                                                               \
      QebAssertFailed(#Class, __LINE__, "0 && \"restored " #Class " block refused\""); \
    return kOwnDataSize + Base::RestoreData(pIn + kOwnDataSize);                       \
  }                                                                                    \
  FLOW_DATA_DEFINE_NAMES(Class, Base, Block)

#define PAYLOAD_KIND_DATA_DEFINE_ON(Class, Base, Block) \
  PAYLOAD_KIND_SNAPSHOT_DEFINE(Class, Base, Block)      \
  void Class::RegisterLogicalRanges() {                 \
    Base::RegisterLogicalRanges();                      \
    Property::RegisterLogicalRange(&Block, &Block + 1); \
  }

#define PAYLOAD_KIND_DATA_DEFINE(Class, Block) PAYLOAD_KIND_DATA_DEFINE_ON(Class, BasePayload, Block)
