/*
 * Keeps a fixed table of rumbles and turns the running ones into one pair of motor strengths for
 * the pads. Start fills a free slot and returns a handle; Move and Stop reach the slot through
 * Find, which turns down handles of ended rumbles. Update works in a fixed order: age the timed
 * rumbles, mix what is left by distance to the listener, then send. Starting, moving or stopping a
 * rumble only changes the table, so the pads feel it at the next Update.
 */
#include "qeb/xinput/QebRumbleOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "qeb/xinput/IQebInputDevice.h"
#include "qeb/xinput/QebInputTypes.h"

namespace QebRumbleOutputLocal {
// A handle is the slot index with the slot's serial above it, so that a
// handle of a rumble that ended never reaches the next one in its slot.
constexpr uint32_t kSlotBits = 6;
static_assert((1u << kSlotBits) == QebRumbleOutput::kMaxRumbles);
// 24 serial bits above 6 slot bits make 30, so a handle is never negative and cannot equal
// kNoRumble. Serial 5 in slot 3 gives 5 * 64 + 3 = 323.
constexpr uint32_t kSerialMask = 0xFFFFFFu;
}  // namespace QebRumbleOutputLocal

QebRumbleOutput& QebRumbleOutput::Instance() {
  static QebRumbleOutput s_Output;
  return s_Output;
}

QebRumbleOutput::Slot* QebRumbleOutput::Find(int32_t iHandle) {
  using namespace QebRumbleOutputLocal;
  if (iHandle < 0) return nullptr;
  const uint32_t uHandle = static_cast<uint32_t>(iHandle);
  Slot& slot = m_Slots[uHandle & (kMaxRumbles - 1)];
  // The running flag is tested as well because a stopped slot keeps its serial until Start reuses
  // it.
  return slot.bRunning && slot.uSerial == (uHandle >> kSlotBits) ? &slot : nullptr;
}

int32_t QebRumbleOutput::Start(const Request& request) {
  using namespace QebRumbleOutputLocal;
  if (!m_bEnabled || (request.uSmall == 0 && request.uLarge == 0)) return kNoRumble;
  for (uint32_t i = 0; i < kMaxRumbles; ++i) {
    Slot& slot = m_Slots[i];
    if (slot.bRunning) continue;
    m_uSerial = (m_uSerial + 1) & kSerialMask;
    // The -1 keeps Update from ageing a rumble that has no time limit.
    slot = Slot{request, request.fDuration > 0.0f ? request.fDuration : -1.0f, m_uSerial, true};
    if (m_fnLog) {
      // One line per rumble started (an explosion, a strike, an engine), so
      // a run without a pad still shows what reached the output.
      char szLine[192];
      char szTime[32] = "until stopped";
      if (request.fDuration > 0.0f) std::snprintf(szTime, sizeof(szTime), "for %.2f s", request.fDuration);
      std::snprintf(szLine, sizeof(szLine),
                    "QebRumbleOutput: a rumble starts at (%.0f, %.0f): small %u, large %u, %s, fading from %.0f to "
                    "%.0f",
                    request.fX, request.fY, static_cast<unsigned>(request.uSmall),
                    static_cast<unsigned>(request.uLarge), szTime, request.fDropoffStart, request.fDropoffEnd);
      m_fnLog(szLine);
    }
    return static_cast<int32_t>((m_uSerial << kSlotBits) | i);
  }
  return kNoRumble;
}

bool QebRumbleOutput::Move(int32_t iHandle, float fX, float fY) {
  Slot* pSlot = Find(iHandle);
  if (pSlot == nullptr) return false;
  pSlot->request.fX = fX;
  pSlot->request.fY = fY;
  return true;
}

void QebRumbleOutput::Stop(int32_t iHandle) {
  if (Slot* pSlot = Find(iHandle)) pSlot->bRunning = false;
}

void QebRumbleOutput::StopAll() {
  for (Slot& slot : m_Slots) slot.bRunning = false;
}

void QebRumbleOutput::SetEnabled(bool bEnabled) {
  m_bEnabled = bEnabled;
  if (!bEnabled) StopAll();
}

void QebRumbleOutput::SetListener(float fX, float fY) {
  m_fListenerX = fX;
  m_fListenerY = fY;
}

float QebRumbleOutput::Fade(float fDistance, float fDropoffStart, float fDropoffEnd) {
  // Catching an empty range here keeps the division below from seeing a zero span.
  if (!(fDropoffEnd > fDropoffStart)) return fDropoffStart <= 0.0f || fDistance <= fDropoffStart ? 1.0f : 0.0f;
  if (fDistance <= fDropoffStart) return 1.0f;
  if (fDistance >= fDropoffEnd) return 0.0f;
  // With a drop-off from 100 to 300, a distance of 150 gives 1 - 50 / 200 = 0.75.
  return 1.0f - (fDistance - fDropoffStart) / (fDropoffEnd - fDropoffStart);
}

QebRumbleOutput::Mix QebRumbleOutput::GetMix() const {
  float fSmall = 0.0f, fLarge = 0.0f;
  for (const Slot& slot : m_Slots) {
    if (!slot.bRunning) continue;
    const Request& r = slot.request;
    const float fFade = Fade(std::hypot(r.fX - m_fListenerX, r.fY - m_fListenerY), r.fDropoffStart, r.fDropoffEnd);
    // The running maximum has to stay the first argument: std::max returns it when the comparison
    // with a NaN fails. Strengths do not add up: 200 at fade 0.5 and 80 at fade 1 give 100.
    fSmall = std::max(fSmall, fFade * static_cast<float>(r.uSmall));
    fLarge = std::max(fLarge, fFade * static_cast<float>(r.uLarge));
  }
  // (A NaN position fades to nothing.)
  const auto level = [](float f) { return static_cast<uint8_t>(std::clamp(std::lround(f), 0l, 255l)); };
  return Mix{level(fSmall), level(fLarge)};
}

uint32_t QebRumbleOutput::GetRunningCount() const {
  return static_cast<uint32_t>(std::count_if(m_Slots.begin(), m_Slots.end(), [](const Slot& s) { return s.bRunning; }));
}

void QebRumbleOutput::Update(float fSeconds, IQebInputDevice* const* ppDevices, unsigned uCount) {
  for (Slot& slot : m_Slots) {
    // Ageing comes before GetMix, so a rumble that runs out in this frame no longer counts. With
    // 0.5 s left and frames of 0.2 s it ends in the third Update.
    if (!slot.bRunning || slot.fLeft < 0.0f) continue;
    slot.fLeft -= fSeconds;
    if (!(slot.fLeft > 0.0f)) slot.bRunning = false;
  }
  std::vector<IQebInputDevice*> pads;
  for (unsigned i = 0; i < uCount; ++i)
    if (ppDevices[i] != nullptr && ppDevices[i]->GetDeviceKind() == kInputDeviceGameController &&
        ppDevices[i]->IsAttached())
      pads.push_back(ppDevices[i]);
  const Mix mix = GetMix();
  if (pads.empty()) {
    if (!m_bLoggedNoPad && (mix.uSmall != 0 || mix.uLarge != 0)) {
      m_bLoggedNoPad = true;
      if (m_fnLog) m_fnLog("QebRumbleOutput: no pad attached: rumbles are not felt");
    }
  } else {
    // A pad that joined since the last mix takes it too.
    for (IQebInputDevice* pPad : pads) {
      // m_SentTo serves for pointer comparison only and is never dereferenced. A pad that dropped
      // out and came back counts as new, so it gets the mix even when that is unchanged.
      const bool bNew = std::find(m_SentTo.begin(), m_SentTo.end(), pPad) == m_SentTo.end();
      if (!bNew && mix == m_Sent) continue;
      if (mix.uSmall == 0 && mix.uLarge == 0)
        pPad->StopRumble();
      else
        pPad->SetRumble(mix.uSmall, mix.uLarge);
    }
  }
  m_Sent = mix;
  m_SentTo = std::move(pads);
}

// The serial counter runs on, so handles from before do not match the rumbles started next. The
// listener and the log sink stay too, while vibration is switched back on. With m_SentTo empty,
// the next Update sends its mix to every attached pad.
void QebRumbleOutput::Reset() {
  StopAll();
  m_Sent = Mix{};
  m_SentTo.clear();
  m_bLoggedNoPad = false;
  m_bEnabled = true;
}
