// The lock-step event packets and their checks.
//
// An event travels as one of four messages: "EventSmall" (a 64-bit
// "Header": the sequence number in the high word, the header word in the
// low one), "EventData" (header word, sequence, a length byte n and n bytes
// of payload), "EventOMG" (1,576 bytes) and "EventExplosion" (19 bytes).
// The header word holds the frame as a signed 24-bit value in bits 0 to 23
// and the event type in bits 24 to 31. Numbers are little-endian.
//
// A received packet is read whole before anything of it is kept: its size
// must be exact for its kind and type, and the channel, team and equipment
// ids it carries must lie in their ranges. A packet that fails answers the
// fault, which the caller logs before it drops the packet.
#pragma once

#include <cstdint>

namespace NetEventPacket {

enum Type : int32_t {
  kType_Input = 0,         // "EventData": 5-byte channel records; "EventSmall": the heartbeat
  kType_Explosion = 1,     // "EventExplosion"
  kType_Destruction = 2,   // "EventOMG"
  kType_Girder = 3,        // "EventData": a float and the girder record
  kType_Equip = 4,         // "EventData": equipment id, kind
  kType_Surrender = 5,     // "EventData": team index
  kType_Crafting = 6,      // "EventData": the crafting manager's bytes
  kType_Unused = 7,        // never sent
  kType_GuiLock = 8,       // "EventData": the turn player's lock bits
  kType_EndOfHotSeat = 9,  // "EventSmall"
};

constexpr uint32_t kDataHeadSize = 9;
constexpr uint32_t kMaxPayload = 255;
constexpr uint32_t kMaxDataSize = kDataHeadSize + kMaxPayload;
constexpr uint32_t kInputRecordSize = 5;
constexpr uint32_t kGirderRecordSize = 52;
constexpr uint32_t kGirderPayloadSize = 4 + kGirderRecordSize;
constexpr uint32_t kDestructionRecordSize = 1564;
constexpr uint32_t kOMGSize = 12 + kDestructionRecordSize;
constexpr uint32_t kExplosionSize = 19;
// Ids a packet may carry: input channels have bit 7 clear, equipment ids
// lie below 126 (126 is none), and a match has at most six teams.
constexpr uint32_t kMaxChannels = 127;
constexpr uint32_t kEquipNone = 126;
constexpr int32_t kMatchTeams = 6;
constexpr uint8_t kEquipKind_Selection = 1;

uint32_t MakeHeaderWord(int32_t iType, int32_t iFrame);
// The type read as a signed byte, the frame sign-extended from 24 bits.
int32_t GetHeaderType(uint32_t uWord);
int32_t GetHeaderFrame(uint32_t uWord);
uint64_t MakeSmallHeader(int32_t iType, int32_t iFrame, uint32_t uSequence);

// Little-endian values at a byte pointer; each answers the pointer behind
// the value.
uint8_t* PutUint16(uint8_t* p, uint16_t uValue);
uint8_t* PutUint32(uint8_t* p, uint32_t uValue);
uint8_t* PutFloat(uint8_t* p, float fValue);
const uint8_t* GetUint16(const uint8_t* p, uint16_t& uValue);
const uint8_t* GetUint32(const uint8_t* p, uint32_t& uValue);
const uint8_t* GetFloat(const uint8_t* p, float& fValue);

// Writers: the packet's bytes at pOut (room for kMaxDataSize, kOMGSize or
// kExplosionSize bytes); each answers the size written. WriteData needs 1
// to 255 payload bytes and answers 0 otherwise.
uint32_t WriteData(uint8_t* pOut, int32_t iType, int32_t iFrame, uint32_t uSequence, const void* pPayload,
                   uint32_t uLength);
uint32_t WriteOMG(uint8_t* pOut, int32_t iFrame, uint32_t uSequence, float fTime, const void* pRecord);
uint32_t WriteExplosion(uint8_t* pOut, int32_t iFrame, uint32_t uSequence, uint16_t uOrder, bool bOverride,
                        uint16_t uX, uint16_t uY, uint16_t uRadius, uint16_t uStrength);

// A received event as it is kept: for "EventData" the payload, for
// "EventOMG" and "EventExplosion" the whole packet, for "EventSmall" none.
struct Event {
  int32_t iType = 0;
  int32_t iFrame = 0;
  uint32_t uSequence = 0;
  const uint8_t* pData = nullptr;
  uint32_t uLength = 0;
};

// What the readers check ids against: the number of input channels of the
// receiving device.
struct Limits {
  uint32_t uChannels = kMaxChannels;
};

// Readers: true with the event, or false with the fault (a static text).
bool ReadSmall(uint64_t uHeader, Event& event, const char*& pszFault);
bool ReadData(const uint8_t* pBytes, uint32_t uSize, const Limits& limits, Event& event, const char*& pszFault);
bool ReadOMG(const uint8_t* pBytes, uint32_t uSize, Event& event, const char*& pszFault);
bool ReadExplosion(const uint8_t* pBytes, uint32_t uSize, Event& event, const char*& pszFault);

// The fields of a kept explosion packet (19 bytes, already checked).
struct Explosion {
  uint16_t uOrder = 0;
  bool bOverride = false;
  uint16_t uX = 0, uY = 0, uRadius = 0, uStrength = 0;
};
Explosion DecodeExplosion(const uint8_t* pPacket);

}  // namespace NetEventPacket
