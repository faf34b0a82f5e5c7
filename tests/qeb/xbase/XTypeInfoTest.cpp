/*
 * Feeds hand-written constant QebClassInfo records to a minimal TypeInfo subclass and checks what
 * the base class derives from them. A record's flags word, sizes and named values come back
 * through the accessors, while the calls the subclass leaves alone must refuse with E_NOTIMPL,
 * null or 0. The base constructor also draws a 16-bit id from one process-wide counter, so the id
 * tests compare ids relative to each other or run in a child process.
 */
#include "qeb/xbase/XTypeInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"

namespace {

constexpr GUID kTypeId = {0x55555555, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// "Red" appears twice so that the look-up has to choose between values 1 and 3. The null name ends
// the list: the count is 3, with the duplicate included and the end entry left out.
const QebNamedValue kColours[] = {{"Red", 1}, {"Green", 2}, {"Red", 3}, {nullptr, 0}};

const QebClassInfo kRecord = {"Colour", QebMakeTypeFlags(kTypeKindPrimitive, 8), 4, &kTypeId, nullptr, 4, 0, 0,
                              kColours, nullptr};
const QebClassInfo kCompound = {"Pair", QebMakeTypeFlags(kTypeKindCompound, 30), 8, &kTypeId, nullptr, 4, 2, 0,
                                nullptr, nullptr};

// Overrides GetClassInfo alone, so every other answer in these tests comes from the base class.
// The record is borrowed and may be null.
class XRecordType : public XBase::TypeInfo {
 public:
  explicit XRecordType(const QebClassInfo* pInfo) : m_pInfo(pInfo) {}
  const QebClassInfo* GetClassInfo() const override { return m_pInfo; }

 private:
  const QebClassInfo* m_pInfo;
};

}  // namespace

TEST(XTypeInfoTest, TypeIdsAreGivenInConstructionOrder) {
  XRecordType a(&kRecord);
  XRecordType b(&kRecord);
  XRecordType c(&kRecord);
  EXPECT_NE(a.GetTypeInfoId(), 0u);
  // Only the differences are fixed, since type objects constructed earlier in the process have
  // already moved the counter.
  EXPECT_EQ(b.GetTypeInfoId(), a.GetTypeInfoId() + 1);
  EXPECT_EQ(c.GetTypeInfoId(), b.GetTypeInfoId() + 1);
}

TEST(XTypeInfoTest, DescriptionsAreStaticAndAnswerNothing) {
  XRecordType type(&kRecord);
  EXPECT_EQ(type.AddRef(), 1u);
  EXPECT_EQ(type.Release(), 1u);
  EXPECT_EQ(type.GetClass(), nullptr);
  // Starts non-null so that the check below proves the refused query clears its output; uCount
  // starts at 99 for the same reason.
  void* pOut = &type;
  EXPECT_EQ(type.QueryInterface(IID_IXUnknown, &pOut), E_NOTIMPL);
  EXPECT_EQ(pOut, nullptr);

  // The defaults of a type that supports nothing.
  uint32_t uCount = 99;
  EXPECT_EQ(type.GetFields(&uCount), nullptr);
  EXPECT_EQ(uCount, 0u);
  EXPECT_EQ(type.GetFieldCount(), 0u);
  EXPECT_EQ(type.GetMembersA(&uCount), nullptr);
  EXPECT_EQ(type.GetMemberCountC(), 0u);
  int32_t iValue = 0;
  XString str("kept");
  EXPECT_EQ(type.SerialiseOut(nullptr, &iValue, "v", 1, 0), E_NOTIMPL);
  EXPECT_EQ(type.SerialiseIn(nullptr, &iValue, "v", 1, 0), E_NOTIMPL);
  EXPECT_EQ(type.ToString(str, &iValue, nullptr), E_NOTIMPL);
  EXPECT_STREQ(str, "kept");
  EXPECT_EQ(type.FromString(&iValue, "5", nullptr), E_NOTIMPL);
  EXPECT_EQ(iValue, 0);
  EXPECT_EQ(type.ReservedOperationA(nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(type.ReservedOperationB(nullptr, nullptr, nullptr), E_NOTIMPL);

  XBase::FieldInfo field;
  EXPECT_EQ(field.GetFieldEntry(), nullptr);
  EXPECT_EQ(field.GetClassInfo(), nullptr);
  EXPECT_EQ(field.AddRef(), 1u);
}

TEST(XTypeInfoTest, AccessorsReadTheRecord) {
  XRecordType type(&kRecord);
  EXPECT_STREQ(type.GetName(), "Colour");
  EXPECT_EQ(type.GetTypeId(), &kTypeId);
  EXPECT_EQ(type.GetSize(), 4u);
  EXPECT_EQ(type.GetAlignment(), 4u);
  EXPECT_EQ(type.GetTypeFlags() & 0x7u, 3u);
  EXPECT_EQ(type.GetTypeFlags() >> 13, 7u);
  EXPECT_EQ(type.GetValueTypeNumber(), 8u);
  EXPECT_TRUE(type.IsPrimitive());
  EXPECT_FALSE(type.IsCompoundValueType());
  EXPECT_EQ(type.GetNamedValueCount(), 3u);
  ASSERT_NE(type.FindNamedValue("Red"), nullptr);
  EXPECT_EQ(type.FindNamedValue("Red")->uValue, 1u);  // the first equal name
  EXPECT_EQ(type.FindNamedValue("red"), nullptr);     // exact text
  EXPECT_EQ(type.FindNamedValue("Blue"), nullptr);

  XRecordType pair(&kCompound);
  // 0xE793 is 0xE000 + 0x780 + 0x10 + 3: 7 in the top three bits, 30 << 6 for the value type
  // number, and 3 in the low three bits.
  EXPECT_EQ(kCompound.uTypeFlags, 0xE793);  // the value types' flags word
  EXPECT_TRUE(pair.IsCompoundValueType());
  EXPECT_EQ(pair.GetValueTypeNumber(), 30u);
  EXPECT_EQ(pair.GetRecordFieldCount(), 2u);
  EXPECT_EQ(pair.FindNamedValue("Red"), nullptr);
  EXPECT_EQ(pair.GetNamedValueCount(), 0u);

  // With no record at all the accessors fall back to null and 0 instead of reading through the
  // pointer.
  XRecordType bare(nullptr);
  EXPECT_EQ(bare.GetName(), nullptr);
  EXPECT_EQ(bare.GetSize(), 0u);
  EXPECT_EQ(bare.GetNamedValueCount(), 0u);
}

// The ids have 16 bits, so 0x10000 constructions pass through each value once, 0 included,
// wherever the counter stood at the start. The child's exit code carries the whole result: 0 only
// if id 0 was seen, all 65536 ids differed and the wrap was reported.
TEST(XTypeInfoTest, TheIdCounterWrapsToZeroWithAReport) {
  // Runs in a child process: the wrap would disturb the ids of this one.
  EXPECT_EXIT(
      {
        QebAssertCapture capture;
        std::set<uint16_t> ids;
        bool bSawZero = false;
        for (uint32_t i = 0; i < 0x10000u; ++i) {
          XRecordType type(&kRecord);
          if (type.GetTypeInfoId() == 0) bSawZero = true;
          ids.insert(type.GetTypeInfoId());
        }
        const bool bOk = bSawZero && ids.size() == 0x10000u && capture.HasExpression("l_uNextId != 0");
        std::_Exit(bOk ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
