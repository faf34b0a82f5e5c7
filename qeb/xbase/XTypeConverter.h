// The engine's registry of value conversions between reflected types.
//
// For an ordered pair of type descriptions (source, destination) it holds one
// function that turns an array of source values into an array of destination
// values. The engine core registers the conversions between the Boolean,
// integer and Float32 primitive types when the units start; any library may
// register more; the compound value types ask it before formatting a value as
// text. There is at most one converter: get it from the root object manager
// by CLSID_XTypeConverter (XTypeConverter::GetInstance does that).
//
// Pairs are keyed by the 16-bit type ids handed out at construction, so the
// keys only live as long as the process; nothing is persisted. Conversions
// are registered during start-up; afterwards the map is only read.
#pragma once

#include <cstdint>
#include <map>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

namespace XBase {
class TypeInfo;
}

inline constexpr GUID CLSID_XTypeConverter = {
    0x9A6C24FF, 0xEC41, 0x423B, {0xB6, 0xFE, 0xD6, 0x92, 0xB9, 0x5B, 0x51, 0x7A}};
inline constexpr GUID IID_IXTypeConverter = {
    0x17FA3FF8, 0x2130, 0x4A80, {0xA2, 0xDB, 0xB2, 0xDD, 0xDC, 0x45, 0x4C, 0x2D}};

// Converts uCount values laid out contiguously at the two types' sizes.
using XTypeConvertFunc = HRESULT (*)(const void* pSource, const XBase::TypeInfo* pSourceType, void* pDest,
                                     const XBase::TypeInfo* pDestType, uint32_t uCount);

class IXTypeConverter : public IXTypedObject {
 public:
  // True when a function is registered for the pair.
  virtual bool CanConvert(const XBase::TypeInfo* pSourceType, const XBase::TypeInfo* pDestType) = 0;
  // ConvertArray with a count of 1.
  virtual HRESULT Convert(const void* pSource, const XBase::TypeInfo* pSourceType, void* pDest,
                          const XBase::TypeInfo* pDestType) = 0;
  // Identical types are copied first (count x size bytes); then the
  // registered function runs, or E_NOTIMPL (destination untouched for
  // different types) when there is none.
  virtual HRESULT ConvertArray(const void* pSource, const XBase::TypeInfo* pSourceType, void* pDest,
                               const XBase::TypeInfo* pDestType, uint32_t uCount) = 0;
  // Stores the function for the pair and returns the one it replaces (or
  // null). Never fails.
  virtual XTypeConvertFunc RegisterConverter(const XBase::TypeInfo* pSourceType, const XBase::TypeInfo* pDestType,
                                             XTypeConvertFunc pfnConvert) = 0;
  // The registered function or null.
  virtual XTypeConvertFunc GetConverter(const XBase::TypeInfo* pSourceType, const XBase::TypeInfo* pDestType) = 0;
};

class XTypeConverter : public QebObject<IXTypeConverter, QEB::OnHeap>, public QebSingleton<XTypeConverter> {
  QEB_DECLARE_SINGLETON_CLASS(XTypeConverter)
  QEB_BEGIN_INTERFACE_MAP(XTypeConverter)
  QEB_INTERFACE_ENTRY(IID_IXTypeConverter, IXTypeConverter)
  QEB_END_INTERFACE_MAP()

 public:
  XTypeConverter() = default;
  ~XTypeConverter() override = default;

  // The converter the root object manager holds, made (and registered there)
  // on first use. No reference is added.
  static IXTypeConverter* GetInstance();

  // (source type id << 16) | destination type id
  static uint32_t MakeKey(const XBase::TypeInfo* pSourceType, const XBase::TypeInfo* pDestType);

  bool CanConvert(const XBase::TypeInfo* pSourceType, const XBase::TypeInfo* pDestType) override;
  HRESULT Convert(const void* pSource, const XBase::TypeInfo* pSourceType, void* pDest,
                  const XBase::TypeInfo* pDestType) override;
  HRESULT ConvertArray(const void* pSource, const XBase::TypeInfo* pSourceType, void* pDest,
                       const XBase::TypeInfo* pDestType, uint32_t uCount) override;
  XTypeConvertFunc RegisterConverter(const XBase::TypeInfo* pSourceType, const XBase::TypeInfo* pDestType,
                                     XTypeConvertFunc pfnConvert) override;
  XTypeConvertFunc GetConverter(const XBase::TypeInfo* pSourceType, const XBase::TypeInfo* pDestType) override;

  uint32_t GetConverterCount() const { return static_cast<uint32_t>(m_Converters.size()); }

 private:
  std::map<uint32_t, XTypeConvertFunc> m_Converters;
};

// Registers the conversions between the Boolean, integer and Float32
// primitive types (the work of the start-up module "BaseTypeConverters").
// Float32 values are truncated towards zero; a value outside the 32-bit (for
// Uint32: 64-bit) signed range, or NaN, truncates to the lowest integer of
// that range (the processor's "integer indefinite"), and the low bits are
// kept.
void QebRegisterBaseTypeConverters(IXTypeConverter* pConverter);
