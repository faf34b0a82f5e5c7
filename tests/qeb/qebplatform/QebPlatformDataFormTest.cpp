/*
 * Checks how field names hash, how a form lays out its fields, what a derived form takes from its
 * base, and how a page prints. The first tests build a form by hand with AddField; the later ones
 * import declarations through the fixture's dictionary and inspect the resulting descriptors. The
 * offsets follow from field order and slot size, so changing either moves the fields behind it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"

namespace {

using namespace QebPlatform;
using QebPlatformTest::PlatformDataFixture;

TEST(QebPlatformDataFormTest, NameHashIsCaseSensitiveAndNullIsEmpty) {
  EXPECT_EQ(FieldKey(""), 5381u);
  EXPECT_EQ(FieldKey(nullptr), 5381u);
  // The hash starts at 5381, and each byte multiplies it by 33 and is then XORed in: 5381 * 33 =
  // 177573, and 177573 ^ 97 = 177604.
  EXPECT_EQ(FieldKey("a"), 177604u);
  EXPECT_NE(FieldKey("Gophid"), FieldKey("gophid"));
  // Bytes above 127 count unsigned.
  EXPECT_EQ(FieldKey("\xE9"), (5381u * 33u) ^ 0xE9u);
}

TEST(QebPlatformDataFormTest, FieldsAreAlignedToTheirSlotSize) {
  ImplPtr<DataFormImpl> form = new DataFormImpl(FieldKey("Mixed"), "Test");
  form->AddField("Flag", kClassId_Bool);
  form->AddField("Count", kClassId_Uint32);
  form->AddField("Port", kClassId_Uint16);
  form->AddField("Code", kClassId_Uint64);
  ASSERT_EQ(form->GetCount(), 4u);
  // Flag takes byte 0, Count skips to 4, Port follows at 8 and ends at 10, and Code skips to 16,
  // the next multiple of 8. It ends at 24, which is the form's size.
  const uint32_t kOffsets[] = {0, 4, 8, 16};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(form->GetDesc(i)->GetOffs(), kOffsets[i]);
  EXPECT_EQ(form->GetSize(), 24u);
  // Shared values and objects hold a pointer: pointer-sized and aligned.
  form->AddField("Name", kClassId_String);
  form->AddField("Tiny", kClassId_Uint8);
  form->AddField("Next", kClassId_DataPage);
  EXPECT_EQ(form->GetDesc(4)->GetOffs(), 24u);
  EXPECT_EQ(form->GetDesc(4)->GetSize(), sizeof(void*));
  // With 8-byte pointers Name fills 24 to 31, Tiny sits at 32, and Next skips to 40, giving a size
  // of 48.
  EXPECT_EQ(form->GetDesc(6)->GetOffs() % sizeof(void*), 0u);
  EXPECT_EQ(form->GetSize(), form->GetDesc(6)->GetOffs() + sizeof(void*));
  EXPECT_EQ(form->Search(FieldKey("Port")), form->GetDesc(2));
  EXPECT_EQ(form->Search(FieldKey("port")), nullptr);
  QebAssertCapture capture;
  // Seven fields have indexes 0 to 6, so 7 is the first one out of range: it yields null and a
  // single assertion.
  EXPECT_EQ(form->GetDesc(7), nullptr);
  EXPECT_EQ(capture.Count(), 1u);
}

using QebPlatformDataFormDeclTest = PlatformDataFixture;

TEST_F(QebPlatformDataFormDeclTest, DerivedFormsShareTheBaseDescriptors) {
  // The type names are spelled in three different cases on purpose: unlike field names, they are
  // matched without regard to case.
  Import("Matron",
         "data_forms = {\n"
         "  Base = { GamerCode = kClassId_Uint64; Name = kclassid_string; }\n"
         "  Derived = Base { Extra = KCLASSID_UINT16; }\n"
         "}\n");
  ImplPtr<DataFormImpl> base = m_Dict->SearchForm(FieldKey("Base"));
  ImplPtr<DataFormImpl> derived = m_Dict->SearchForm(FieldKey("Derived"));
  ASSERT_TRUE(base && derived);
  ASSERT_EQ(derived->GetCount(), 3u);
  // This compares pointers: the derived form refers to the base's own descriptors rather than
  // equal copies, so an inherited field has the same offset in both forms.
  EXPECT_EQ(derived->GetDesc(0), base->GetDesc(0));
  EXPECT_EQ(derived->GetDesc(1), base->GetDesc(1));
  EXPECT_EQ(derived->GetDesc(1)->GetType(), kClassId_String);
  EXPECT_EQ(derived->GetDesc(2)->GetType(), kClassId_Uint16);
  // The derived form's own fields start where the base ends; no padding is needed here, since a
  // Uint16 fits at that offset.
  EXPECT_EQ(derived->GetDesc(2)->GetOffs(), base->GetSize());
  EXPECT_TRUE(derived->Inherits(FieldKey("Base")));
  // A form counts as inheriting from itself, so this call alone does not tell a form from one
  // derived from it.
  EXPECT_TRUE(derived->Inherits(FieldKey("Derived")));
  EXPECT_FALSE(base->Inherits(FieldKey("Derived")));
  EXPECT_EQ(derived->GetInherit(), base.Get());
  EXPECT_STREQ(derived->GetGroup().GetText(), "Matron");
}

TEST_F(QebPlatformDataFormDeclTest, UnknownTypesAndDuplicateFieldsAreReportedAndKept) {
  QebAssertCapture capture;
  Import("Applet", "data_forms = { Odd = { List = Strings; Value = kClassId_Uint32; Value = kClassId_Sint8; } }");
  EXPECT_TRUE(capture.HasExpression("ClassId != kClassId_Limit"));
  EXPECT_TRUE(capture.HasExpression("TempForm->Search(TempDesc->GetCode()) == 0"));
  ImplPtr<DataFormImpl> form = m_Dict->SearchForm(FieldKey("Odd"));
  ASSERT_TRUE(form);
  // Neither problem drops a field: the unknown type Strings becomes a pointer-sized slot of type
  // kClassId_Limit, and the second Value keeps its own descriptor.
  ASSERT_EQ(form->GetCount(), 3u);
  EXPECT_EQ(form->GetDesc(0)->GetType(), kClassId_Limit);  // an object field
  EXPECT_EQ(form->GetDesc(0)->GetSize(), sizeof(void*));
  // Lookups find the first of the two "Value" fields.
  EXPECT_EQ(form->Search(FieldKey("Value")), form->GetDesc(1));
  EXPECT_EQ(form->Search(FieldKey("Value"))->GetType(), kClassId_Uint32);
}

TEST_F(QebPlatformDataFormDeclTest, DumpLinesOfEveryType) {
  Import("Test",
         "data_forms = { Every = { B = kClassId_Bool; U16 = kClassId_Uint16; S16 = kClassId_Sint16;"
         " U64 = kClassId_Uint64; S64 = kClassId_Sint64; F32 = kClassId_Float32; F64 = kClassId_Float64;"
         " Text = kClassId_String; Blob = kClassId_Buffer; Next = kClassId_DataPage; } }");
  ImplPtr<DataPageImpl> page = NewPage("Every");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Set("B", true), kResult_Success);
  EXPECT_EQ(page->Set("U16", uint16_t{65535}), kResult_Success);
  EXPECT_EQ(page->Set("S16", int16_t{-2}), kResult_Success);
  EXPECT_EQ(page->Set("U64", uint64_t{0x0123456789ABCDEFull}), kResult_Success);
  EXPECT_EQ(page->Set("S64", int64_t{-2}), kResult_Success);
  EXPECT_EQ(page->Set("F32", 1.25f), kResult_Success);
  EXPECT_EQ(page->Set("F64", 0.5), kResult_Success);
  // The %s must come out unchanged, which shows that the text is not used as a format string.
  EXPECT_EQ(page->Set("Text", XtsString("hi %s")), kResult_Success);
  DataBuffer blob;
  // The bytes are left unset because the dump prints only their count.
  blob.SetCount(3);
  EXPECT_EQ(page->Set("Blob", blob), kResult_Success);
  // Numbers print the same whatever the locale the user runs.
  const std::string strLocale = std::setlocale(LC_NUMERIC, nullptr);
  // Where this locale is installed, its decimal comma would turn 1.250000 into 1,250000 if the
  // dump followed it.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  XString out;
  page->Dump(out, 0);
  // The locale belongs to the whole process, so it is put back before the comparison and later
  // tests do not inherit it.
  std::setlocale(LC_NUMERIC, strLocale.c_str());
  // Next was never set, so it prints as [null]; the fields appear in the order they were declared.
  EXPECT_STREQ(out.c_str(),
               "...[Debug Only] =\n"
               "...{\n"
               "\t...B = true;\n"
               "\t...U16 = 65535;\n"
               "\t...S16 = -2;\n"
               "\t...U64 = 0x0123456789ABCDEF;\n"
               "\t...S64 = -0xFFFFFFFFFFFFFFFE;\n"
               "\t...F32 = 1.250000;\n"
               "\t...F64 = 0.500000;\n"
               "\t...Text = \"hi %s\";\n"
               "\t...Blob[] = 3 bytes\n"
               "\t...Next = [null]\n"
               "...}\n");
}

}  // namespace
