/*
 * Turns the game's microphone requests into a transmit state, and moves voice between the store
 * and the confab's sockets. HandlePage only changes state; Update, run at most once per poll
 * period, starts or stops the store's recording to follow it and sends what was captured. In the
 * other direction ReceivePacket takes a packet, decompresses it and posts it to the game. Both
 * directions skip rivals on the muted list and need the sockets given by SetSockets. Setup must
 * run before Update, as it provides the online part, the switch and a clock.
 */
#include "qeb/qebplatform/QebPlatformOnlineSteamVoice.h"

#include <algorithm>

#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/QebTimer.h"
#include "sys/store/SysStoreVoice.h"

namespace QebPlatform {

void OnlineSteamVoice::Setup(OnlineSteam* pOnline, SwitchImpl* pSwitch) {
  m_pOnline = pOnline;
  m_pSwitch = pSwitch;
  // A clock given through SetClock before Setup is kept.
  if (!m_Clock) m_Clock = &QebGetTimeSeconds;
}

// An empty function falls back to the engine clock, so m_Clock stays callable.
void OnlineSteamVoice::SetClock(std::function<float()> clock) { m_Clock = clock ? std::move(clock) : &QebGetTimeSeconds; }

bool OnlineSteamVoice::Is(const DataPageImpl* pPage, PageCodeEnum ePage) const {
  const uint32_t uCode = m_pOnline != nullptr ? m_pOnline->GetPageCode(ePage) : 0;
  return uCode != 0 && pPage->GetCode() == uCode;
}

// True means that the page was a voice request, even when it names another rival and changes
// nothing here. The speakers request is handled before that test because it is about other rivals'
// voices.
bool OnlineSteamVoice::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr || m_pOnline == nullptr) return false;
  const bool bEnable = Is(pPage, kPage_ConfabVoiceEnable);
  const bool bMode = Is(pPage, kPage_ConfabVoiceSetMicMode);
  const bool bDelay = Is(pPage, kPage_ConfabVoiceSetMicOffDelay);
  const bool bActivate = Is(pPage, kPage_ConfabVoiceActivateMicrophone);
  const bool bSpeakers = Is(pPage, kPage_ConfabVoiceUseSpeakers);
  if (!bEnable && !bMode && !bDelay && !bActivate && !bSpeakers) return false;
  uint64_t uRival = 0;
  pPage->Get("RivalCode", uRival);
  if (bSpeakers) {
    // Every occurrence goes (the last entry moves into a gap); a rival
    // without speakers is listed once.
    bool bYesNo = true;
    pPage->Get("YesNo", bYesNo);
    // Walking down makes the removal work: the entry moved into the gap has already been checked.
    // Removing 7 from 7, 4, 7 first drops the last entry, then moves 4 to the front, which leaves
    // just 4.
    for (size_t i = m_MutedRivals.size(); i-- > 0;) {
      if (m_MutedRivals[i] != uRival) continue;
      m_MutedRivals[i] = m_MutedRivals.back();
      m_MutedRivals.pop_back();
    }
    if (!bYesNo) m_MutedRivals.push_back(uRival);
    return true;
  }
  if (uRival != m_pOnline->GetRivalId()) return true;  // another rival's voice is not this device's
  if (bEnable) {
    // Mode 5 never transmits, so enabling voice leaves the microphone off until a mode is chosen.
    m_MicMode = 5;
    m_MicOffTime = 0.0f;
    m_MicOffDelay = 0.0f;
    m_MicButton = false;
    m_Transmitting = false;
    m_Recording = false;
  } else if (bMode) {
    pPage->Get("MicMode", m_MicMode);
    // Mode 0 transmits all the time, 2 while the button is up, 3 while it is down. Modes 4 and 5
    // start silent, and mode 1 or an unknown number keeps the present state.
    switch (m_MicMode) {
      case 0: m_Transmitting = true; break;
      case 2: m_Transmitting = !m_MicButton; break;
      case 3: m_Transmitting = m_MicButton; break;
      case 4:
      case 5: m_Transmitting = false; break;
      default: break;
    }
  } else if (bDelay) {
    int32_t iMilliseconds = 0;
    pPage->Get("Milliseconds", iMilliseconds);
    // The clock counts in seconds, so 250 milliseconds become 0.25.
    m_MicOffDelay = static_cast<float>(iMilliseconds) / 1000.0f;
  } else {
    bool bOnOff = false;
    pPage->Get("OnOff", bOnOff);
    // m_MicButton still holds the previous state here and is updated only after the switch, which
    // is how presses and releases are told apart. Mode 1 toggles on a release. Mode 4 starts on a
    // press and ignores the release, since Update ends it after silence.
    switch (m_MicMode) {
      case 1:
        if (!bOnOff && m_MicButton) m_Transmitting = !m_Transmitting;
        break;
      case 2: m_Transmitting = !bOnOff; break;
      case 3: m_Transmitting = bOnOff; break;
      case 4:
        if (bOnOff && !m_MicButton) {
          m_Transmitting = true;
          m_MicOffTime = 0.0f;
        }
        break;
      default: break;
    }
    m_MicButton = bOnOff;
  }
  return true;
}

bool OnlineSteamVoice::IsMuted(uint64_t uRival) const {
  return std::find(m_MutedRivals.begin(), m_MutedRivals.end(), uRival) != m_MutedRivals.end();
}

void OnlineSteamVoice::PostMicMode(uint64_t uRival) {
  ImplPtr<DataPageImpl> mode = m_pSwitch->CreatePage("ConfabVoiceSetMicMode");
  if (!mode) return;
  mode->MustSetUint64("RivalCode", uRival);
  mode->Set("MicMode", int32_t(0));
  m_pSwitch->PostMain(mode);
}

// Null bytes give a page without VoiceData; Update posts such a page for the local rival to tell
// that it is speaking.
void OnlineSteamVoice::PostVoiceData(uint64_t uRival, const uint8_t* pBytes, uint32_t uSize) {
  ImplPtr<DataPageImpl> data = m_pSwitch->CreatePage("ConfabVoiceData");
  if (!data) return;
  data->MustSetUint64("RivalCode", uRival);
  if (pBytes != nullptr) {
    DataBuffer bytes;
    bytes.SetCount(uSize);
    for (uint32_t i = 0; i < uSize; ++i) bytes.GetMutable(i) = pBytes[i];
    data->Set("VoiceData", bytes);
  }
  m_pSwitch->PostMain(data);
}

void OnlineSteamVoice::Update() {
  if (m_pSockets == nullptr || m_pOnline == nullptr || m_pSwitch == nullptr) return;
  const float fNow = m_Clock();
  if (fNow < m_NextVoicePoll) return;
  // Counted from now and not from the missed time, so a late pass is not followed by a burst of
  // polls.
  m_NextVoicePoll = fNow + kPollPeriod;
  // When transmitting has ended but recording still runs, the step goes on: what was captured last
  // is read and sent before the recording is stopped at the end.
  if (m_Transmitting && !m_Recording) {
    m_Recording = true;
    sys::StartStoreVoiceRecording();
  } else if (!m_Transmitting && !m_Recording) {
    return;
  }
  uint8_t buffer[kPacketSize];
  uint32_t uVoice = 0;
  // The voice is written behind the room for the header, at most 1,200 - 9 = 1,191 bytes, so
  // BuildPacket can complete the packet in place without a copy.
  const sys::StoreVoiceResult eResult = sys::GetStoreVoice(buffer + kHeaderSize, kPacketSize - kHeaderSize, &uVoice);
  const uint64_t uLocal = m_pOnline->GetRivalId();
  if (eResult != sys::kStoreVoice_OK || uVoice == 0) {
    // In mode 4 silence ends the transmission. With voice last captured at 10.0 and a delay of
    // 0.5, an empty poll at 10.4 keeps it on and one at 10.6 turns it off.
    if (m_MicMode == 4 && fNow > m_MicOffTime) m_Transmitting = false;
    sys::SetStoreInGameVoiceSpeaking(false);
  } else {
    BuildPacket(uLocal, buffer + kHeaderSize, uVoice, buffer);
    for (const VoiceSockets::Peer& peer : m_pSockets->GetVoicePeers())
      if (peer.bRunning && !IsMuted(peer.uRemote)) m_pSockets->SendVoice(peer.uRemote, buffer, uVoice + kHeaderSize);
    m_MicOffTime = fNow + m_MicOffDelay;
    sys::SetStoreInGameVoiceSpeaking(true);
    PostMicMode(uLocal);
    PostVoiceData(uLocal, nullptr, 0);
  }
  if (m_Recording && !m_Transmitting) {
    m_Recording = false;
    sys::StopStoreVoiceRecording();
  }
}

// The sender is read from the packet itself, so it must match a peer whose socket is running;
// otherwise the packet is dropped before any decompression.
void OnlineSteamVoice::ReceivePacket(const uint8_t* pBytes, uint32_t uSize) {
  if (m_pSockets == nullptr || m_pSwitch == nullptr) return;
  uint64_t uSender = 0;
  const uint8_t* pData = nullptr;
  uint32_t uData = 0;
  if (!ParsePacket(pBytes, uSize, uSender, pData, uData)) return;
  bool bRunning = false;
  for (const VoiceSockets::Peer& peer : m_pSockets->GetVoicePeers())
    if (peer.uRemote == uSender && peer.bRunning) bRunning = true;
  if (!bRunning) return;
  std::vector<uint8_t> decompressed(kDecompressSize);
  uint32_t uWritten = 0;
  if (sys::DecompressStoreVoice(pData, uData, decompressed.data(), kDecompressSize, &uWritten,
                                sys::kStoreVoiceSampleRate) != sys::kStoreVoice_OK)
    return;  // voice the store cannot decompress is dropped
  if (IsMuted(uSender)) return;
  PostMicMode(uSender);
  PostVoiceData(uSender, decompressed.data(), uWritten);
}

uint32_t OnlineSteamVoice::BuildPacket(uint64_t uSender, const uint8_t* pData, uint32_t uSize, uint8_t* pOut) {
  if (pOut == nullptr || uSize > kPacketSize - kHeaderSize) return 0;
  pOut[0] = kPacketKind;
  // Lowest byte first: the id 0x0102 is written as 02, 01 and six zero bytes.
  for (int i = 0; i < 8; ++i) pOut[1 + i] = static_cast<uint8_t>(uSender >> (8 * i));
  // The data may already stand where it goes.
  if (uSize != 0 && pData != pOut + kHeaderSize) std::copy(pData, pData + uSize, pOut + kHeaderSize);
  return uSize + kHeaderSize;
}

bool OnlineSteamVoice::ParsePacket(const uint8_t* pBytes, uint32_t uSize, uint64_t& uSender, const uint8_t*& pData,
                                   uint32_t& uDataSize) {
  // At least 9 bytes are needed for the id's last byte at index 8 and for the size below not to
  // wrap. A packet of exactly 9 bytes passes with no data. pData points into the caller's bytes
  // and is valid only as long as they are.
  if (pBytes == nullptr || uSize <= 8 || pBytes[0] != kPacketKind) return false;
  uSender = 0;
  for (int i = 0; i < 8; ++i) uSender |= static_cast<uint64_t>(pBytes[1 + i]) << (8 * i);
  pData = pBytes + kHeaderSize;
  uDataSize = uSize - kHeaderSize;
  return true;
}

}  // namespace QebPlatform
