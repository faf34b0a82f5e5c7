/*
 * Keeps one turn as append-only buffers of input bytes, weapon selections and events, and replays
 * it from the same buffers. Each buffer has one cursor that serves both writing and reading, plus
 * a stop or limit that bounds what may be read. The order is Reset, appends, Seal, then Rewind
 * before each playback. The ReplayInput functions encode frames on top of AppendInput and decode
 * them through ReadInput.
 */
#include "game/netplay/ReplaySeg.h"

#include <cstring>
#include <new>

#include "qeb/xbase/QebAssert.h"

namespace {

// Shared by all segments; until hooks are set, capturing or restoring the start state answers
// E_FAIL.
ReplaySeg::StartStateHooks g_StartStateHooks;

}  // namespace

void ReplaySeg::SetStartStateHooks(const StartStateHooks& hooks) { g_StartStateHooks = hooks; }

ReplaySeg::~ReplaySeg() { FreeBuffers(); }

template <typename T>
bool ReplaySeg::Reserve(std::vector<T>& buffer, uint32_t uUsed, uint32_t n, uint32_t uStep) {
  // Summed in 64 bits so that a large n cannot wrap and pass the size test.
  const uint64_t uNeeded = static_cast<uint64_t>(uUsed) + n;
  if (uNeeded <= buffer.size()) return true;
  uint64_t uSize = buffer.size();
  while (uSize < uNeeded) uSize += uStep;
  // The limit is tested on whole steps: at 16 MiB the 28-byte events stop at 599,168 records, the
  // last multiple of 64 that fits. The cursors are 32-bit, hence the second bound.
  if (uSize * sizeof(T) > m_uBufferLimit || uSize > UINT32_MAX) return false;
  try {
    buffer.resize(static_cast<size_t>(uSize));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void ReplaySeg::AppendInput(const uint8_t* pBytes, uint32_t n) {
  // Once one append is dropped, all later ones must be too: where a 5-byte entry did not fit, a
  // 1-byte frame end still might, and the frame would silently lack a change.
  if (m_bTruncated || n == 0) return;
  if (!Reserve(m_Input, m_uInputTail, n, kInputGrowth)) {
    m_bTruncated = true;
    return;
  }
  std::memcpy(m_Input.data() + m_uInputTail, pBytes, n);
  m_uInputTail += n;
  // While recording, the stop is the buffer's size, so it also covers unwritten bytes: after one
  // 5-byte entry it is 256. Seal pulls it back to 5.
  m_uInputStop = static_cast<uint32_t>(m_Input.size());
}

void ReplaySeg::AddEquip(float fTime, int32_t iValue) {
  if (m_bTruncated) return;
  if (!Reserve(m_Equip, m_uEquipCursor, 1, kEquipGrowth)) {
    m_bTruncated = true;
    return;
  }
  m_Equip[m_uEquipCursor++] = {fTime, iValue};
  m_uEquipStop = static_cast<uint32_t>(m_Equip.size());
}

HRESULT ReplaySeg::AddEvent(uint32_t uKind, float fTime, float fX, float fY, uint32_t uZarn, uint32_t uValue2,
                            uint32_t uAmount) {
  if (!Reserve(m_Events, m_uEventEnd, 1, kEventGrowth)) return E_OUTOFMEMORY;
  m_Events[m_uEventEnd++] = {uKind, uZarn, uValue2, uAmount, fTime, fX, fY};
  return S_OK;
}

bool ReplaySeg::ReadInput(void* pDestination, uint32_t n) {
  if (IsBusy() || m_uInputTail == m_uInputStop) return false;
  if (static_cast<uint64_t>(m_uInputTail) + n > m_uInputStop) {
    QebAssertFailed("ReplaySeg", __LINE__, "m_InputTail + Size <= m_InputStop");
    return false;
  }
  std::memcpy(pDestination, m_Input.data() + m_uInputTail, n);
  m_uInputTail += n;
  return true;
}

bool ReplaySeg::ReadEquip(float fTime, int32_t* piValue) {
  if (IsBusy() || m_uEquipCursor >= m_uEquipStop) return false;
  const Equip& record = m_Equip[m_uEquipCursor];
  // The cursor moves only on an exact match, so a selection whose time is never asked for holds
  // back those after it. Two selections made at the same time take two calls.
  if (record.m_fTime != fTime) return false;
  *piValue = record.m_iValue;
  ++m_uEquipCursor;
  return true;
}

const ReplaySeg::Event* ReplaySeg::FindEvent(float fTime, uint32_t uKind) const {
  for (uint32_t i = 0; i < m_uEventLimit; ++i) {
    const Event& e = m_Events[i];
    // Relies on the events having been added in time order.
    if (e.m_fTime > fTime) break;
    if (e.m_fTime == fTime && e.m_uKind == uKind) return &e;
  }
  return nullptr;
}

const ReplaySeg::Event* ReplaySeg::GetEvent(uint32_t n, uint32_t uKind) const {
  for (uint32_t i = 0; i < m_uEventLimit; ++i)
    if (m_Events[i].m_uKind == uKind && n-- == 0) return &m_Events[i];
  return nullptr;
}

// Must run before Rewind: with the cursors back at 0 it would seal an empty segment.
void ReplaySeg::Seal() {
  m_uInputStop = m_uInputTail;
  m_uEquipStop = m_uEquipCursor;
  m_uEventLimit = m_uEventEnd;
}

HRESULT ReplaySeg::Rewind() {
  m_uInputTail = 0;
  m_uEquipCursor = 0;
  // The limit stays, so FindEvent and GetEvent still see the sealed events although GetEventCount
  // is now 0.
  m_uEventEnd = 0;
  return m_Snapshot.QueueRestore() ? S_OK : E_FAIL;
}

HRESULT ReplaySeg::Reset(uint16_t uFlags) {
  FreeBuffers();
  m_bHasStartBlock = false;
  m_bStartValid = false;
  m_bTruncated = false;
  return m_Snapshot.QueueTake(uFlags) ? S_OK : E_FAIL;
}

void ReplaySeg::FreeBuffers() {
  // Swapping with an empty vector releases the memory, which clear() need not do.
  std::vector<uint8_t>().swap(m_Input);
  std::vector<Equip>().swap(m_Equip);
  std::vector<Event>().swap(m_Events);
  for (std::vector<uint8_t>& user : m_aStartState) std::vector<uint8_t>().swap(user);
  m_uInputTail = m_uInputStop = 0;
  m_uEquipCursor = m_uEquipStop = 0;
  m_uEventEnd = m_uEventLimit = 0;
}

HRESULT ReplaySeg::CaptureStartState() {
  m_bHasStartBlock = true;
  m_bStartValid = false;
  if (g_StartStateHooks.pfnCapture == nullptr) return E_FAIL;
  for (uint32_t u = 0; u < kGuiUsers; ++u) {
    m_aStartState[u].clear();
    const HRESULT hr = g_StartStateHooks.pfnCapture(u, m_aStartState[u]);
    // Users captured so far keep their bytes, but the state stays invalid and RestoreStartState
    // refuses it.
    if (FAILED(hr)) return hr;
  }
  m_bStartValid = true;
  return S_OK;
}

HRESULT ReplaySeg::RestoreStartState(bool bClear) {
  if (!HasStartState() || g_StartStateHooks.pfnRestore == nullptr) return E_FAIL;
  for (uint32_t u = 0; u < kGuiUsers; ++u) {
    const HRESULT hr = g_StartStateHooks.pfnRestore(u, m_aStartState[u]);
    if (FAILED(hr)) return hr;
  }
  // Reached only when every user was restored; a failed restore can be tried again.
  if (bClear) m_bStartValid = false;
  return S_OK;
}

namespace ReplayInput {

void AppendValue(ReplaySeg& seg, uint32_t uChannel, float fValue) {
  // Channel 127 is excluded because with the reference bit it would be 255, the frame end. As an
  // example, 1.0 (0x3F800000) on channel 3 is stored as 3, 0, 0, 128, 63.
  if (uChannel >= ReplaySeg::kMaxChannels) {
    QebAssertFailed("ReplaySeg", __LINE__, "Channel < 0x7F");
    return;
  }
  uint32_t uBits = 0;
  std::memcpy(&uBits, &fValue, 4);
  const uint8_t aEntry[5] = {static_cast<uint8_t>(uChannel), static_cast<uint8_t>(uBits),
                             static_cast<uint8_t>(uBits >> 8), static_cast<uint8_t>(uBits >> 16),
                             static_cast<uint8_t>(uBits >> 24)};
  seg.AppendInput(aEntry, 5);
}

void AppendReference(ReplaySeg& seg, uint32_t uChannel, uint32_t uSource) {
  if (uChannel >= ReplaySeg::kMaxChannels || uSource >= ReplaySeg::kMaxChannels) {
    QebAssertFailed("ReplaySeg", __LINE__, "Channel < 0x7F");
    return;
  }
  // Channel 2 taking the value of channel 5 is stored as 130, 5.
  const uint8_t aEntry[2] = {static_cast<uint8_t>(uChannel | ReplaySeg::kReferenceBit),
                             static_cast<uint8_t>(uSource)};
  seg.AppendInput(aEntry, 2);
}

void AppendFrameEnd(ReplaySeg& seg) {
  const uint8_t uEnd = ReplaySeg::kFrameEnd;
  seg.AppendInput(&uEnd, 1);
}

FrameResult ReadFrame(ReplaySeg& seg, float* pValues, uint32_t uCount, uint32_t* puChanged) {
  uint32_t uChanged = 0;
  FrameResult result = FrameResult::kFrame;
  if (seg.IsBusy() || seg.GetInputLeft() == 0) result = FrameResult::kEnd;
  while (result == FrameResult::kFrame) {
    uint8_t c = 0;
    if (!seg.ReadInput(&c, 1)) {
      result = FrameResult::kCorrupt;  // the data ends inside the frame
      break;
    }
    // Tested before the byte is split, since 255 would otherwise read as a reference for channel
    // 127.
    if (c == ReplaySeg::kFrameEnd) break;
    const uint32_t uChannel = c & 0x7Fu;
    const uint32_t uSize = (c & ReplaySeg::kReferenceBit) ? 1u : 4u;
    uint8_t aEntry[4] = {0, 0, 0, 0};
    // Never read past the recorded data, and never write past the values.
    if (seg.GetInputLeft() < uSize || !seg.ReadInput(aEntry, uSize) || uChannel >= uCount) {
      // Entries decoded earlier in the frame have already been written to pValues and stay there.
      result = FrameResult::kCorrupt;
      break;
    }
    if (uSize == 1) {
      if (aEntry[0] >= uCount) {
        result = FrameResult::kCorrupt;
        break;
      }
      // Entries apply in order, so a source channel changed earlier in this frame passes on its
      // new value.
      pValues[uChannel] = pValues[aEntry[0]];
    } else {
      const uint32_t uBits = static_cast<uint32_t>(aEntry[0]) | static_cast<uint32_t>(aEntry[1]) << 8 |
                             static_cast<uint32_t>(aEntry[2]) << 16 | static_cast<uint32_t>(aEntry[3]) << 24;
      std::memcpy(&pValues[uChannel], &uBits, 4);
    }
    ++uChanged;
  }
  if (puChanged != nullptr) *puChanged = uChanged;
  return result;
}

}  // namespace ReplayInput
