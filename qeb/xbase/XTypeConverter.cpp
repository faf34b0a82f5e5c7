#include "qeb/xbase/XTypeConverter.h"

#include <cmath>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/ValueTypeInfo.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xbase/XPrimitiveTypes.h"

static const QebClassInfo s_XTypeConverterInfo = {
    "XTypeConverter", 0, sizeof(XTypeConverter), &CLSID_XTypeConverter, &g_XBaseUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XTypeConverter::c_class(&s_XTypeConverterInfo, &XTypeConverter::c_class,
                                          &QebSingleton<XTypeConverter>::CreateSingleton, kCategorySingleton,
                                          nullptr);

IXTypeConverter* XTypeConverter::GetInstance() {
  IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XTypeConverter);
  if (!pObject) {
    // The class is not known to the root object manager (its class records
    // were not handed over): make the single instance directly, which
    // registers it there.
    pObject = c_class.CreateInstance();
  }
  if (!pObject) return nullptr;
  IXTypeConverter* pConverter = nullptr;
  if (FAILED(pObject->QueryInterface(IID_IXTypeConverter, reinterpret_cast<void**>(&pConverter))) || !pConverter)
    return nullptr;
  pConverter->Release();  // the root object manager keeps it
  return pConverter;
}

uint32_t XTypeConverter::MakeKey(const XBase::TypeInfo* pSourceType, const XBase::TypeInfo* pDestType) {
  return (static_cast<uint32_t>(pSourceType->GetTypeInfoId()) << 16) | pDestType->GetTypeInfoId();
}

bool XTypeConverter::CanConvert(const XBase::TypeInfo* pSourceType, const XBase::TypeInfo* pDestType) {
  if (!pSourceType || !pDestType) return false;
  return m_Converters.find(MakeKey(pSourceType, pDestType)) != m_Converters.end();
}

HRESULT XTypeConverter::Convert(const void* pSource, const XBase::TypeInfo* pSourceType, void* pDest,
                                const XBase::TypeInfo* pDestType) {
  return ConvertArray(pSource, pSourceType, pDest, pDestType, 1);
}

HRESULT XTypeConverter::ConvertArray(const void* pSource, const XBase::TypeInfo* pSourceType, void* pDest,
                                     const XBase::TypeInfo* pDestType, uint32_t uCount) {
  if (!pSourceType || !pDestType) {
    QEB_ASSERT(pSourceType && pDestType);
    return E_POINTER;
  }
  if (pSourceType == pDestType)
    QebMemcpy(pDest, pSource, static_cast<size_t>(uCount) * pSourceType->GetSize());
  const auto it = m_Converters.find(MakeKey(pSourceType, pDestType));
  if (it == m_Converters.end()) return E_NOTIMPL;
  return it->second(pSource, pSourceType, pDest, pDestType, uCount);
}

XTypeConvertFunc XTypeConverter::RegisterConverter(const XBase::TypeInfo* pSourceType,
                                                   const XBase::TypeInfo* pDestType, XTypeConvertFunc pfnConvert) {
  if (!pSourceType || !pDestType) {
    QEB_ASSERT(pSourceType && pDestType);
    return nullptr;
  }
  XTypeConvertFunc& rSlot = m_Converters[MakeKey(pSourceType, pDestType)];
  const XTypeConvertFunc pfnOld = rSlot;
  rSlot = pfnConvert;
  return pfnOld;
}

XTypeConvertFunc XTypeConverter::GetConverter(const XBase::TypeInfo* pSourceType, const XBase::TypeInfo* pDestType) {
  if (!pSourceType || !pDestType) return nullptr;
  const auto it = m_Converters.find(MakeKey(pSourceType, pDestType));
  return it == m_Converters.end() ? nullptr : it->second;
}

// --- the built-in conversions ----------------------------------------------------------

namespace {

template <typename T>
T LoadAt(const void* p, uint32_t i) {
  T v;
  std::memcpy(&v, static_cast<const unsigned char*>(p) + static_cast<size_t>(i) * sizeof(T), sizeof(T));
  return v;
}

template <typename T>
void StoreAt(void* p, uint32_t i, T v) {
  std::memcpy(static_cast<unsigned char*>(p) + static_cast<size_t>(i) * sizeof(T), &v, sizeof(T));
}

// Truncation towards zero into a signed integer, as the processor's
// conversion does it: NaN and values outside the range give the lowest value.
int32_t TruncToInt32(float f) {
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(f);
}

int64_t TruncToInt64(float f) {
  if (!(f >= -9223372036854775808.0f && f < 9223372036854775808.0f)) return INT64_MIN;
  return static_cast<int64_t>(f);
}

// Boolean to Uint8 / Int8: the byte.
HRESULT CopyByte(const void* pSrc, const XBase::TypeInfo*, void* pDst, const XBase::TypeInfo*, uint32_t uCount) {
  for (uint32_t i = 0; i < uCount; ++i) StoreAt<uint8_t>(pDst, i, LoadAt<uint8_t>(pSrc, i));
  return S_OK;
}

HRESULT Uint8ToBoolean(const void* pSrc, const XBase::TypeInfo*, void* pDst, const XBase::TypeInfo*, uint32_t uCount) {
  for (uint32_t i = 0; i < uCount; ++i) StoreAt<uint8_t>(pDst, i, LoadAt<uint8_t>(pSrc, i) != 0 ? 1 : 0);
  return S_OK;
}

// Boolean to a wider integer: the byte zero-extended.
template <typename D>
HRESULT BooleanToWide(const void* pSrc, const XBase::TypeInfo*, void* pDst, const XBase::TypeInfo*, uint32_t uCount) {
  for (uint32_t i = 0; i < uCount; ++i) StoreAt<D>(pDst, i, static_cast<D>(LoadAt<uint8_t>(pSrc, i)));
  return S_OK;
}

// Float32 to an integer of 32 bits or less: through a signed 32-bit value,
// low bits kept.
template <typename D>
HRESULT Float32ToNarrow(const void* pSrc, const XBase::TypeInfo*, void* pDst, const XBase::TypeInfo*,
                        uint32_t uCount) {
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint32_t uBits = static_cast<uint32_t>(TruncToInt32(LoadAt<float>(pSrc, i)));
    StoreAt<D>(pDst, i, static_cast<D>(uBits));
  }
  return S_OK;
}

HRESULT Float32ToUint32(const void* pSrc, const XBase::TypeInfo*, void* pDst, const XBase::TypeInfo*,
                        uint32_t uCount) {
  for (uint32_t i = 0; i < uCount; ++i)
    StoreAt<uint32_t>(pDst, i, static_cast<uint32_t>(static_cast<uint64_t>(TruncToInt64(LoadAt<float>(pSrc, i)))));
  return S_OK;
}

// Exact conversions of the narrow integers and the nearest float of Int32.
template <typename S>
HRESULT IntegerToFloat32(const void* pSrc, const XBase::TypeInfo*, void* pDst, const XBase::TypeInfo*,
                         uint32_t uCount) {
  for (uint32_t i = 0; i < uCount; ++i) StoreAt<float>(pDst, i, static_cast<float>(LoadAt<S>(pSrc, i)));
  return S_OK;
}

HRESULT Uint32ToFloat32(const void* pSrc, const XBase::TypeInfo*, void* pDst, const XBase::TypeInfo*,
                        uint32_t uCount) {
  for (uint32_t i = 0; i < uCount; ++i)
    StoreAt<float>(pDst, i, static_cast<float>(static_cast<double>(LoadAt<uint32_t>(pSrc, i))));
  return S_OK;
}

}  // namespace

void QebRegisterBaseTypeConverters(IXTypeConverter* pConverter) {
  if (!pConverter) {
    QEB_ASSERT(pConverter);
    return;
  }
  using namespace XBase;
  const TypeInfo* pBool = &BooleanTypeInfo::c_Instance;
  const TypeInfo* pI8 = &Int8TypeInfo::c_Instance;
  const TypeInfo* pU8 = &Uint8TypeInfo::c_Instance;
  const TypeInfo* pI16 = &Int16TypeInfo::c_Instance;
  const TypeInfo* pU16 = &Uint16TypeInfo::c_Instance;
  const TypeInfo* pI32 = &Int32TypeInfo::c_Instance;
  const TypeInfo* pU32 = &Uint32TypeInfo::c_Instance;
  const TypeInfo* pF32 = &Float32TypeInfo::c_Instance;

  pConverter->RegisterConverter(pBool, pU8, &CopyByte);
  pConverter->RegisterConverter(pBool, pI8, &CopyByte);
  pConverter->RegisterConverter(pU8, pBool, &Uint8ToBoolean);
  pConverter->RegisterConverter(pBool, pU16, &BooleanToWide<uint16_t>);
  pConverter->RegisterConverter(pBool, pI16, &BooleanToWide<int16_t>);
  pConverter->RegisterConverter(pBool, pU32, &BooleanToWide<uint32_t>);
  pConverter->RegisterConverter(pBool, pI32, &BooleanToWide<int32_t>);
  pConverter->RegisterConverter(pF32, pI32, &Float32ToNarrow<int32_t>);
  pConverter->RegisterConverter(pF32, pI16, &Float32ToNarrow<int16_t>);
  pConverter->RegisterConverter(pF32, pU16, &Float32ToNarrow<uint16_t>);
  pConverter->RegisterConverter(pF32, pI8, &Float32ToNarrow<int8_t>);
  pConverter->RegisterConverter(pF32, pU8, &Float32ToNarrow<uint8_t>);
  pConverter->RegisterConverter(pF32, pU32, &Float32ToUint32);
  pConverter->RegisterConverter(pI8, pF32, &IntegerToFloat32<int8_t>);
  pConverter->RegisterConverter(pI16, pF32, &IntegerToFloat32<int16_t>);
  pConverter->RegisterConverter(pU8, pF32, &IntegerToFloat32<uint8_t>);
  pConverter->RegisterConverter(pU16, pF32, &IntegerToFloat32<uint16_t>);
  pConverter->RegisterConverter(pI32, pF32, &IntegerToFloat32<int32_t>);
  pConverter->RegisterConverter(pU32, pF32, &Uint32ToFloat32);
}

// --- start-up modules of the XBase unit ------------------------------------------------

namespace {

HRESULT InitBaseTypeConverters() {
  IXTypeConverter* pConverter = XTypeConverter::GetInstance();
  if (!pConverter) return E_FAIL;
  QebRegisterBaseTypeConverters(pConverter);
  return S_OK;
}

HRESULT ShutdownBaseTypeConverters() {
  IXUnknown* pInstance = XTypeConverter::GetSingleton();
  if (pInstance) Qebmo::GetInstance()->UnregisterObject(CLSID_XTypeConverter, pInstance);
  return S_OK;
}

HRESULT InitValueTypes() {
  XBase::ValueTypeInfo::SetTypeConverter(XTypeConverter::GetInstance());
  return S_OK;
}

HRESULT ShutdownValueTypes() {
  XBase::ValueTypeInfo::SetTypeConverter(nullptr);
  return S_OK;
}

// In this order, so that the value types find the converter's table filled.
XAutoInitModule s_BaseTypeConvertersModule("BaseTypeConverters", 0, &InitBaseTypeConverters,
                                           &ShutdownBaseTypeConverters, &g_XBaseUnit);
XAutoInitModule s_ValueTypeModule("ValueType", 0, &InitValueTypes, &ShutdownValueTypes, &g_XBaseUnit);

}  // namespace
