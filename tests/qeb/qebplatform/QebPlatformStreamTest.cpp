/*
 * Pins down the bytes in which data pages travel, comparing the writer's output with byte strings
 * built by hand and feeding the reader both good and damaged input. The fixture imports a few
 * small forms and has two helpers that mirror each other: one measures an object and then writes
 * it into a buffer of just that size, the other reads bytes back through the fixture's dictionary.
 * Later tests cover the nesting limit, the kinds that may travel and null pages. The last one
 * needs no forms and works on the raw buffer alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"

namespace {

using namespace QebPlatform;
using Bytes = std::vector<uint8_t>;

// Five of the forms have a single field, so their expected bytes can be worked out by hand;
// \"Every\" has one field of each of ten types for the round trip.
class QebPlatformStreamTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  void SetUp() override {
    PlatformDataFixture::SetUp();
    Import("Test",
           "data_forms = {\n"
           "  One = { Value = kClassId_Uint32; }\n"
           "  Text = { Name = kClassId_String; }\n"
           "  Blob = { Data = kClassId_Buffer; }\n"
           "  List = { Items = kClassId_Vector; }\n"
           "  Link = { Next = kClassId_DataPage; }\n"
           "  Every = { B = kClassId_Bool; U8 = kClassId_Uint8; S16 = kClassId_Sint16; F32 = kClassId_Float32;"
           " S64 = kClassId_Sint64; F64 = kClassId_Float64; Name = kClassId_String; Data = kClassId_Buffer;"
           " Items = kClassId_Vector; Next = kClassId_DataPage; }\n"
           "}\n");
  }
  // The object's bytes; the counting stream must agree on their number.
  Bytes WriteBytes(ObjectImpl* pObject) {
    // A first pass only counts. Neither stream gets a dictionary, as writing needs none; only
    // reading has to find a form by its code.
    ImplPtr<DataSizeImpl> size = new DataSizeImpl(nullptr);
    EXPECT_TRUE(size->WriteObject(pObject));
    // Sized exactly, so a second pass that writes more fails and one that writes less leaves bytes
    // over.
    Bytes bytes(size->GetSize());
    ImplPtr<DataBuffImpl> buff = new DataBuffImpl(nullptr);
    buff->Reset(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(buff->WriteObject(pObject));
    EXPECT_EQ(buff->GetSize(), size->GetSize());
    EXPECT_EQ(buff->GetBytesLeft(), 0u);
    return bytes;
  }
  // Reads one object from the bytes with the fixture's dictionary.
  bool ReadBytes(Bytes bytes, ImplPtr<ObjectImpl>& object) {
    // The bytes come in by value because Reset wants a pointer to mutable data, while callers pass
    // constants and temporaries.
    ImplPtr<DataBuffImpl> buff = new DataBuffImpl(m_Dict.Get());
    buff->Reset(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Null after a true result is valid: it is how the single byte 0x39 reads. After a failure it
    // must be null too, so no half-read object gets out.
    ObjectImpl* pObject = nullptr;
    const bool bOk = buff->ReadObject(pObject);
    object = pObject;
    if (!bOk) {
      EXPECT_EQ(pObject, nullptr);
    }
    return bOk;
  }
  static Bytes Le32(uint32_t u) {
    // Lowest byte first: 0x01020304 becomes 04 03 02 01.
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
  }
  static Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  }
};

TEST_F(QebPlatformStreamTest, PageBytesAreKindFormRevisionThenFields) {
  ImplPtr<DataPageImpl> page = NewPage("One");
  EXPECT_EQ(page->Set("Value", uint32_t{5}), kResult_Success);
  const Bytes bytes = WriteBytes(page.Get());
  // One byte of kind, four of form code, four of revision and four of value make 13. The revision
  // is 2 because a new page starts at 1 and the Set raised it.
  EXPECT_EQ(bytes, Cat({{0x13}, Le32(FieldKey("One")), {2, 0, 0, 0}, {5, 0, 0, 0}}));
  EXPECT_EQ(bytes.size(), 13u);

  ImplPtr<DataPageImpl> text = NewPage("Text");
  // An unset string is written as length 0, not left out. Once set, it is the length and the
  // characters, with no closing zero.
  EXPECT_EQ(WriteBytes(text.Get()), Cat({{0x13}, Le32(FieldKey("Text")), {1, 0, 0, 0}, {0, 0, 0, 0}}));
  EXPECT_EQ(text->Set("Name", XtsString("ab")), kResult_Success);
  EXPECT_EQ(WriteBytes(text.Get()), Cat({{0x13}, Le32(FieldKey("Text")), {2, 0, 0, 0}, {2, 0, 0, 0, 'a', 'b'}}));
  EXPECT_EQ(WriteBytes(nullptr), Bytes{0x39});

  ImplPtr<DataPageImpl> list = NewPage("List");
  Docket(list.Get()).SetVector("Items", {Docket(page.Get()), Docket()});
  EXPECT_EQ(WriteBytes(list.Get()),
            Cat({{0x13}, Le32(FieldKey("List")), {2, 0, 0, 0}, {2, 0, 0, 0}, WriteBytes(page.Get()), {0x39}}));
}

TEST_F(QebPlatformStreamTest, EveryFieldTypeReadsBackAsWritten) {
  ImplPtr<DataPageImpl> page = NewPage("Every");
  ImplPtr<DataPageImpl> inner = NewPage("One");
  inner->Set("Value", uint32_t{0xA1B2C3D4});
  Docket docket(page.Get());
  DataBuffer data;
  data.SetCount(3);
  data.GetMutable(0) = 0;
  data.GetMutable(1) = 0xFF;
  data.GetMutable(2) = 7;
  // The string has a zero in its middle, so it survives only if its length is carried. The inner
  // page is used twice and is written out in full both times.
  ASSERT_TRUE(docket.SetBool("B", true) && docket.SetUint8("U8", 200) && docket.SetSint16("S16", -2) &&
              docket.SetFloat32("F32", -1.5f) && docket.SetSint64("S64", -123456789012345) &&
              docket.SetFloat64("F64", 0.1) && docket.SetString("Name", XtsString(XString("a\0b", 3))) &&
              docket.SetBuffer("Data", data) && docket.SetVector("Items", {Docket(), Docket(inner.Get())}) &&
              docket.SetDocket("Next", Docket(inner.Get())));
  const Bytes bytes = WriteBytes(page.Get());
  ImplPtr<ObjectImpl> object;
  ASSERT_TRUE(ReadBytes(bytes, object));
  Docket back;
  back = Object(object.Get());
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetImpl()->GetRevision(), page->GetRevision());
  // Writing the copy again also covers U8, F32 and Data, which are not read back one by one below.
  EXPECT_EQ(WriteBytes(back.GetImpl()), bytes);
  bool b = false;
  int16_t s16 = 0;
  int64_t s64 = 0;
  double f64 = 0;
  XtsString name;
  std::vector<Docket> items;
  Docket next;
  EXPECT_TRUE(back.GetBool("B", b) && b);
  EXPECT_TRUE(back.GetSint16("S16", s16));
  EXPECT_EQ(s16, -2);
  EXPECT_TRUE(back.GetSint64("S64", s64));
  EXPECT_EQ(s64, -123456789012345);
  EXPECT_TRUE(back.GetFloat64("F64", f64));
  EXPECT_EQ(f64, 0.1);
  EXPECT_TRUE(back.GetString("Name", name));
  EXPECT_EQ(name.GetLength(), 3u);
  EXPECT_TRUE(back.GetVector("Items", items));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].IsValid());
  uint32_t uValue = 0;
  EXPECT_TRUE(items[1].GetUint32("Value", uValue));
  EXPECT_EQ(uValue, 0xA1B2C3D4u);
  EXPECT_TRUE(back.GetDocket("Next", next));
  EXPECT_NE(next.GetImpl(), inner.Get());  // a new page of its own
}

TEST_F(QebPlatformStreamTest, BadStreamsFailWhole) {
  const Bytes one = Cat({{0x13}, Le32(FieldKey("One")), {2, 0, 0, 0}, {5, 0, 0, 0}});
  const Bytes text = Cat({{0x13}, Le32(FieldKey("Text")), {1, 0, 0, 0}});
  const Bytes blob = Cat({{0x13}, Le32(FieldKey("Blob")), {1, 0, 0, 0}});
  const Bytes list = Cat({{0x13}, Le32(FieldKey("List")), {1, 0, 0, 0}});
  struct Row {
    const char* pszCase;
    Bytes bytes;
  };
  // Each row breaks one thing. Kinds 20 and 58 lie just past the valid 0x13 and 0x39. The length
  // 0xFFFFFFFF would wrap if added to a 32-bit position, and the vector count {0, 0, 1, 0} is
  // 65536 with two bytes left.
  const Row kRows[] = {
      {"no bytes", {}},
      {"a file record", Cat({{0x2E}, Le32(FieldKey("One")), {1, 0, 0, 0}, {5, 0, 0, 0}})},
      {"kind 0", {0x00}},
      {"kind 20", {0x14}},
      {"kind 58", {0x3A}},
      {"unknown form", Cat({{0x13}, Le32(FieldKey("Two")), {1, 0, 0, 0}, {5, 0, 0, 0}})},
      {"short form code", {0x13, 1, 2}},
      {"short field", Bytes(one.begin(), one.end() - 1)},
      {"string longer than the stream", Cat({text, {3, 0, 0, 0}, {'a', 'b'}})},
      {"string length wraps", Cat({text, {0xFF, 0xFF, 0xFF, 0xFF}})},
      {"buffer longer than the stream", Cat({blob, {0, 0, 0, 0x40}})},
      {"vector count beyond the bytes", Cat({list, {0, 0, 1, 0}, {0x39, 0x39}})},
      {"vector element of another kind", Cat({list, {1, 0, 0, 0}, {0x0E}})},
      {"vector ends early", Cat({list, {3, 0, 0, 0}, {0x39, 0x39}})},
  };
  for (const Row& row : kRows) {
    ImplPtr<ObjectImpl> object;
    EXPECT_FALSE(ReadBytes(row.bytes, object)) << row.pszCase;
  }
  ImplPtr<ObjectImpl> object;
  // The same bytes undamaged do read, so the rows above fail for their damage and not for their
  // header.
  EXPECT_TRUE(ReadBytes(one, object));
  EXPECT_TRUE(ReadBytes({0x39}, object));
  EXPECT_FALSE(object);
}

TEST_F(QebPlatformStreamTest, NestingStopsAtSixteenLevels) {
  // A chain of n "Link" pages, the innermost holding null.
  auto chain = [&](uint32_t n) {
    Bytes bytes;
    // Next is the only field of a Link page, so each level adds nine bytes and the next header
    // follows directly: 16 levels and the null take 145.
    for (uint32_t i = 0; i < n; ++i) bytes = Cat({bytes, {0x13}, Le32(FieldKey("Link")), {1, 0, 0, 0}});
    bytes.push_back(0x39);
    return bytes;
  };
  ImplPtr<ObjectImpl> object;
  EXPECT_TRUE(ReadBytes(chain(16), object));
  EXPECT_FALSE(ReadBytes(chain(17), object));
  EXPECT_FALSE(ReadBytes(chain(5000), object));  // no deep recursion either

  // The writer refuses what no reader would take.
  ImplPtr<DataPageImpl> head = NewPage("Link");
  // The first page is already there, so sixteen rounds make a chain of 17, one more than allowed.
  for (uint32_t i = 1; i < 17; ++i) {
    ImplPtr<DataPageImpl> outer = NewPage("Link");
    outer->SetPage("Next", head.Get());
    head = outer;
  }
  ImplPtr<DataSizeImpl> size = new DataSizeImpl(nullptr);
  EXPECT_FALSE(size->WriteObject(head.Get()));
  ImplPtr<DataPageImpl> inner;
  ASSERT_EQ(head->GetPage("Next", inner), kResult_Success);
  // Without its outermost page the chain has 16 levels and passes. The same stream is used again,
  // so the refusal must not leave its depth count raised.
  EXPECT_TRUE(size->WriteObject(inner.Get()));
}

TEST_F(QebPlatformStreamTest, OnlyPagesTravel) {
  ImplPtr<DataFormImpl> form = m_Dict->SearchForm(FieldKey("One"));
  ImplPtr<FileDataImpl> file = new FileDataImpl(form.Get());
  ImplPtr<DataSizeImpl> size = new DataSizeImpl(nullptr);
  EXPECT_FALSE(size->WriteObject(file.Get()));
  EXPECT_EQ(size->GetSize(), 1u);  // the kind byte went before the refusal
  // A file record's own bytes are those of a page.
  size->SetSize(0);
  EXPECT_TRUE(file->Write(*size));
  // Counted from 0 again; with the kind byte of the refused write still in, it would be 9.
  EXPECT_EQ(size->GetSize(), 8u);
}

TEST_F(QebPlatformStreamTest, ReadPageKeepsPagesAndNull) {
  ImplPtr<DataPageImpl> page = NewPage("One");
  const Bytes bytes = WriteBytes(page.Get());
  ImplPtr<DataBuffImpl> buff = new DataBuffImpl(m_Dict.Get());
  Bytes copy = bytes;
  buff->Reset(copy.data(), static_cast<uint32_t>(copy.size()));
  ImplPtr<DataPageImpl> read;
  EXPECT_TRUE(ReadPage(*buff, read));
  ASSERT_TRUE(read);
  // The pointer is the page's only holder, so reading left no extra reference behind that would
  // leak it.
  EXPECT_EQ(read->GetRefs(), 1u);
  Bytes null = {0x39};
  buff->Reset(null.data(), 1);
  // Reading null succeeds and empties a pointer that held a page, so callers must test the pointer
  // as well as the result.
  EXPECT_TRUE(ReadPage(*buff, read));
  EXPECT_FALSE(read);
}

TEST(QebPlatformDataBuffTest, TwoRangesContinueOneAnother) {
  uint8_t first[3] = {};
  uint8_t second[10] = {};
  ImplPtr<DataBuffImpl> buff = new DataBuffImpl(nullptr);
  buff->Reset(first, first + 3, second, second + 10);
  EXPECT_EQ(buff->GetBytesLeft(), 13u);
  const uint8_t four[4] = {1, 2, 3, 4};
  // Three bytes fill the first range and the fourth goes to the start of the second, leaving nine.
  EXPECT_TRUE(buff->Write(four, 4));
  EXPECT_EQ(first[2], 3);
  EXPECT_EQ(second[0], 4);
  EXPECT_EQ(buff->GetSize(), 4u);
  const uint8_t ten[10] = {};
  // Ten bytes do not fit in nine, and the write is refused whole: the size stays 4, and nine bytes
  // still go in afterwards.
  EXPECT_FALSE(buff->Write(ten, 10));
  EXPECT_EQ(buff->GetSize(), 4u);
  EXPECT_TRUE(buff->Write(ten, 9));
  EXPECT_EQ(buff->GetBytesLeft(), 0u);

  buff->Reset(first, first + 3, second, second + 10);
  uint8_t got[4] = {};
  EXPECT_TRUE(buff->Read(got, 4));
  EXPECT_EQ(std::memcmp(got, four, 4), 0);

  // Must exist before the Reset below, so that the failed check is recorded here.
  QebAssertCapture capture;
  // Stop before head, within one array: the order of two arrays on the
  // stack is the compiler's.
  buff->Reset(second + 5, second + 2, nullptr, nullptr);
  EXPECT_TRUE(capture.HasExpression("Stop_1 >= Head_1"));
  // A range refused by the check leaves the buffer empty, so even one byte no longer fits.
  EXPECT_EQ(buff->GetBytesLeft(), 0u);
  EXPECT_FALSE(buff->Write(four, 1));
}

}  // namespace
