/*
 * Checks which conversions are registered, the exact number each one yields, and the life of the
 * converter the engine shares. Conversions work on raw addresses plus type descriptions, and a
 * function is looked up by the pair of source and destination type. Most tests fill a converter of
 * their own; the last one drives the start-up modules, whose shut-down has to run in the reverse
 * order of their start for the reference counts to work out.
 */
#include "qeb/xbase/XTypeConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/ValueTypeInfo.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xbase/XPrimitiveTypes.h"

using namespace XBase;

namespace {

// A converter of its own for each test (the engine's single instance lives in
// the root object manager; one test below covers it).
struct ConverterFixture : ::testing::Test {
  // Empty when built; SetUp adds the base conversions before each test body, so a function
  // registered by one test is not seen by the next.
  XTypeConverter conv;
  void SetUp() override { QebRegisterBaseTypeConverters(&conv); }
};

// Converts one value and returns the result. D and S must have the memory layout that dst and src
// describe, because only addresses are passed and the compiler cannot check them. S is deduced
// from the argument, hence the casts such as int8_t(-128) at the calls; booleans travel as
// uint8_t.
template <typename D, typename S>
D Convert(IXTypeConverter& c, const TypeInfo& src, S value, const TypeInfo& dst, HRESULT* pHr = nullptr) {
  // Zeroed, so a conversion that writes nothing still returns a defined value beside the failed
  // check.
  D out{};
  const HRESULT hr = c.Convert(&value, &src, &out, &dst);
  if (pHr) *pHr = hr;
  EXPECT_EQ(hr, S_OK) << src.GetName() << " -> " << dst.GetName();
  return out;
}

TEST_F(ConverterFixture, RegistersTheNineteenBaseConversions) {
  // Six integer types, each from boolean, from float and to float, make 18; uint8 to boolean is
  // the last.
  EXPECT_EQ(conv.GetConverterCount(), 19u);
  const TypeInfo* ints[] = {&Uint8TypeInfo::c_Instance, &Int8TypeInfo::c_Instance, &Uint16TypeInfo::c_Instance,
                            &Int16TypeInfo::c_Instance, &Uint32TypeInfo::c_Instance, &Int32TypeInfo::c_Instance};
  for (const TypeInfo* t : ints) {
    EXPECT_TRUE(conv.CanConvert(&BooleanTypeInfo::c_Instance, t)) << t->GetName();
    EXPECT_TRUE(conv.CanConvert(&Float32TypeInfo::c_Instance, t)) << t->GetName();
    EXPECT_TRUE(conv.CanConvert(t, &Float32TypeInfo::c_Instance)) << t->GetName();
  }
  EXPECT_TRUE(conv.CanConvert(&Uint8TypeInfo::c_Instance, &BooleanTypeInfo::c_Instance));
  // Boolean accepts uint8 alone among the integers, so the signed type of the same size is
  // refused.
  EXPECT_FALSE(conv.CanConvert(&Int8TypeInfo::c_Instance, &BooleanTypeInfo::c_Instance));
  EXPECT_FALSE(conv.CanConvert(&Float32TypeInfo::c_Instance, &Float64TypeInfo::c_Instance));
  EXPECT_FALSE(conv.CanConvert(&StringTypeInfo::c_Instance, &Int32TypeInfo::c_Instance));
  EXPECT_FALSE(conv.CanConvert(&Int64TypeInfo::c_Instance, &Float32TypeInfo::c_Instance));
}

TEST_F(ConverterFixture, FloatToInteger) {
  const TypeInfo& f32 = Float32TypeInfo::c_Instance;
  // The fraction is cut toward zero, so -1.5 gives -1 and not -2. Unsigned targets then keep the
  // low bits of -1, which is 255 for 8 bits.
  EXPECT_EQ(Convert<int32_t>(conv, f32, -1.5f, Int32TypeInfo::c_Instance), -1);
  EXPECT_EQ(Convert<uint8_t>(conv, f32, -1.5f, Uint8TypeInfo::c_Instance), 255);
  EXPECT_EQ(Convert<uint32_t>(conv, f32, -1.5f, Uint32TypeInfo::c_Instance), 4294967295u);
  // 300.7 is cut to 300, and its low 8 bits are 300 - 256 = 44. In the same way 200 becomes 200 -
  // 256 = -56 as int8.
  EXPECT_EQ(Convert<uint8_t>(conv, f32, 300.7f, Uint8TypeInfo::c_Instance), 44);
  EXPECT_EQ(Convert<int8_t>(conv, f32, 200.0f, Int8TypeInfo::c_Instance), -56);
  EXPECT_EQ(Convert<uint16_t>(conv, f32, 70000.9f, Uint16TypeInfo::c_Instance), 70000 - 65536);
  EXPECT_EQ(Convert<int16_t>(conv, f32, -40000.0f, Int16TypeInfo::c_Instance), static_cast<int16_t>(-40000 + 65536));
  // 3e9 is above the int32 maximum, so a uint32 target needs an intermediate wider than 32 signed
  // bits.
  EXPECT_EQ(Convert<uint32_t>(conv, f32, 3e9f, Uint32TypeInfo::c_Instance), 3000000000u);
}

// Values outside the target's range have one defined result on every machine:
// the truncation gives the lowest integer of the intermediate range, as the
// processor's own conversion does.
TEST_F(ConverterFixture, OutOfRangeFloatsHaveDefinedResults) {
  const TypeInfo& f32 = Float32TypeInfo::c_Instance;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(Convert<int32_t>(conv, f32, 3e9f, Int32TypeInfo::c_Instance), INT32_MIN);
  EXPECT_EQ(Convert<int32_t>(conv, f32, -3e9f, Int32TypeInfo::c_Instance), INT32_MIN);
  EXPECT_EQ(Convert<int32_t>(conv, f32, nan, Int32TypeInfo::c_Instance), INT32_MIN);
  // The largest float below 2^31, which must still convert exactly; the next float up is already
  // out of range.
  EXPECT_EQ(Convert<int32_t>(conv, f32, 2147483520.0f, Int32TypeInfo::c_Instance), 2147483520);
  EXPECT_EQ(Convert<int32_t>(conv, f32, -2147483648.0f, Int32TypeInfo::c_Instance), INT32_MIN);
  // The lowest integer of the intermediate range has only its top bit set, so its low byte is 0.
  EXPECT_EQ(Convert<uint8_t>(conv, f32, inf, Uint8TypeInfo::c_Instance), 0);
  EXPECT_EQ(Convert<uint32_t>(conv, f32, 1e20f, Uint32TypeInfo::c_Instance), 0u);
  // -3e9 fits a 64-bit intermediate, and its low 32 bits are 4294967296 - 3000000000 = 1294967296.
  // The int32 target above gives INT32_MIN for the same input.
  EXPECT_EQ(Convert<uint32_t>(conv, f32, -3e9f, Uint32TypeInfo::c_Instance), 1294967296u);
  EXPECT_EQ(Convert<uint32_t>(conv, f32, nan, Uint32TypeInfo::c_Instance), 0u);
}

TEST_F(ConverterFixture, IntegerAndBooleanConversions) {
  // A float has 24 significant bits, so 2^32 - 1 rounds up to 2^32; 2^24 + 1 in the next check is
  // a tie and goes down to the even 2^24.
  EXPECT_EQ(Convert<float>(conv, Uint32TypeInfo::c_Instance, 4294967295u, Float32TypeInfo::c_Instance),
            4294967296.0f);
  EXPECT_EQ(Convert<float>(conv, Int32TypeInfo::c_Instance, 16777217, Float32TypeInfo::c_Instance), 16777216.0f);
  EXPECT_EQ(Convert<float>(conv, Int8TypeInfo::c_Instance, int8_t(-128), Float32TypeInfo::c_Instance), -128.0f);
  EXPECT_EQ(Convert<float>(conv, Uint16TypeInfo::c_Instance, uint16_t(65535), Float32TypeInfo::c_Instance),
            65535.0f);
  EXPECT_EQ(Convert<float>(conv, Int16TypeInfo::c_Instance, int16_t(-32768), Float32TypeInfo::c_Instance),
            -32768.0f);
  EXPECT_EQ(Convert<float>(conv, Uint8TypeInfo::c_Instance, uint8_t(200), Float32TypeInfo::c_Instance), 200.0f);
  EXPECT_EQ(Convert<uint8_t>(conv, Uint8TypeInfo::c_Instance, uint8_t(2), BooleanTypeInfo::c_Instance), 1);
  EXPECT_EQ(Convert<uint8_t>(conv, Uint8TypeInfo::c_Instance, uint8_t(0), BooleanTypeInfo::c_Instance), 0);
  EXPECT_EQ(Convert<int32_t>(conv, BooleanTypeInfo::c_Instance, uint8_t(1), Int32TypeInfo::c_Instance), 1);
  // A boolean's byte is taken as it is, not reduced to 0 or 1: 0xFF gives 255 here and -1 in int8.
  // Only the conversion to boolean turns a nonzero value into 1.
  EXPECT_EQ(Convert<uint32_t>(conv, BooleanTypeInfo::c_Instance, uint8_t(0xFF), Uint32TypeInfo::c_Instance), 255u);
  EXPECT_EQ(Convert<int8_t>(conv, BooleanTypeInfo::c_Instance, uint8_t(0xFF), Int8TypeInfo::c_Instance), -1);
  EXPECT_EQ(Convert<uint16_t>(conv, BooleanTypeInfo::c_Instance, uint8_t(1), Uint16TypeInfo::c_Instance), 1);
}

TEST_F(ConverterFixture, ArraysAndUnregisteredPairs) {
  const float src[4] = {1.9f, -2.9f, 255.0f, 256.0f};
  // One element more than is converted, preset to 9, to reveal a write past the count.
  uint8_t dst[5] = {9, 9, 9, 9, 9};
  EXPECT_EQ(conv.ConvertArray(src, &Float32TypeInfo::c_Instance, dst, &Uint8TypeInfo::c_Instance, 4), S_OK);
  EXPECT_EQ(dst[0], 1);
  // -2.9 is cut to -2, whose low byte is 254.
  EXPECT_EQ(dst[1], 254);
  EXPECT_EQ(dst[2], 255);
  EXPECT_EQ(dst[3], 0);
  EXPECT_EQ(dst[4], 9) << "nothing beyond the count";

  double d = 5.0;
  float f = 1.25f;
  EXPECT_EQ(conv.Convert(&f, &Float32TypeInfo::c_Instance, &d, &Float64TypeInfo::c_Instance), E_NOTIMPL);
  EXPECT_EQ(d, 5.0) << "untouched";
  XString s = "x";
  int32_t i = 3;
  EXPECT_EQ(conv.Convert(&s, &StringTypeInfo::c_Instance, &i, &Int32TypeInfo::c_Instance), E_NOTIMPL);
  EXPECT_EQ(i, 3);

  // Identical types are copied, then looked up.
  int32_t a[2] = {7, 8}, b[2] = {0, 0};
  // The result is E_NOTIMPL although the data has arrived, because the copy comes before the
  // lookup and no function is registered for int32 to itself. For identical types this code
  // therefore does not mean an untouched destination.
  EXPECT_EQ(conv.ConvertArray(a, &Int32TypeInfo::c_Instance, b, &Int32TypeInfo::c_Instance, 2), E_NOTIMPL);
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(b[1], 8);
  QebAssertCapture capture;
  EXPECT_EQ(conv.ConvertArray(nullptr, &Int32TypeInfo::c_Instance, b, &Int32TypeInfo::c_Instance, 2), E_NOTIMPL);
  EXPECT_EQ(capture.Count(), 1u) << "the checked copy reports a null source";
}

// Its factor differs from that of the function below, so the output value shows which of the two
// ran.
HRESULT Doubler(const void* pSrc, const TypeInfo*, void* pDst, const TypeInfo*, uint32_t uCount) {
  for (uint32_t i = 0; i < uCount; ++i) static_cast<int32_t*>(pDst)[i] = 2 * static_cast<const int32_t*>(pSrc)[i];
  return S_FALSE;
}
HRESULT Tripler(const void* pSrc, const TypeInfo*, void* pDst, const TypeInfo*, uint32_t uCount) {
  for (uint32_t i = 0; i < uCount; ++i) static_cast<int32_t*>(pDst)[i] = 3 * static_cast<const int32_t*>(pSrc)[i];
  return S_OK;
}

TEST_F(ConverterFixture, ReRegisteringReturnsTheOldFunction) {
  const TypeInfo* t = &Int32TypeInfo::c_Instance;
  EXPECT_EQ(conv.GetConverter(t, t), nullptr);
  EXPECT_EQ(conv.RegisterConverter(t, t, &Doubler), nullptr);
  // The new function replaces the old one under the same key, and the caller gets the old one
  // back, as it would need to restore it.
  EXPECT_EQ(conv.RegisterConverter(t, t, &Tripler), &Doubler);
  EXPECT_EQ(conv.GetConverter(t, t), &Tripler);
  int32_t v = 5, out = 0;
  EXPECT_EQ(conv.Convert(&v, t, &out, t), S_OK);
  // The types are identical, but the registered function has the last word: 3 * 5 = 15, not the
  // plain copy 5 or the 10 of the replaced function.
  EXPECT_EQ(out, 15);
  // The key is (source id << 16) | destination id.
  EXPECT_EQ(XTypeConverter::MakeKey(&Int8TypeInfo::c_Instance, &Uint8TypeInfo::c_Instance),
            (uint32_t(Int8TypeInfo::c_Instance.GetTypeInfoId()) << 16) | Uint8TypeInfo::c_Instance.GetTypeInfoId());
  EXPECT_EQ(conv.GetClass(), &XTypeConverter::c_class);
}

// Walks the linked modules of the XBase unit and compares names by content. Null means that either
// the unit or the module was not found.
const XAutoInitModule* FindModule(const char* pszName) {
  const XAutoInitUnit* pUnit = XAutoInit::GetUnitList().FindUnit("XBase");
  if (!pUnit) return nullptr;
  for (const XAutoInitModule* p = pUnit->m_pFirstModule; p; p = p->m_pNext)
    if (std::string(p->m_pszName) == pszName) return p;
  return nullptr;
}

// The engine's converter: made and registered with the root object manager by
// the start-up module, shared with the value types, gone after shut-down.
TEST(XTypeConverterModules, StartAndStop) {
  const XAutoInitModule* pBase = FindModule("BaseTypeConverters");
  const XAutoInitModule* pValue = FindModule("ValueType");
  ASSERT_NE(pBase, nullptr);
  ASSERT_NE(pValue, nullptr);
  EXPECT_EQ(pBase->m_nPriority, 0);
  EXPECT_EQ(pValue->m_nPriority, 0);
  // "BaseTypeConverters" comes first among the two.
  bool bBaseFirst = false;
  // The walk starts at pBase and follows the links forward, so it meets pValue only if that module
  // comes later in the list.
  for (const XAutoInitModule* p = pBase; p; p = p->m_pNext) bBaseFirst |= (p == pValue);
  EXPECT_TRUE(bBaseFirst);

  // The instance is shared by the whole process. If it already exists, the reference count and the
  // destruction checked below would not hold, and shutting down here would take it from its other
  // users.
  if (XTypeConverter::GetSingleton() != nullptr)
    GTEST_SKIP() << "the engine's converter is alive: the engine was started by another test";
  ASSERT_EQ(pBase->m_pfnInit(), S_OK);
  ASSERT_EQ(pValue->m_pfnInit(), S_OK);
  IXUnknown* pRegistered = Qebmo::GetInstance()->GetObject(CLSID_XTypeConverter);
  ASSERT_NE(pRegistered, nullptr);
  EXPECT_EQ(pRegistered, XTypeConverter::GetSingleton());
  IXTypeConverter* pConv = XTypeConverter::GetInstance();
  EXPECT_EQ(ValueTypeInfo::GetTypeConverter(), pConv);
  EXPECT_TRUE(pConv->CanConvert(&Float32TypeInfo::c_Instance, &Int32TypeInfo::c_Instance));
  EXPECT_EQ(XTypeConverter::c_pTheInstance->GetRefCount(), 2u) << "the registry and the value types";

  // The value types give up their reference first, which brings the count from 2 to 1; the base
  // module's shut-down then drops the last one.
  EXPECT_EQ(pValue->m_pfnShutdown(), S_OK);
  EXPECT_EQ(ValueTypeInfo::GetTypeConverter(), nullptr);
  EXPECT_EQ(pBase->m_pfnShutdown(), S_OK);
  EXPECT_EQ(XTypeConverter::GetSingleton(), nullptr) << "the last release destroyed it";
  EXPECT_EQ(XTypeConverter::c_class.GetInstanceCount(), 0u);

  // A later request makes a fresh, empty converter.
  IXTypeConverter* pFresh = XTypeConverter::GetInstance();
  ASSERT_NE(pFresh, nullptr);
  // Asking for the instance creates it but registers no conversions; the start-up module had added
  // those.
  EXPECT_FALSE(pFresh->CanConvert(&Float32TypeInfo::c_Instance, &Int32TypeInfo::c_Instance));
  // Drops the registry's reference, which destroys the fresh converter, so no instance is left
  // behind for later tests.
  Qebmo::GetInstance()->UnregisterObject(CLSID_XTypeConverter, XTypeConverter::GetSingleton());
  EXPECT_EQ(XTypeConverter::GetSingleton(), nullptr);
}

}  // namespace
