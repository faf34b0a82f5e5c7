// The event stream of a lock-step turn over a match's confab.
//
// The turn's sender stamps each event with its frame and the next send
// sequence number and sends it as "EventSmall", "EventData", "EventOMG" or
// "EventExplosion". Its player's channel changes of a tick gather as 5-byte
// records (at most 51 in the 256-byte frame buffer) and leave as one type-0
// "EventData"; a tick without any counts towards the heartbeat, an empty
// type-0 "EventSmall" after 31 counted quiet ticks.
//
// A receiver keeps every checked packet in its event list and hands the
// events of each frame back to the simulation in the tick that simulates
// it; the last frame received without a sequence gap is how far its clock
// may run. A packet that fails its checks is dropped with one log line; a
// packet that finds the list full is dropped and the overflow flag set.
// Logic thread only.
#pragma once

#include <cstdint>

#include "game/netplay/NetEventList.h"
#include "game/netplay/NetEventPacket.h"
#include "qeb/qebplatform/QebPlatformConfab.h"

class NetEventStream {
 public:
  static constexpr uint32_t kInputFrameSize = 256;
  static constexpr uint32_t kHeartbeatIdleTicks = 30;

  // What the receiver does with each event due but input, which the stream
  // applies to its channel values itself (its type, and for "EventData" the
  // payload, for "EventOMG" and "EventExplosion" the whole packet).
  class Sink {
   public:
    virtual void ApplyEvent(int32_t iType, const uint8_t* pData, uint32_t uLength) = 0;

   protected:
    ~Sink() = default;
  };

  NetEventStream();

  void SetConfab(const QebPlatform::Confab& confab) { m_Confab = confab; }
  void SetLimits(const NetEventPacket::Limits& limits) { m_Limits = limits; }
  // The player whose turn runs: only packets from the device that plays it
  // are kept (0: from any device).
  void SetTurnSender(uint64_t uRivalCode) { m_uTurnSender = uRivalCode; }
  // Everything back to the start of a match: empty list, counters 0.
  void Reset();
  // Both sequences 0, as when a turn changes hands.
  void ResetSequences();

  // -- Sending ---------------------------------------------------------------------
  bool SendSmall(int32_t iType, int32_t iFrame);
  bool SendData(int32_t iType, int32_t iFrame, const void* pData, uint32_t uLength);
  bool SendOMG(int32_t iFrame, float fTime, const void* pRecord);
  // Answers the explosion's order within the tick (0 for the first).
  uint16_t SendExplosion(int32_t iFrame, uint16_t uX, uint16_t uY, uint16_t uRadius, uint16_t uStrength,
                         bool bOverride);
  void ResetExplosionOrder() { m_uExplosionOrder = 0; }
  uint16_t GetExplosionOrder() const { return m_uExplosionOrder; }

  // The local player's channel change: kept as the channel's value when it
  // differs from the value held, and, when the channel is recorded, added
  // to this tick's frame buffer (dropped when the buffer is full). Answers
  // whether a record was added.
  bool OnLocalInput(uint32_t uChannel, float fValue, bool bRecorded);
  float GetChannelValue(uint32_t uChannel) const;
  // Every channel value back to 0, the frame buffer emptied (a turn begins).
  void ResetChannels();
  // At the tick's input step: the changes as one packet, or the heartbeat.
  void SendInputFrame(int32_t iFrame);
  uint32_t GetInputFrameUsed() const { return m_uInputUsed; }
  void ClearInputFrame() { m_uInputUsed = 0; }
  uint32_t GetSendSequence() const { return m_uSendSequence; }

  // -- Receiving -------------------------------------------------------------------
  // Takes out every waiting event packet, "EventSmall" first, then
  // "EventData", "EventOMG" and "EventExplosion", and keeps those that pass.
  void StoreWaiting();
  // Takes out and drops them (the sender's own, which the confab returns).
  void DropWaiting();
  // The tick's receive: purges the passed frames, advances over the events
  // received without a gap and, when the tick simulates iFrame (bTakeDue),
  // hands the events of iFrame to the sink in the order they were sent. A
  // tick whose clock is held leaves them for the tick that simulates the
  // frame. Answers the last complete frame.
  int32_t Receive(int32_t iFrame, Sink& sink, bool bTakeDue = true);
  // Keeps one packet as it came; false when it is dropped.
  bool StoreSmall(uint64_t uHeader);
  bool StoreData(const uint8_t* pBytes, uint32_t uSize);
  bool StoreOMG(const uint8_t* pBytes, uint32_t uSize);
  bool StoreExplosion(const uint8_t* pBytes, uint32_t uSize);

  int32_t GetLastCompleteFrame() const { return m_iLastComplete; }
  void SetLastCompleteFrame(int32_t iFrame) { m_iLastComplete = iFrame; }
  uint32_t GetReceiveSequence() const { return m_uReceiveSequence; }
  uint32_t GetPacketsDropped() const { return m_uDropped; }
  bool HasOverflowed() const { return m_bOverflowed; }
  void ClearOverflow() { m_bOverflowed = false; }
  const NetEventList& GetList() const { return m_List; }

 private:
  bool SendPacket(const char* pszForm, const uint8_t* pBytes, uint32_t uSize);
  bool Keep(const NetEventPacket::Event& event);
  bool Refuse(const char* pszForm, const char* pszFault);
  bool IsFromTurnSender(uint64_t uSender) const;

  QebPlatform::Confab m_Confab;
  uint64_t m_uTurnSender = 0;
  NetEventPacket::Limits m_Limits;
  NetEventList m_List;
  uint32_t m_uSendSequence = 0;
  uint32_t m_uReceiveSequence = 0;
  int32_t m_iLastComplete = 0;
  float m_ChannelValues[NetEventPacket::kMaxChannels] = {};
  uint8_t m_InputFrame[kInputFrameSize] = {};
  uint32_t m_uInputUsed = 0;
  uint32_t m_uHeartbeat = 0;
  uint16_t m_uExplosionOrder = 0;
  bool m_bOverflowed = false;
  uint32_t m_uDropped = 0;
};
