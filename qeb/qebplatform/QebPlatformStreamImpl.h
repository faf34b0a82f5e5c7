// Platform streams: where objects and pages become bytes.
//
// StreamImpl is the interface; DataSizeImpl counts bytes only and
// DataBuffImpl copies them to and from caller-given memory. All integers on
// a platform stream are little-endian, whatever the host.
//
// Streams from peers, lobbies and files are untrusted. Readers check every
// length against GetBytesLeft and against the caps below before anything is
// allocated, and stop nesting pages at kMaxPageNesting levels. A stream is
// used by one thread at a time.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformObjectImpl.h"

namespace QebPlatform {

class StreamImpl : public ObjectImpl {
 public:
  // The most bytes of one String or Buffer value on a stream.
  static constexpr uint32_t kMaxBlockBytes = 1u << 24;
  // The most elements of one Vector value on a stream.
  static constexpr uint32_t kMaxVectorCount = 1u << 20;
  // The deepest nesting of pages in one object (the outer page is level 1).
  static constexpr uint32_t kMaxPageNesting = 16;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Stream; }

  // Append or take length bytes; false when the stream cannot.
  virtual bool Write(const void* pBuffer, uint32_t uLength) = 0;
  virtual bool Read(void* pBuffer, uint32_t uLength) = 0;
  // Append one object (null allowed) / take one: the result is a new object
  // without references, or null.
  virtual bool WriteObject(ObjectImpl* pObject) = 0;
  virtual bool ReadObject(ObjectImpl*& pObject) = 0;
  // The bytes a reader can still take (UINT32_MAX when the stream has no end).
  virtual uint32_t GetBytesLeft() const { return UINT32_MAX; }

  // Little-endian integers of 1, 2, 4 or 8 bytes.
  bool WriteUint8(uint8_t uValue) { return Write(&uValue, 1); }
  bool WriteUint16(uint16_t uValue);
  bool WriteUint32(uint32_t uValue);
  bool WriteUint64(uint64_t uValue);
  bool ReadUint8(uint8_t& uValue) { return Read(&uValue, 1); }
  bool ReadUint16(uint16_t& uValue);
  bool ReadUint32(uint32_t& uValue);
  bool ReadUint64(uint64_t& uValue);

  // The object pointer slots write and read are the ObjectImpl's own.
  using ObjectImpl::Read;
  using ObjectImpl::Write;
};

}  // namespace QebPlatform
