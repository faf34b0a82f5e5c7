// The logical-data operations every gadget helper shares: the block chained
// before its base's data, and a restore that checks the incoming block with
// the class's IsValidData and refuses a bad one whole (the current state
// stays as it was).
#pragma once

#include <cstring>
#include <string>

#include "game/match/BaseFlowLogic.h"

#define GADGET_HELPER_DATA_DEFINE(Class, Base, DataType)                                   \
  FLOW_DATA_DEFINE_CHAIN(Class, Base, m_Ld)                                                \
  uint32_t Class::RestoreData(const uint8_t* pIn) {                                        \
    DataType incoming;                                                                     \
    std::memcpy(&incoming, pIn, kOwnDataSize);                                             \
    if (IsValidData(incoming)) FlowData::Restore(this, #Class, &m_Ld, pIn, kOwnDataSize);  \
    return kOwnDataSize + Base::RestoreData(pIn + kOwnDataSize);                           \
  }                                                                                        \
  FLOW_DATA_DEFINE_NAMES(Class, Base, m_Ld)
