// A fixed block of logical inputs kept inside a gadget's, helper's or payload's
// logical data: per input a value, a rest value and a state byte, and a mask
// of the inputs whose state may be read. Plain bytes, copied by snapshots.
//
// State bits: 0x01 negative, 0x02 zero, 0x04 positive (one of the three after
// any state event); 0x20 just went negative, 0x40 just came to rest, 0x80
// just went positive, 0x08 left the negative side, 0x10 left the positive
// side. The per-frame clear keeps only the low three bits.
#pragma once

#include <cstdint>

#include "game/input/LogicalGuiInput.h"

// Logical input channels run 0..123; a network frame may carry up to 126.
inline constexpr int32_t LOGICAL_GUI_INPUT_LIMIT = 124;

// Maps logical input channels to the inputs of a block. Built once, on the
// first event, from the channel names (index n gets the n-th name).
class GadgetChannelMap {
 public:
  static constexpr uint8_t kUnmapped = 0xFF;
  // bReportMissing: a name the input system does not know is reported like
  // one whose channel is too high (for a table whose every name is bound).
  GadgetChannelMap(const char* const* ppszNames, int32_t iCount, bool bReportMissing = false)
      : m_ppszNames(ppszNames), m_iCount(iCount), m_bReportMissing(bReportMissing) {}
  // The input of the channel, or kUnmapped. A channel outside 0..123 is
  // reported (with pszExpr) and unmapped: it never reads past the table.
  uint8_t Find(int32_t iChannel, const char* pszClass, const char* pszExpr);
  void Rebuild() { m_bBuilt = false; }

 private:
  const char* const* m_ppszNames;
  int32_t m_iCount;
  bool m_bReportMissing;
  bool m_bBuilt = false;
  uint32_t m_uChannelCount = 0;
  uint8_t m_Table[LOGICAL_GUI_INPUT_LIMIT] = {};
};

namespace GadgetInputEvents {
// The GUI event kinds a block takes.
inline constexpr int32_t kClear = -1;
inline constexpr int32_t kReset = -2;
inline constexpr int32_t kValue = 13;
inline constexpr int32_t kPositive = 14;
inline constexpr int32_t kZero = 15;
inline constexpr int32_t kNegative = 16;
inline constexpr int32_t kLeftPositive = 17;
inline constexpr int32_t kLeftNegative = 18;
// One state event on an input's state byte (kValue leaves it as it is).
inline void ApplyState(uint8_t& s, int32_t iKind) {
  switch (iKind) {
    case kPositive:
      s = static_cast<uint8_t>((s & ~0x03) | 0x04 | 0x80);
      break;
    case kZero:
      s = static_cast<uint8_t>((s & ~0x05) | 0x02 | 0x40);
      break;
    case kNegative:
      s = static_cast<uint8_t>((s & ~0x06) | 0x01 | 0x20);
      break;
    case kLeftPositive:
      s |= 0x10;
      break;
    case kLeftNegative:
      s |= 0x08;
      break;
    default:
      break;
  }
}
}  // namespace GadgetInputEvents

template <int32_t N>
struct PropertyInput {
  static_assert(N >= 1 && N <= 8, "the enable mask is one byte");
  float m_Values[N];
  float m_RestValues[N];
  uint8_t m_States[N];
  uint8_t m_Mask;

  // Values to the rest values, states 0, every input readable.
  void Reset() {
    for (int32_t i = 0; i < N; ++i) {
      m_Values[i] = m_RestValues[i];
      m_States[i] = 0;
    }
    m_Mask = 0xFF;
  }
  // Construction: rest values 0, then a reset.
  void Clear() {
    for (int32_t i = 0; i < N; ++i) m_RestValues[i] = 0.0f;
    Reset();
  }
  // The state through the enable mask; 0 for an input outside the block.
  uint8_t GetState(int32_t i) const {
    if (i < 0 || i >= N) return 0;
    return (m_Mask >> i) & 1u ? m_States[i] : 0;
  }
  float GetValue(int32_t i) const { return (i >= 0 && i < N) ? m_Values[i] : 0.0f; }
  // One event on input i (already mapped); kClear and kReset act on all.
  void Apply(int32_t iKind, int32_t i, float fValue) {
    using namespace GadgetInputEvents;
    if (iKind == kClear) {
      for (int32_t k = 0; k < N; ++k) m_States[k] &= 0x07;
      return;
    }
    if (iKind == kReset) {
      Reset();
      return;
    }
    if (i < 0 || i >= N || iKind < kValue || iKind > kLeftNegative) return;
    m_Values[i] = fValue;
    ApplyState(m_States[i], iKind);
  }
  // A synthetic value (the AI's): its sign sets the state and edge.
  void SetValue(int32_t i, float fValue) {
    using namespace GadgetInputEvents;
    if (i < 0 || i >= N) return;
    Apply(fValue > 1.0e-9f ? kPositive : (fValue < -1.0e-9f ? kNegative : kZero), i, fValue);
  }
  // Value 0, state 0, readable again: the press is used up.
  void Consume(int32_t i) {
    if (i < 0 || i >= N) return;
    m_Values[i] = 0.0f;
    m_States[i] = 0;
    m_Mask = static_cast<uint8_t>(m_Mask | (1u << i));
  }
  // A routed GUI event through the channel map.
  void OnEvent(const LogicalGuiInput::Event& rEvent, GadgetChannelMap& rMap, const char* pszClass,
               const char* pszExpr) {
    if (rEvent.m_Kind == GadgetInputEvents::kClear || rEvent.m_Kind == GadgetInputEvents::kReset) {
      Apply(rEvent.m_Kind, 0, 0.0f);
      return;
    }
    if (rEvent.m_Kind < GadgetInputEvents::kValue || rEvent.m_Kind > GadgetInputEvents::kLeftNegative) return;
    const uint8_t uInput = rMap.Find(rEvent.m_Channel, pszClass, pszExpr);
    if (uInput != GadgetChannelMap::kUnmapped) Apply(rEvent.m_Kind, uInput, rEvent.m_Value);
  }
};
static_assert(sizeof(PropertyInput<7>) == 64);
static_assert(sizeof(PropertyInput<6>) == 56);
static_assert(sizeof(PropertyInput<1>) == 12);
