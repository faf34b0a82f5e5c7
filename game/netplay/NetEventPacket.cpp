/*
 * Packs events into little-endian bytes and reads them back. The packets share an 8-byte head,
 * with type and frame in one word and then the sequence number; a small event is the same fields
 * in a single 64-bit number. The write functions fill the caller's buffer and return the size
 * used. The read functions check size and type, name a fault through pszFault, and leave pData
 * pointing into the caller's bytes, which must therefore outlive the event. The Put and Get
 * helpers check no bounds and return the advanced pointer, so nested calls run from the innermost
 * outwards.
 */
#include "game/netplay/NetEventPacket.h"

#include <cstring>

namespace NetEventPacket {

// The type takes the top 8 bits and the frame the low 24: type 3 with frame 5 gives 0x03000005. A
// negative frame keeps its low 24 bits, so -1 is stored as 0xFFFFFF.
uint32_t MakeHeaderWord(int32_t iType, int32_t iFrame) {
  return (static_cast<uint32_t>(iType & 0xFF) << 24) | (static_cast<uint32_t>(iFrame) & 0x00FFFFFFu);
}

// The cast through int8_t restores negative types: a top byte of 0xFF comes back as -1.
int32_t GetHeaderType(uint32_t uWord) { return static_cast<int8_t>(uWord >> 24); }

int32_t GetHeaderFrame(uint32_t uWord) {
  const uint32_t uFrame = uWord & 0x00FFFFFFu;
  // Bit 23 is the sign of the 24-bit frame and is spread over the top byte, so 0xFFFFFF becomes
  // -1. Frames from -8388608 to 8388607 survive the round trip.
  return (uFrame & 0x00800000u) != 0 ? static_cast<int32_t>(uFrame | 0xFF000000u) : static_cast<int32_t>(uFrame);
}

uint64_t MakeSmallHeader(int32_t iType, int32_t iFrame, uint32_t uSequence) {
  // The sequence number fills the high half: type 1, frame 2, sequence 3 gives 0x0000000301000002.
  // ReadSmall splits it the same way.
  return (static_cast<uint64_t>(uSequence) << 32) | MakeHeaderWord(iType, iFrame);
}

uint8_t* PutUint16(uint8_t* p, uint16_t uValue) {
  p[0] = static_cast<uint8_t>(uValue);
  p[1] = static_cast<uint8_t>(uValue >> 8);
  return p + 2;
}

uint8_t* PutUint32(uint8_t* p, uint32_t uValue) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(uValue >> (8 * i));
  return p + 4;
}

uint8_t* PutFloat(uint8_t* p, float fValue) {
  uint32_t uBits = 0;
  // Copies the bit pattern without converting the value: 1.0 is 0x3F800000 and travels as the
  // bytes 00 00 80 3F.
  std::memcpy(&uBits, &fValue, sizeof(uBits));
  return PutUint32(p, uBits);
}

const uint8_t* GetUint16(const uint8_t* p, uint16_t& uValue) {
  uValue = static_cast<uint16_t>(p[0] | (p[1] << 8));
  return p + 2;
}

const uint8_t* GetUint32(const uint8_t* p, uint32_t& uValue) {
  uValue = 0;
  for (int i = 0; i < 4; ++i) uValue |= static_cast<uint32_t>(p[i]) << (8 * i);
  return p + 4;
}

const uint8_t* GetFloat(const uint8_t* p, float& fValue) {
  uint32_t uBits = 0;
  p = GetUint32(p, uBits);
  std::memcpy(&fValue, &uBits, sizeof(fValue));
  return p;
}

namespace {

uint8_t* PutHead(uint8_t* p, int32_t iType, int32_t iFrame, uint32_t uSequence) {
  return PutUint32(PutUint32(p, MakeHeaderWord(iType, iFrame)), uSequence);
}

void GetHead(const uint8_t* p, Event& event) {
  uint32_t uWord = 0;
  GetUint32(GetUint32(p, uWord), event.uSequence);
  event.iType = GetHeaderType(uWord);
  event.iFrame = GetHeaderFrame(uWord);
}

// The payload of an "EventData" of that type, checked by size and ids.
const char* CheckPayload(int32_t iType, const uint8_t* p, uint32_t n, const Limits& limits) {
  // Null means that the payload is accepted; any other answer is the text of the fault, which
  // ReadData hands on.
  switch (iType) {
    case kType_Input:
      // An input payload is a row of whole records, and the first byte of each is its channel,
      // which must be below both 0x80 and limits.uChannels.
      if (n % kInputRecordSize != 0) return "its input records are cut short";
      for (uint32_t i = 0; i < n; i += kInputRecordSize)
        if ((p[i] & 0x80) != 0 || p[i] >= limits.uChannels) return "it names an input channel out of range";
      return nullptr;
    case kType_Girder:
      return n == kGirderPayloadSize ? nullptr : "its girder record is not 56 bytes";
    case kType_Equip:
      if (n != 2) return "its equipment selection is not 2 bytes";
      if (p[0] >= kEquipNone) return "it names equipment out of range";
      return p[1] == kEquipKind_Selection ? nullptr : "its equipment event is not a selection";
    case kType_Surrender: {
      if (n != 4) return "its surrender is not 4 bytes";
      uint32_t uTeam = 0;
      GetUint32(p, uTeam);
      // Compared as unsigned, so a team sent as -1 arrives as 0xFFFFFFFF and is refused too.
      return uTeam < static_cast<uint32_t>(kMatchTeams) ? nullptr : "it names a team out of range";
    }
    case kType_Crafting:
      return nullptr;
    case kType_GuiLock:
      return n == 1 ? nullptr : "its lock bits are not 1 byte";
    default:
      return "its type does not travel with data";
  }
}

}  // namespace

uint32_t WriteData(uint8_t* pOut, int32_t iType, int32_t iFrame, uint32_t uSequence, const void* pPayload,
                   uint32_t uLength) {
  // Nothing is written and 0 is returned for an empty or too long payload. The length is stored in
  // one byte, and ReadData refuses a length of 0.
  if (pPayload == nullptr || uLength == 0 || uLength > kMaxPayload) return 0;
  uint8_t* p = PutHead(pOut, iType, iFrame, uSequence);
  *p++ = static_cast<uint8_t>(uLength);
  std::memcpy(p, pPayload, uLength);
  return kDataHeadSize + uLength;
}

uint32_t WriteOMG(uint8_t* pOut, int32_t iFrame, uint32_t uSequence, float fTime, const void* pRecord) {
  uint8_t* p = PutFloat(PutHead(pOut, kType_Destruction, iFrame, uSequence), fTime);
  // Without a record the space is filled with zeros, so the packet keeps the fixed size that
  // ReadOMG insists on.
  if (pRecord != nullptr)
    std::memcpy(p, pRecord, kDestructionRecordSize);
  else
    std::memset(p, 0, kDestructionRecordSize);
  return kOMGSize;
}

uint32_t WriteExplosion(uint8_t* pOut, int32_t iFrame, uint32_t uSequence, uint16_t uOrder, bool bOverride,
                        uint16_t uX, uint16_t uY, uint16_t uRadius, uint16_t uStrength) {
  // The order number keeps 15 bits, so 0x8001 is sent as 1; DecodeExplosion applies the same mask.
  // With the head, the flag byte and four 16-bit values, 19 bytes are written.
  uint8_t* p = PutUint16(PutHead(pOut, kType_Explosion, iFrame, uSequence), static_cast<uint16_t>(uOrder & 0x7FFF));
  *p++ = bOverride ? 1 : 0;
  PutUint16(PutUint16(PutUint16(PutUint16(p, uX), uY), uRadius), uStrength);
  return kExplosionSize;
}

bool ReadSmall(uint64_t uHeader, Event& event, const char*& pszFault) {
  const uint32_t uWord = static_cast<uint32_t>(uHeader);
  event = Event();
  event.iType = GetHeaderType(uWord);
  event.iFrame = GetHeaderFrame(uWord);
  event.uSequence = static_cast<uint32_t>(uHeader >> 32);
  // Only these two types may come as a bare header. The event's fields are already filled in when
  // another type is refused.
  if (event.iType != kType_Input && event.iType != kType_EndOfHotSeat) {
    pszFault = "its type does not travel without data";
    return false;
  }
  return true;
}

bool ReadData(const uint8_t* pBytes, uint32_t uSize, const Limits& limits, Event& event, const char*& pszFault) {
  event = Event();
  if (pBytes == nullptr || uSize < kDataHeadSize + 1) {
    pszFault = "it is too short";
    return false;
  }
  const uint32_t n = pBytes[8];
  // The size must match exactly, so both a cut packet and one with bytes left over are refused. A
  // length byte of 4 demands kDataHeadSize + 4 bytes.
  if (n == 0 || uSize != kDataHeadSize + n) {
    pszFault = "its size does not match its length byte";
    return false;
  }
  // The head is read first because the payload check depends on the type. After a payload fault
  // the event holds type, frame and sequence, but its data pointer and length are not set from the
  // packet.
  GetHead(pBytes, event);
  pszFault = CheckPayload(event.iType, pBytes + kDataHeadSize, n, limits);
  if (pszFault != nullptr) return false;
  event.pData = pBytes + kDataHeadSize;
  event.uLength = n;
  return true;
}

namespace {

bool ReadWhole(const uint8_t* pBytes, uint32_t uSize, uint32_t uExpected, int32_t iType, Event& event,
               const char*& pszFault) {
  event = Event();
  if (pBytes == nullptr || uSize != uExpected) {
    pszFault = "its size is wrong";
    return false;
  }
  GetHead(pBytes, event);
  if (event.iType != iType) {
    pszFault = "its header names another type";
    return false;
  }
  // Here the data is the whole packet with its head, unlike ReadData, which points behind the
  // head. DecodeExplosion relies on this and skips the 8 bytes itself.
  event.pData = pBytes;
  event.uLength = uSize;
  return true;
}

}  // namespace

bool ReadOMG(const uint8_t* pBytes, uint32_t uSize, Event& event, const char*& pszFault) {
  return ReadWhole(pBytes, uSize, kOMGSize, kType_Destruction, event, pszFault);
}

bool ReadExplosion(const uint8_t* pBytes, uint32_t uSize, Event& event, const char*& pszFault) {
  return ReadWhole(pBytes, uSize, kExplosionSize, kType_Explosion, event, pszFault);
}

// Checks no size, so the packet must have passed ReadExplosion first. The fields are read in the
// order WriteExplosion put them, and only the lowest bit of the flag byte counts.
Explosion DecodeExplosion(const uint8_t* pPacket) {
  Explosion e;
  const uint8_t* p = GetUint16(pPacket + 8, e.uOrder);
  e.uOrder &= 0x7FFF;
  e.bOverride = (*p++ & 1) != 0;
  GetUint16(GetUint16(GetUint16(GetUint16(p, e.uX), e.uY), e.uRadius), e.uStrength);
  return e;
}

}  // namespace NetEventPacket
