// XValidatingObjectOutputStream: the compact form of the binary object
// writer, for peers that agree on a fixed list of classes (the validation
// map, IXValidationMap).
//
// Layout (little-endian):
//   header       the bytes D1 00
//   type table   a length byte L, then L bytes of run-length-coded instance
//                counts by map position: segments of (zero entries skipped,
//                n, n counts of one byte each); trailing zeros are not coded
//   strings      u16 count, u16 data size, one u16 offset per string index,
//                the strings with their NULs in ascending byte order
//   records      as in the full form; string indices are those given out in
//                order of first use (0, 1, 2, ...)
//
// Object ids are given in map order, so that a reader that creates objects
// map position by map position numbers them the same way. What does not fit
// the form fails the save with a message: a class with objects that is not
// in the map, more than 255 objects of one class, a coded table over 255
// bytes, more than 65,535 bytes of strings. A run of more than 255 empty map
// positions is coded as several segments (255 skipped, 0 counts).
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/stream/IXValidationMap.h"
#include "qeb/stream/XBinaryObjectOut.h"

inline constexpr GUID CLSID_XValidatingObjectOutputStream = {
    0xA700BCBE, 0x6DFF, 0x43C0, {0xA8, 0x28, 0xF3, 0x78, 0x47, 0x66, 0x03, 0x78}};

class XValidatingObjectOutputStream : public XBinaryObjectOut, public IXValidationMap {
 public:
  static QebClass c_class;
  QebClass* GetClass() override { return &c_class; }
  static XValidatingObjectOutputStream* Create();

  static constexpr uint16_t kCompactMagic = 0x00D1;

  QEB_BEGIN_INTERFACE_MAP(XValidatingObjectOutputStream)
  QEB_INTERFACE_ENTRY(IID_IXObjectOutputStream, IXObjectOutputStream)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXObjectOutputStream)
  QEB_INTERFACE_ENTRY(IID_IXValidationMap, IXValidationMap)
  QEB_END_INTERFACE_MAP()
  uint32_t AddRef() override { return XBinaryObjectOut::AddRef(); }
  uint32_t Release() override { return XBinaryObjectOut::Release(); }

  HRESULT SetMap(const GUID* const* ppMap) override;
  uint32_t GetMapCount() const { return m_uMapCount; }

  // Codes instance counts by map position as the compact type table does
  // (without the length byte). False when a count exceeds 255.
  static bool EncodeCounts(const std::vector<uint32_t>& counts, std::vector<uint8_t>& out);

 protected:
  HRESULT WriteHeader() override;
  HRESULT WriteTypeTable() override;
  HRESULT WriteGuidChunk() override { return S_OK; }
  HRESULT WriteSchemaChunk() override { return S_OK; }
  HRESULT WriteStringChunk() override;
  HRESULT OrderTypesForIds(std::vector<TypeEntry*>& order) override;

 private:
  // The map position of the class, or -1.
  int32_t FindInMap(const QebClass* pClass) const;

  const GUID* const* m_ppMap = nullptr;
  uint32_t m_uMapCount = 0;
};
