// Voice chat of the store's online part, carried over the confab's peer
// channel: the game's voice requests ("ConfabVoiceEnable",
// "ConfabVoiceSetMicMode", "ConfabVoiceSetMicOffDelay",
// "ConfabVoiceActivateMicrophone", "ConfabVoiceUseSpeakers"), the voice
// step (every 0.1 s: record while transmitting, send what was captured to
// every running socket of a rival not muted) and the voice packets the
// packet pump hands over (decompressed and posted as "ConfabVoiceData").
//
// Voice packet (channel 1, at most 1,200 bytes): byte 0 the kind 3, bytes
// 1 to 8 the sender's store id (little-endian), then the store's compressed
// voice. The sockets are the confab target's; it hands them over through
// VoiceSockets (none: no voice step). Pump thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "qeb/qebplatform/QebPlatformCommonImpl.h"

namespace QebPlatform {

class OnlineSteam;
class SwitchImpl;

// The sockets of the confab as the voice step sees them.
class VoiceSockets {
 public:
  struct Peer {
    uint64_t uRemote = 0;   // the remote's store id
    bool bRunning = false;  // the socket's result is kResult_Running
  };
  virtual ~VoiceSockets() = default;
  virtual std::vector<Peer> GetVoicePeers() const = 0;
  // Sends a voice packet unreliably, without delay, on channel 1.
  virtual void SendVoice(uint64_t uRemote, const uint8_t* pBytes, uint32_t uSize) = 0;
};

class OnlineSteamVoice {
 public:
  static constexpr uint32_t kPacketSize = 1200;
  static constexpr uint8_t kPacketKind = 3;
  static constexpr uint32_t kHeaderSize = 9;
  static constexpr uint32_t kDecompressSize = 22050;  // one second of 11,025 Hz 16-bit samples
  static constexpr float kPollPeriod = 0.1f;

  void Setup(OnlineSteam* pOnline, SwitchImpl* pSwitch);
  void SetSockets(VoiceSockets* pSockets) { m_pSockets = pSockets; }
  VoiceSockets* GetSockets() const { return m_pSockets; }
  // The engine clock unless a test gives its own.
  void SetClock(std::function<float()> clock);
  bool HandlePage(DataPageImpl* pPage);
  // The voice step, while sockets are set.
  void Update();
  // A kind-3 packet whose sender has a socket.
  void ReceivePacket(const uint8_t* pBytes, uint32_t uSize);

  // The packet of the sender and data in pOut (kPacketSize bytes); its size,
  // 0 when the data does not fit.
  static uint32_t BuildPacket(uint64_t uSender, const uint8_t* pData, uint32_t uSize, uint8_t* pOut);
  // The sender and data of a packet; false for one of 8 bytes or fewer or of
  // another kind.
  static bool ParsePacket(const uint8_t* pBytes, uint32_t uSize, uint64_t& uSender, const uint8_t*& pData,
                          uint32_t& uDataSize);

  int32_t GetMicMode() const { return m_MicMode; }
  bool IsTransmitting() const { return m_Transmitting; }
  bool IsRecording() const { return m_Recording; }
  bool IsMicButton() const { return m_MicButton; }
  float GetMicOffDelay() const { return m_MicOffDelay; }
  const std::vector<uint64_t>& GetMutedRivals() const { return m_MutedRivals; }

 private:
  bool Is(const DataPageImpl* pPage, PageCodeEnum ePage) const;
  void PostMicMode(uint64_t uRival);
  void PostVoiceData(uint64_t uRival, const uint8_t* pBytes, uint32_t uSize);
  bool IsMuted(uint64_t uRival) const;

  OnlineSteam* m_pOnline = nullptr;
  SwitchImpl* m_pSwitch = nullptr;
  VoiceSockets* m_pSockets = nullptr;
  std::function<float()> m_Clock;
  std::vector<uint64_t> m_MutedRivals;
  float m_NextVoicePoll = 0.0f;
  int32_t m_MicMode = 5;
  float m_MicOffTime = 0.0f;
  float m_MicOffDelay = 0.0f;
  bool m_MicButton = false;
  bool m_Transmitting = false;
  bool m_Recording = false;
};

}  // namespace QebPlatform
