/*
 * Carries a turn's events both ways over one confab. On the sending device the Send methods stamp
 * packets with m_uSendSequence and read the head back before sending, while OnLocalInput gathers
 * the channel changes that SendInputFrame flushes. On a receiving device StoreWaiting passes pages
 * from the turn's sender to the Store methods, where Keep puts a checked event into m_List and
 * Refuse counts a bad one; Receive then takes out what is due. Both roles use the same
 * m_ChannelValues, so ResetChannels and ResetSequences have to run between turns on every device.
 */
#include "game/netplay/NetEventStream.h"

#include <cstring>

#include "game/app/GameApp.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// "EventSmall" carries its number in a "Header" field, the other three their bytes in a "Data"
// buffer; sending, receiving and logging share these names.
constexpr const char* kForm_Small = "EventSmall";
constexpr const char* kForm_Data = "EventData";
constexpr const char* kForm_OMG = "EventOMG";
constexpr const char* kForm_Explosion = "EventExplosion";

// The sender reads its header back; a value that does not survive the
// packing (a frame beyond 24 bits) is reported and the packet still goes.
void CheckHead(const uint8_t* pPacket, int32_t iType, int32_t iFrame, uint32_t uSequence) {
  uint32_t uWord = 0, uReadSequence = 0;
  NetEventPacket::GetUint32(NetEventPacket::GetUint32(pPacket, uWord), uReadSequence);
  QEB_ASSERT(NetEventPacket::GetHeaderType(uWord) == iType && "header.GetEventType() == eventType");
  // Signed 24 bits reach from -8388608 to 8388607: frame 8388608 would read back as -8388608 and
  // fail here.
  QEB_ASSERT(NetEventPacket::GetHeaderFrame(uWord) == iFrame && "header.GetFrame() == frame");
  QEB_ASSERT(uReadSequence == uSequence && "header.GetSequence() == g_EventSendSequence");
}

}  // namespace

NetEventStream::NetEventStream() = default;

// m_Confab and m_Limits stay as they are, so whoever ends a session has to set an empty confab as
// well.
void NetEventStream::Reset() {
  m_List.Clear();
  m_uTurnSender = 0;
  ResetSequences();
  m_iLastComplete = 0;
  ResetChannels();
  m_uHeartbeat = 0;
  m_uExplosionOrder = 0;
  m_bOverflowed = false;
  m_uDropped = 0;
}

// Sender and receiver both have to do this between two turns: if only one side counted from 0
// again, the receiver would see a gap where none is.
void NetEventStream::ResetSequences() {
  m_uSendSequence = 0;
  m_uReceiveSequence = 0;
}

bool NetEventStream::SendPacket(const char* pszForm, const uint8_t* pBytes, uint32_t uSize) {
  // The packet was already stamped with the old value, so the first one after a reset carries 0.
  // The number is spent whether or not the send succeeds.
  ++m_uSendSequence;
  if (!m_Confab.IsValid()) return false;
  QebPlatform::Docket page = m_Confab.CreateDocket(pszForm);
  QebPlatform::DataBuffer bytes;
  bytes.SetCount(uSize);
  std::memcpy(bytes.begin(), pBytes, uSize);
  return page.IsValid() && page.SetBuffer("Data", bytes) && m_Confab.Send(page);
}

bool NetEventStream::SendSmall(int32_t iType, int32_t iFrame) {
  const uint32_t uSequence = m_uSendSequence++;
  const uint64_t uHeader = NetEventPacket::MakeSmallHeader(iType, iFrame, uSequence);
  uint8_t head[8];
  // Lays the two words out as the other packets begin, so that CheckHead can read them. Type 9,
  // frame 100 and sequence 7 give the header word 0x09000064 and the 64-bit header
  // 0x0000000709000064.
  NetEventPacket::PutUint32(NetEventPacket::PutUint32(head, static_cast<uint32_t>(uHeader)), uSequence);
  CheckHead(head, iType, iFrame, uSequence);
  if (!m_Confab.IsValid()) return false;
  QebPlatform::Docket page = m_Confab.CreateDocket(kForm_Small);
  return page.IsValid() && page.SetUint64("Header", uHeader) && m_Confab.Send(page);
}

bool NetEventStream::SendData(int32_t iType, int32_t iFrame, const void* pData, uint32_t uLength) {
  if (pData == nullptr || uLength == 0) {
    QEB_ASSERT(!"Dont use this with no data");
    return false;
  }
  // The packet's length field is one byte. Both refusals come before a sequence number is used, so
  // they leave no gap in the count.
  if (uLength > NetEventPacket::kMaxPayload) {
    QEB_ASSERT(uLength <= NetEventPacket::kMaxPayload && "header.GetLength() == len");
    return false;
  }
  uint8_t packet[NetEventPacket::kMaxDataSize];
  const uint32_t uSize = NetEventPacket::WriteData(packet, iType, iFrame, m_uSendSequence, pData, uLength);
  CheckHead(packet, iType, iFrame, m_uSendSequence);
  return SendPacket(kForm_Data, packet, uSize);
}

// pRecord has to point at 1,564 bytes; behind the 8-byte head and the 4-byte time they fill the
// 1,576-byte packet.
bool NetEventStream::SendOMG(int32_t iFrame, float fTime, const void* pRecord) {
  uint8_t packet[NetEventPacket::kOMGSize];
  NetEventPacket::WriteOMG(packet, iFrame, m_uSendSequence, fTime, pRecord);
  CheckHead(packet, NetEventPacket::kType_Destruction, iFrame, m_uSendSequence);
  return SendPacket(kForm_OMG, packet, NetEventPacket::kOMGSize);
}

uint16_t NetEventStream::SendExplosion(int32_t iFrame, uint16_t uX, uint16_t uY, uint16_t uRadius,
                                       uint16_t uStrength, bool bOverride) {
  // The order keeps 15 bits: a counter of 0x8000 gives order 0 again. The caller uses the returned
  // order for its own damage, so that it matches the one the other devices read.
  const uint16_t uOrder = static_cast<uint16_t>(m_uExplosionOrder & 0x7FFF);
  ++m_uExplosionOrder;
  uint8_t packet[NetEventPacket::kExplosionSize];
  NetEventPacket::WriteExplosion(packet, iFrame, m_uSendSequence, uOrder, bOverride, uX, uY, uRadius, uStrength);
  CheckHead(packet, NetEventPacket::kType_Explosion, iFrame, m_uSendSequence);
  QEB_ASSERT(NetEventPacket::DecodeExplosion(packet).uOrder == uOrder && "packet.GetOrder() == order");
  SendPacket(kForm_Explosion, packet, NetEventPacket::kExplosionSize);
  return uOrder;
}

bool NetEventStream::OnLocalInput(uint32_t uChannel, float fValue, bool bRecorded) {
  if (uChannel >= NetEventPacket::kMaxChannels) {
    QEB_ASSERT(!"Index < 0x7F");
    return false;
  }
  // Only changes travel, so a value equal to the one held makes no record.
  if (fValue == m_ChannelValues[uChannel]) return false;
  m_ChannelValues[uChannel] = fValue;
  // 51 records fill 255 bytes, which is also the largest payload of one packet; a 52nd would need
  // 260 and does not fit.
  if (!bRecorded || m_uInputUsed + NetEventPacket::kInputRecordSize > kInputFrameSize) return false;
  uint8_t* p = m_InputFrame + m_uInputUsed;
  *p++ = static_cast<uint8_t>(uChannel);
  NetEventPacket::PutFloat(p, fValue);
  m_uInputUsed += NetEventPacket::kInputRecordSize;
  return true;
}

float NetEventStream::GetChannelValue(uint32_t uChannel) const {
  return uChannel < NetEventPacket::kMaxChannels ? m_ChannelValues[uChannel] : 0.0f;
}

// Since only changes are sent, every device has to start a turn from the same values; a channel
// left at 1 on one of them would stay wrong until it next changed.
void NetEventStream::ResetChannels() {
  for (float& fValue : m_ChannelValues) fValue = 0.0f;
  m_uInputUsed = 0;
}

void NetEventStream::SendInputFrame(int32_t iFrame) {
  if (m_uInputUsed != 0) {
    SendData(NetEventPacket::kType_Input, iFrame, m_InputFrame, m_uInputUsed);
    m_uInputUsed = 0;
    return;
  }
  // Quiet ticks raise the counter from 0 to 31 and the next one sends. The empty event gives
  // receivers a newer complete frame, without which their clocks would stand still while the
  // player does nothing. A packet of changes leaves the counter as it is.
  if (m_uHeartbeat > kHeartbeatIdleTicks) {
    m_uHeartbeat = 0;
    SendSmall(NetEventPacket::kType_Input, iFrame);
  } else {
    ++m_uHeartbeat;
  }
}

// Answers false so that a Store method can return it directly.
bool NetEventStream::Refuse(const char* pszForm, const char* pszFault) {
  ++m_uDropped;
  GameApp::Log(30, "NetGame", "an \"%s\" is dropped: %s", pszForm, pszFault);
  return false;
}

bool NetEventStream::Keep(const NetEventPacket::Event& event) {
  if (m_List.Add(event.iType, event.iFrame, event.uSequence, event.pData, event.uLength)) return true;
  // Logged once until ClearOverflow or Reset; these losses do not count in m_uDropped.
  if (!m_bOverflowed) GameApp::Log(30, "NetGame", "the event list is full: received events are dropped");
  m_bOverflowed = true;
  return false;
}

bool NetEventStream::StoreSmall(uint64_t uHeader) {
  NetEventPacket::Event event;
  const char* pszFault = nullptr;
  if (!NetEventPacket::ReadSmall(uHeader, event, pszFault)) return Refuse(kForm_Small, pszFault);
  return Keep(event);
}

bool NetEventStream::StoreData(const uint8_t* pBytes, uint32_t uSize) {
  NetEventPacket::Event event;
  const char* pszFault = nullptr;
  if (!NetEventPacket::ReadData(pBytes, uSize, m_Limits, event, pszFault)) return Refuse(kForm_Data, pszFault);
  return Keep(event);
}

bool NetEventStream::StoreOMG(const uint8_t* pBytes, uint32_t uSize) {
  NetEventPacket::Event event;
  const char* pszFault = nullptr;
  if (!NetEventPacket::ReadOMG(pBytes, uSize, event, pszFault)) return Refuse(kForm_OMG, pszFault);
  return Keep(event);
}

bool NetEventStream::StoreExplosion(const uint8_t* pBytes, uint32_t uSize) {
  NetEventPacket::Event event;
  const char* pszFault = nullptr;
  if (!NetEventPacket::ReadExplosion(pBytes, uSize, event, pszFault)) return Refuse(kForm_Explosion, pszFault);
  return Keep(event);
}

// Taking the forms one after another loses the order between them: an "EventSmall" with sequence 8
// is stored before an "EventData" with sequence 7. The sequence number, not the arrival, has to
// tell an event's place.
void NetEventStream::StoreWaiting() {
  if (!m_Confab.IsValid()) return;
  uint64_t uSender = 0;
  for (QebPlatform::Docket page = m_Confab.Receive(kForm_Small, uSender); page.IsValid();
       page = m_Confab.Receive(kForm_Small, uSender)) {
    uint64_t uHeader = 0;
    if (!IsFromTurnSender(uSender))
      Refuse(kForm_Small, "it does not come from the turn player's device");
    else if (!page.GetUint64("Header", uHeader))
      Refuse(kForm_Small, "it has no header");
    else
      StoreSmall(uHeader);
  }
  using StoreFn = bool (NetEventStream::*)(const uint8_t*, uint32_t);
  static constexpr struct {
    const char* pszForm;
    StoreFn pfnStore;
  } kForms[] = {{kForm_Data, &NetEventStream::StoreData},
                {kForm_OMG, &NetEventStream::StoreOMG},
                {kForm_Explosion, &NetEventStream::StoreExplosion}};
  // A continue below still fetches the next page, so one refused page does not stop the rest.
  for (const auto& form : kForms) {
    for (QebPlatform::Docket page = m_Confab.Receive(form.pszForm, uSender); page.IsValid();
         page = m_Confab.Receive(form.pszForm, uSender)) {
      QebPlatform::DataBuffer bytes;
      if (!IsFromTurnSender(uSender)) {
        Refuse(form.pszForm, "it does not come from the turn player's device");
        continue;
      }
      if (!page.GetBuffer("Data", bytes)) {
        Refuse(form.pszForm, "it has no data");
        continue;
      }
      const QebPlatform::DataBuffer& data = bytes;
      (this->*form.pfnStore)(data.begin(), data.GetCount());
    }
  }
}

bool NetEventStream::IsFromTurnSender(uint64_t uSender) const {
  return m_uTurnSender == 0 || m_Confab.IsSameDevice(uSender, m_uTurnSender);
}

// Nothing is checked or counted here, and the receive sequence does not move.
void NetEventStream::DropWaiting() {
  if (!m_Confab.IsValid()) return;
  for (const char* pszForm : {kForm_Small, kForm_Data, kForm_OMG, kForm_Explosion})
    while (m_Confab.Receive(pszForm).IsValid()) {
    }
}

int32_t NetEventStream::Receive(int32_t iFrame, Sink& sink, bool bTakeDue) {
  m_List.Purge(iFrame);
  m_List.Advance(m_uReceiveSequence, m_iLastComplete);
  // A held tick still answers the new limit, since a clock that waits for frames could not go on
  // without it.
  if (!bTakeDue) return m_iLastComplete;
  uint8_t data[NetEventList::kMaxTaken];
  int32_t iType = 0;
  uint32_t uLength = 0;
  while (m_List.TakeDue(iFrame, iType, data, uLength)) {
    // A heartbeat has no payload, so it changes no channel. In a longer payload the record at
    // offset 5 has its channel in byte 5 and its value in bytes 6 to 9.
    if (iType == NetEventPacket::kType_Input) {
      // The turn player's channel values, as the remote player's channels
      // read them (records were checked when they came).
      for (uint32_t i = 0; i + NetEventPacket::kInputRecordSize <= uLength; i += NetEventPacket::kInputRecordSize)
        NetEventPacket::GetFloat(data + i + 1, m_ChannelValues[data[i]]);
    } else if (iType > NetEventPacket::kType_Input && iType <= NetEventPacket::kType_EndOfHotSeat) {
      // The bytes lie in this call's local buffer and the next event overwrites them, so the sink
      // has to copy what it keeps.
      sink.ApplyEvent(iType, data, uLength);
    }
  }
  return m_iLastComplete;
}
