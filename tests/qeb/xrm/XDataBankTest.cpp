// Data resources of every kind, their details and the data banks the
// manager saves and loads: kinds and names, unchanged values, the string
// tables' shared comparison and checked strings, the arrays a bank sorts
// details into, bank files binary and XML, and what a read reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "XDataResourceTestSupport.h"
#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XDataBank.h"
#include "qeb/xrm/XDataResourceManager.h"
#include "qeb/xrm/XResourceDetails.h"
#include "qeb/xs/XStringTable.h"
#include "tests/qeb/stream/StreamTestSupport.h"
#include "tests/support/SourceData.h"

using drmtest::HookLog;
using drmtest::Make;
using drmtest::Name;

namespace {

// A table of the strings; the offset and length lists may be given apart
// from the data so that a test can point past it.
XStringTable* NewTable(const std::vector<uint16_t>& data, const std::vector<uint32_t>& offsets,
                       const std::vector<uint16_t>& lengths) {
  auto* p = drmtest::New<XStringTable>();
  // An empty list is not allocated at all, so the table's field stays as the new object has it.
  // The byte counts follow the element sizes: two for text units and lengths, four for offsets.
  if (!data.empty())
    std::memcpy(XMFImpl::Resize(&p->m_StringData, static_cast<uint32_t>(data.size()), 2, XMFImpl::kDiscard),
                data.data(), 2 * data.size());
  if (!offsets.empty())
    std::memcpy(XMFImpl::Resize(&p->m_StringOffset, static_cast<uint32_t>(offsets.size()), 4, XMFImpl::kDiscard),
                offsets.data(), 4 * offsets.size());
  if (!lengths.empty())
    std::memcpy(XMFImpl::Resize(&p->m_StringLength, static_cast<uint32_t>(lengths.size()), 2, XMFImpl::kDiscard),
                lengths.data(), 2 * lengths.size());
  return p;
}

// A table with one string. The closing zero is part of the data but not of the length: "abc" gives
// four units, offset 0 and length 3, which is what the bounds check in GetString asks for.
XStringTable* NewTable(const std::u16string& text) {
  std::vector<uint16_t> data(text.begin(), text.end());
  data.push_back(0);
  return NewTable(data, {0}, {static_cast<uint16_t>(text.size())});
}

// Looks a resource up by name and converts it to its kind; null means that it is missing or of
// another kind. The pointer is borrowed and ends with the resource's removal from the manager.
template <class R>
R* Resource(XDataResourceManager* p, const char* pszName) {
  Name n(pszName);
  XDataResourceDescriptor* pResource = nullptr;
  if (FAILED(p->GetResource(n.Ref(), &pResource))) return nullptr;
  pResource->Release();  // the table still holds it
  return XDataResourceCast<R>(pResource);
}

// Writes one object as the root under the given name. A reader that asks for a root by name needs
// the same name.
std::vector<uint8_t> WriteToMemory(IXSerializable* pObject, const char* pszName) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
  pWriter->SetStream(pStream);
  EXPECT_EQ(pWriter->WriteObject(pObject, pszName), 0);
  // The writer lets the stream go before the bytes are taken out of it.
  pWriter->SetStream(nullptr);
  return QebMemoryStreamBytes(pStream);
}

// What WriteSection (the section) or WriteFlagged (the mask) writes
// through a binary object writer.
std::vector<uint8_t> WrittenBytes(XDataResourceManager* p, bool bFlagged, uint32_t uChoice) {
  // uChoice has two meanings: a mask of flags when bFlagged is set, otherwise a section number,
  // which is cut down to eight bits.
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
  pWriter->SetStream(pStream);
  EXPECT_EQ(bFlagged ? p->WriteFlagged(pWriter.Get(), uChoice)
                     : p->WriteSection(pWriter.Get(), static_cast<uint8_t>(uChoice)),
            0);
  pWriter->SetStream(nullptr);
  return QebMemoryStreamBytes(pStream);
}

// The bank the bytes hold (one reference), or null.
XDataBank* ReadBankBytes(const std::vector<uint8_t>& bytes, const char* pszName) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
  pReader->SetStream(pStream);
  IXSerializable* pRoot = nullptr;
  const HRESULT hr = pReader->ReadObject(&pRoot, pszName, 0);
  // The stream is detached before the result is looked at, so that the failing paths leave the
  // reader in the same state as the good one.
  pReader->SetStream(nullptr);
  if (FAILED(hr) || pRoot == nullptr) return nullptr;
  // The root can be an object of any class, so its class is checked before the cast. A root of
  // another class is released, since nobody else would do it.
  if (!pRoot->GetClass()->IsKindOf(&XDataBank::c_class)) {
    pRoot->Release();
    return nullptr;
  }
  return static_cast<XDataBank*>(XContainerFromUnknown(pRoot));
}

// Keeps the order of the array, which the sorting test relies on. Each entry is cast to details
// without a check, so the bank must come from a good save.
std::vector<std::string> NamesIn(const XDataBank* pBank, XDataBank::Array eArray) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < pBank->GetCount(eArray); ++i)
    out.push_back(static_cast<XResourceDetails*>(pBank->GetEntry(eArray, i))->m_Name.c_str());
  return out;
}

// Reads in binary mode, so no line ends are changed. A file that cannot be opened gives an empty
// string and no error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A bank of arrays holding details of another kind (a float array holding
// an int), a details object without a name and a string table whose offsets
// point past its data, written by the binary object writer.
std::vector<uint8_t> HostileBankBytes() {
  // The entries are appended straight to the bank's fields. AddDetails chooses the array by kind
  // and so could not put an int among the floats.
  QebPtr<XDataBank> pBank = drmtest::New<XDataBank>();
  auto append = [&](XDataBank::Array eArray, XContainer* pObject) {
    // Indexed by XDataBank::Array, so the fields have to stand in the order of that enumeration.
    static const uint32_t kOffsets[] = {
        QEB_FIELD_OFFSET(XDataBank, m_ContainerResources), QEB_FIELD_OFFSET(XDataBank, m_FloatResources),
        QEB_FIELD_OFFSET(XDataBank, m_IntResources),       QEB_FIELD_OFFSET(XDataBank, m_StringResources),
        QEB_FIELD_OFFSET(XDataBank, m_StringTableResources), QEB_FIELD_OFFSET(XDataBank, m_UintResources),
        QEB_FIELD_OFFSET(XDataBank, m_VectorResources),    QEB_FIELD_OFFSET(XDataBank, m_ColorResources)};
    XMFImpl::AppendInterface(pBank.Get(), kOffsets[eArray], static_cast<IXSerializable*>(pObject));
  };
  QebPtr<XIntResourceDetails> pInt = drmtest::New<XIntResourceDetails>();
  pInt->m_Name = "Int";
  pInt->m_Value = 3;
  QebPtr<XIntResourceDetails> pNameless = drmtest::New<XIntResourceDetails>();
  pNameless->m_Value = 4;
  QebPtr<XFloatResourceDetails> pFloat = drmtest::New<XFloatResourceDetails>();
  pFloat->m_Name = "Float";
  QebPtr<XContainerResourceDetails> pTable = drmtest::New<XContainerResourceDetails>();
  pTable->m_Name = "Table";
  // The data is a single unit, while the string claims to start at unit 40 and to run for 7.
  QebPtr<XStringTable> pBadTable = NewTable({'a'}, {40}, {7});
  pTable->SetValue(pBadTable.Get());
  QebPtr<XBundleProcessInfo> pPlain = drmtest::New<XBundleProcessInfo>();
  append(XDataBank::kFloat, pInt.Get());        // wrong kind
  append(XDataBank::kInt, pNameless.Get());     // no name
  // The same details object stands in two arrays: it is refused among the floats and accepted
  // here.
  append(XDataBank::kInt, pInt.Get());          // fine
  append(XDataBank::kString, pFloat.Get());     // wrong kind
  append(XDataBank::kColor, pPlain.Get());      // no details at all
  append(XDataBank::kStringTable, pTable.Get());  // fine, but its strings lie outside
  const std::vector<uint8_t> bytes = WriteToMemory(pBank.Get(), kDataBankObjectName);
  return bytes;
}


// One resource of every kind in the section (and an int in the next one).
void FillEveryKind(XDataResourceManager* p, uint8_t uSection) {
  Name i("Int"), u("Uint"), f("Float"), v("Vector"), s("String"), k("Box"), t("Table"), c("Colour"), out("Out");
  EXPECT_EQ(p->SetIntResource(i.Ref(), -12, uSection, 0x100), 0);
  // A value above the largest int32_t shows whether the number stays unsigned on its way through a
  // bank.
  EXPECT_EQ(p->SetUintResource(u.Ref(), 0xFFFFFFF0u, uSection, 0x200), 0);
  EXPECT_EQ(p->SetFloatResource(f.Ref(), 0.25f, uSection, 0), 0);
  EXPECT_EQ(p->SetVectorResource(v.Ref(), 1.5f, -2, 3, uSection, 0), 0);
  // The ampersand and the angle brackets must be escaped in XML, so this text tests the writer and
  // the reader of both forms.
  EXPECT_EQ(p->SetStringResource(s.Ref(), "with spaces & <marks>", uSection, 0x0F), 0);
  // A container holding another container (details of an int serve).
  auto* pBox = drmtest::New<XIntResourceDetails>();
  pBox->m_Name = "Inner";
  pBox->m_Value = 77;
  EXPECT_EQ(p->SetContainerResource(k.Ref(), pBox, uSection, 0), 0);
  EXPECT_EQ(p->SetStringTableResource(t.Ref(), nullptr, uSection, 0), 0);
  QebPtr<XStringTable> pTable = NewTable(u"Zarn");
  // The resource exists by now, made without a value one step earlier, so the table is put in with
  // the update flag.
  EXPECT_EQ(p->SetStringTableResource(t.Ref(), pTable.Get(), uSection, kDRF_Update), 0);
  EXPECT_EQ(p->SetColorResource(c.Ref(), XColor4ub{10, 20, 30, 40}, uSection, 0), 0);
  EXPECT_EQ(p->SetIntResource(out.Ref(), 1, static_cast<uint8_t>(uSection + 1), 0), 0);
}

}  // namespace

// The kinds 0 to 7 have names, and any number past them, the very next one or 200, answers
// "Undefined".
TEST(XDataResourceTest, KindsAndTheirTypeNames) {
  struct Case {
    uint32_t uKind;
    const char* pszName;
  };
  for (const Case& c : {Case{0, "Int32"}, Case{1, "Uint32"}, Case{2, "Float32"}, Case{3, "Vector"}, Case{4, "String"},
                        Case{5, "Container"}, Case{6, "StringTable"}, Case{7, "Color"}, Case{8, "Undefined"},
                        Case{200, "Undefined"}})
    EXPECT_STREQ(XDataResourceTypeName(c.uKind), c.pszName) << c.uKind;
  QebPtr<XDataResourceManager> p = Make();
  Name i("I"), col("Col"), t("T");
  ASSERT_EQ(p->SetIntResource(i.Ref(), 1, 0, 0), 0);
  ASSERT_EQ(p->SetColorResource(col.Ref(), XColor4ub{}, 0, 0), 0);
  ASSERT_EQ(p->SetStringTableResource(t.Ref(), nullptr, 0, 0), 0);
  XDataResourceDescriptor* pResource = nullptr;
  ASSERT_EQ(p->GetResource(i.Ref(), &pResource), 0);
  EXPECT_STREQ(pResource->GetTypeName(), "Int32");
  // The checked conversion refuses another kind.
  {
    // The refused cast raises an assertion besides giving null; the capture records it so that it
    // can be checked.
    QebAssertCapture asserts;
    EXPECT_EQ(XDataResourceCast<XFloatResource>(pResource), nullptr);
    EXPECT_TRUE(asserts.HasExpression(
        "RequiredInterface::GetStaticResourceType() == pOriginalInstance->GetResourceType()"));
  }
  EXPECT_NE(XDataResourceCast<XIntResource>(pResource), nullptr);
  ASSERT_EQ(p->GetResource(col.Ref(), &pResource), 0);
  EXPECT_STREQ(pResource->GetTypeName(), "Color");
  // A string table keeps its value in container details, as a container does.
  ASSERT_EQ(p->GetResource(t.Ref(), &pResource), 0);
  EXPECT_STREQ(pResource->GetTypeName(), "StringTable");
  // The resource's kind and the class of its details are two things: the kind says string table,
  // the details are the container class.
  EXPECT_EQ(pResource->GetDetails()->GetClass(), &XContainerResourceDetails::c_class);
  pResource->Release();
}

// A set answers 0 when the value changed and 1 when it was the same already, and hooks run only in
// the first case. So the log holds one call for V and one for S after four sets.
TEST(XDataResourceTest, UnchangedVectorsAndStringsAnswerOneWithoutHooks) {
  QebPtr<XDataResourceManager> p = Make();
  Name v("V"), s("S");
  ASSERT_EQ(p->SetVectorResource(v.Ref(), 1, 2, 3, 0, 0), 0);
  ASSERT_EQ(p->SetStringResource(s.Ref(), "text", 0, 0), 0);
  UpdateHookInfo* pV = nullptr;
  UpdateHookInfo* pS = nullptr;
  ASSERT_EQ(p->AddUpdateHook(v.Ref(), &HookLog::Record, 1, &pV), 0);
  ASSERT_EQ(p->AddUpdateHook(s.Ref(), &HookLog::Record, 2, &pS), 0);
  // Emptied after the hooks are added, so that the log holds nothing but the calls the sets below
  // cause.
  HookLog::Calls().clear();
  EXPECT_EQ(p->SetVectorResource(v.Ref(), 1, 2, 3, 0, kDRF_Update), 1);
  EXPECT_EQ(p->SetStringResource(s.Ref(), "text", 0, kDRF_Update), 1);
  EXPECT_TRUE(HookLog::Calls().empty());
  EXPECT_EQ(p->SetVectorResource(v.Ref(), 1, 2, 4, 0, kDRF_Update), 0);  // only z
  EXPECT_EQ(p->SetStringResource(s.Ref(), "texts", 0, kDRF_Update), 0);
  EXPECT_EQ(HookLog::Calls(), (std::vector<uintptr_t>{1, 2}));
  XVector3f value;
  ASSERT_EQ(p->GetVector(v.Ref(), &value), 0);
  EXPECT_EQ(value.z, 4.0f);
  pV->Release();
  pS->Release();
}

// The string table resources compare values through one action they have in common. It comes into
// being with the first resource and goes with the last, whichever that is.
TEST(XDataResourceTest, StringTablesShareOneComparisonAndStoreCopies) {
  QebPtr<XDataResourceManager> p = Make();
  // Holds only when no string table resource from an earlier test is still alive.
  ASSERT_EQ(XStringTableResource::GetSharedCompareAction(), nullptr);
  Name a("A"), b("B");
  ASSERT_EQ(p->SetStringTableResource(a.Ref(), nullptr, 0, 0), 0);
  XCompareGraphsAction* pShared = XStringTableResource::GetSharedCompareAction();
  ASSERT_NE(pShared, nullptr);
  ASSERT_EQ(p->SetStringTableResource(b.Ref(), nullptr, 0, 0), 0);
  EXPECT_EQ(XStringTableResource::GetSharedCompareAction(), pShared);

  UpdateHookInfo* pHook = nullptr;
  ASSERT_EQ(p->AddUpdateHook(a.Ref(), &HookLog::Record, 7, &pHook), 0);
  HookLog::Calls().clear();
  QebPtr<XStringTable> pFirst = NewTable(u"abc");
  EXPECT_EQ(p->SetStringTableResource(a.Ref(), pFirst.Get(), 0, kDRF_Update), 0);
  XStringTable* pStored = nullptr;
  ASSERT_EQ(p->GetStringTable(a.Ref(), &pStored), 0);
  ASSERT_NE(pStored, nullptr);
  EXPECT_NE(pStored, pFirst.Get());  // a copy
  // An equal table changes nothing; another one replaces the copy.
  QebPtr<XStringTable> pSame = NewTable(u"abc");
  EXPECT_EQ(p->SetStringTableResource(a.Ref(), pSame.Get(), 0, kDRF_Update), 1);
  // Setting a resource to its own stored table is an equal value as well: it answers 1 and leaves
  // the copy in place.
  EXPECT_EQ(p->SetStringTableResource(a.Ref(), pStored, 0, kDRF_Update), 1);
  QebPtr<XStringTable> pOther = NewTable(u"abd");
  EXPECT_EQ(p->SetStringTableResource(a.Ref(), pOther.Get(), 0, kDRF_Update), 0);
  std::u16string text;
  ASSERT_EQ(p->GetStringTable(a.Ref(), &pStored), 0);
  ASSERT_TRUE(pStored->GetString(0, text));
  EXPECT_EQ(text, u"abd");
  // Null clears it and the hooks run.
  EXPECT_EQ(p->SetStringTableResource(a.Ref(), nullptr, 0, kDRF_Update), 0);
  ASSERT_EQ(p->GetStringTable(a.Ref(), &pStored), 0);
  EXPECT_EQ(pStored, nullptr);
  // Three calls for five sets: "abc", "abd" and null changed the value, the two equal tables did
  // not.
  EXPECT_EQ(HookLog::Calls(), (std::vector<uintptr_t>{7, 7, 7}));
  pHook->Release();

  // The first resource going keeps the action, the last releases it.
  ASSERT_EQ(p->RemoveResource(a.Ref()), 0);
  EXPECT_EQ(XStringTableResource::GetSharedCompareAction(), pShared);
  ASSERT_EQ(p->RemoveResource(b.Ref()), 0);
  EXPECT_EQ(XStringTableResource::GetSharedCompareAction(), nullptr);
}

// Offset plus length must be less than the number of units, so at least one unit has to follow the
// string. For "abc" that means 0 + 3 < 3 fails and 0 + 3 < 4 holds; the second string passes with
// 2 + 2 < 5.
TEST(XDataResourceTest, GetStringChecksTheStringLiesInsideTheData) {
  struct Case {
    const char* pszWhat;
    std::vector<uint16_t> data;
    std::vector<uint32_t> offsets;
    std::vector<uint16_t> lengths;
    uint32_t uIndex;
    HRESULT hr;
    const char* pszAssert;  // null: none
  };
  const char* kInside = "pOffsets[ uStringIndex ] + pLengths[ uStringIndex ] < uDataCount";
  // For the offset 0xFFFFFFF0 with length 0xFFFF even a sum that wraps at 32 bits is 0xFFEF, still
  // not less than the two units of data. An index past the lists fails without an assertion,
  // unlike the other refusals.
  const Case kCases[] = {
      {"three of three", {'a', 'b', 'c'}, {0}, {3}, 0, E_FAIL, kInside},
      {"three of four", {'a', 'b', 'c', 0}, {0}, {3}, 0, 0, nullptr},
      {"second string", {'a', 0, 'x', 'y', 0}, {0, 2}, {1, 2}, 1, 0, nullptr},
      {"offset past the data", {'a', 0}, {0xFFFFFFF0u}, {0xFFFF}, 0, E_FAIL, kInside},
      {"index past the lists", {'a', 0}, {0}, {1}, 1, E_FAIL, nullptr},
      {"lists of two lengths", {'a', 0}, {0, 0}, {1}, 0, E_FAIL, "uLengthCount == uOffsetCount"},
  };
  QebPtr<XDataResourceManager> p = Make();
  Name t("T");
  ASSERT_EQ(p->SetStringTableResource(t.Ref(), nullptr, 0, 0), 0);
  auto* pResource = Resource<XStringTableResource>(p.Get(), "T");
  ASSERT_NE(pResource, nullptr);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pResource->GetString(0, nullptr, nullptr), E_FAIL);
    EXPECT_TRUE(asserts.HasExpression("pCtr != 0"));
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    // The resource's value is a copy; the one stored is what is checked.
    auto* pDetails = static_cast<XContainerResourceDetails*>(pResource->GetDetails());
    QebPtr<XStringTable> pTable = NewTable(c.data, c.offsets, c.lengths);
    pDetails->SetValue(pTable.Get());
    QebAssertCapture asserts;
    const uint16_t* pText = nullptr;
    // Starts at 99, which no case has as its length, so a length that was not written would show.
    uint32_t uLength = 99;
    EXPECT_EQ(pResource->GetString(c.uIndex, &pText, &uLength), c.hr);
    if (c.pszAssert != nullptr)
      EXPECT_TRUE(asserts.HasExpression(c.pszAssert));
    else
      EXPECT_EQ(asserts.Count(), 0u);
    if (c.hr == 0) {
      ASSERT_NE(pText, nullptr);
      EXPECT_EQ(pText, reinterpret_cast<const uint16_t*>(pTable->m_StringData->GetElements()) + c.offsets[c.uIndex]);
      EXPECT_EQ(uLength, c.lengths[c.uIndex]);
    } else {
      EXPECT_EQ(pText, nullptr);
    }
  }
}

// The array is chosen by what the details hold, not by how the resource was made: "Table" was set
// as a container, yet goes to the string tables because its value is one.
TEST(XDataBankTest, DetailsGoToTheArrayOfTheirKind) {
  QebPtr<XDataResourceManager> p = Make();
  Name i("I"), table("Table"), box("Box"), empty("Empty"), col("Col");
  ASSERT_EQ(p->SetIntResource(i.Ref(), 1, 5, 0), 0);
  ASSERT_EQ(p->SetContainerResource(table.Ref(), NewTable(u"x"), 5, 0), 0);
  ASSERT_EQ(p->SetContainerResource(box.Ref(), drmtest::New<XBundleProcessInfo>(), 5, 0), 0);
  ASSERT_EQ(p->SetContainerResource(empty.Ref(), nullptr, 5, 0), 0);
  ASSERT_EQ(p->SetColorResource(col.Ref(), XColor4ub{1, 2, 3, 4}, 6, 0), 0);
  QebPtr<XDataBank> pBank;
  pBank.Attach(ReadBankBytes(WrittenBytes(p.Get(), false, 5), nullptr));
  ASSERT_TRUE(pBank);
  EXPECT_EQ(NamesIn(pBank.Get(), XDataBank::kInt), (std::vector<std::string>{"I"}));
  EXPECT_EQ(NamesIn(pBank.Get(), XDataBank::kStringTable), (std::vector<std::string>{"Table"}));
  // Container details without a value count as containers.
  std::vector<std::string> containers = NamesIn(pBank.Get(), XDataBank::kContainer);
  // Sorted because a written section keeps the order of the manager's table, which this test does
  // not want to depend on.
  std::sort(containers.begin(), containers.end());
  EXPECT_EQ(containers, (std::vector<std::string>{"Box", "Empty"}));
  EXPECT_EQ(pBank->GetCount(XDataBank::kColor), 0u);  // another section
  EXPECT_EQ(pBank->m_Section, 0u);                    // a written section keeps the bank's own 0

  // The bank holds the resource's own details object.
  QebPtr<XDataBank> pDirect = drmtest::New<XDataBank>();
  auto* pResource = Resource<XIntResource>(p.Get(), "I");
  ASSERT_TRUE(pDirect->AddDetails(pResource->GetDetails()));
  // The same pointer, not a copy: a change to the resource's details after AddDetails would show
  // in the bank.
  EXPECT_EQ(pDirect->GetEntry(XDataBank::kInt, 0), pResource->GetDetails());
  EXPECT_FALSE(pDirect->AddDetails(nullptr));
}

// SaveBank sorts the details by name, while WriteSection writes them in the order in which the
// manager's table is walked. Both are read back and compared with the two expected lists.
TEST(XDataBankTest, SaveBankSortsByNameAndWriteSectionKeepsTableOrder) {
  streamtest::TempDir dir("drm_bank_order");
  QebPtr<XDataResourceManager> p = Make();
  std::vector<std::string> names;
  // By text "n10" comes before "n2", so the sorted list also differs from the order in which the
  // names are made.
  for (int k = 0; k < 24; ++k) names.push_back("n" + std::to_string(k));
  // The names are held through pointers, so growing the vector does not move a Name whose
  // reference the manager was given.
  std::vector<std::unique_ptr<Name>> refs;
  for (const std::string& s : names) {
    refs.push_back(std::make_unique<Name>(s));
    ASSERT_EQ(p->SetIntResource(refs.back()->Ref(), 1, 2, 0), 0);
  }
  Name other("c");
  ASSERT_EQ(p->SetIntResource(other.Ref(), 1, 3, 0), 0);
  std::vector<std::string> tableOrder;
  uint32_t uCursor = 0;
  XDataResourceDescriptor* pResource = nullptr;
  // The walk visits every section; the filter leaves out "c", which lies in section 3.
  while (p->GetNextResource(uCursor, &pResource))
    if (pResource->GetSection() == 2) tableOrder.push_back(pResource->GetName());
  pResource->Release();
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_NE(tableOrder, sorted);  // the test means something only when they differ

  const std::string path = dir.Path("sorted.bank");
  ASSERT_EQ(p->SaveBank(path.c_str(), 2, kDRF_Binary), 0);
  const std::string bytes = ReadFile(path);
  QebPtr<XDataBank> pSaved;
  // A saved file has its root under the bank's object name, while WriteSection's root is read
  // without one, as the null below shows.
  pSaved.Attach(ReadBankBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), kDataBankObjectName));
  ASSERT_TRUE(pSaved);
  EXPECT_EQ(NamesIn(pSaved.Get(), XDataBank::kInt), sorted);
  // SaveBank records the section in the bank, unlike WriteSection, which leaves it at 0.
  EXPECT_EQ(pSaved->m_Section, 2u);

  QebPtr<XDataBank> pWritten;
  pWritten.Attach(ReadBankBytes(WrittenBytes(p.Get(), false, 2), nullptr));
  ASSERT_TRUE(pWritten);
  EXPECT_EQ(NamesIn(pWritten.Get(), XDataBank::kInt), tableOrder);

  // A section without resources: empty arrays and the section.
  const std::string emptyPath = dir.Path("empty.bank");
  ASSERT_EQ(p->SaveBank(emptyPath.c_str(), 9, kDRF_Binary), 0);
  const std::string emptyBytes = ReadFile(emptyPath);
  QebPtr<XDataBank> pEmpty;
  pEmpty.Attach(ReadBankBytes(std::vector<uint8_t>(emptyBytes.begin(), emptyBytes.end()), kDataBankObjectName));
  ASSERT_TRUE(pEmpty);
  EXPECT_EQ(pEmpty->m_Section, 9u);
  for (uint32_t a = 0; a < XDataBank::kArrayCount; ++a)
    EXPECT_EQ(pEmpty->GetCount(static_cast<XDataBank::Array>(a)), 0u) << a;

  // Without a stream flag nothing is written, not even an empty file.
  const std::string nonePath = dir.Path("none.bank");
  QebAssertCapture asserts;
  EXPECT_EQ(p->SaveBank(nonePath.c_str(), 2, 0), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("false"));
  EXPECT_FALSE(std::filesystem::exists(nonePath));
}

// Every kind saved in one section and loaded into a new manager.
class XDataBankRoundTripTest : public ::testing::TestWithParam<uint32_t> {};

// The bank is saved from section 3 and loaded into section 6, so the sections checked at the end
// can only come from the load call. The first manager is gone before the second one reads the
// file.
TEST_P(XDataBankRoundTripTest, EveryKindComesBack) {
  const uint32_t uStream = GetParam();
  streamtest::TempDir dir("drm_bank_round_trip");
  const std::string path = dir.Path("all.bank");
  {
    QebPtr<XDataResourceManager> p = Make();
    FillEveryKind(p.Get(), 3);
    ASSERT_EQ(p->SaveBank(path.c_str(), 3, uStream), 0);
  }
  QebPtr<XDataResourceManager> p = Make();
  ASSERT_EQ(p->LoadBank(path.c_str(), 6, uStream), 0);
  EXPECT_EQ(p->GetErrorLevel(), 0);
  // Eight, one for each kind; "Out" lies in section 4 and was not saved.
  EXPECT_EQ(p->GetResourceCount(), 8u);
  Name i("Int"), u("Uint"), f("Float"), v("Vector"), s("String"), k("Box"), t("Table"), c("Colour"), out("Out");
  int32_t iv = 0;
  uint32_t uv = 0;
  float fv = 0;
  XVector3f vv;
  const char* psz = nullptr;
  XContainer* pCtr = nullptr;
  XColor4ub cv;
  EXPECT_EQ(p->GetInt(i.Ref(), &iv), 0);
  EXPECT_EQ(iv, -12);
  EXPECT_EQ(p->GetUint(u.Ref(), &uv), 0);
  EXPECT_EQ(uv, 0xFFFFFFF0u);
  EXPECT_EQ(p->GetFloat(f.Ref(), &fv), 0);
  EXPECT_EQ(fv, 0.25f);
  EXPECT_EQ(p->GetVector(v.Ref(), &vv), 0);
  EXPECT_EQ(vv, (XVector3f{1.5f, -2, 3}));
  EXPECT_EQ(p->GetString(s.Ref(), &psz), 0);
  EXPECT_STREQ(psz, "with spaces & <marks>");
  ASSERT_EQ(p->GetContainer(k.Ref(), &pCtr), 0);
  ASSERT_NE(pCtr, nullptr);
  ASSERT_EQ(pCtr->GetClass(), &XIntResourceDetails::c_class);
  EXPECT_EQ(static_cast<XIntResourceDetails*>(pCtr)->m_Value, 77);
  EXPECT_STREQ(static_cast<XIntResourceDetails*>(pCtr)->m_Name.c_str(), "Inner");
  EXPECT_EQ(p->GetColor(c.Ref(), &cv), 0);
  EXPECT_EQ(cv, (XColor4ub{10, 20, 30, 40}));
  EXPECT_EQ(p->GetInt(out.Ref(), &iv), E_FAIL);  // another section was not saved
  // A string table arrives as a container resource holding a copy.
  uint32_t uKind = 0;
  // A string table's details are container details, and the load makes the resource from the
  // details' class, so the kind changes from string table to container on the way.
  ASSERT_EQ(p->GetResourceTypeByName(t.Ref(), &uKind), 0);
  EXPECT_EQ(uKind, static_cast<uint32_t>(kDRT_Container));
  ASSERT_EQ(p->GetContainer(t.Ref(), &pCtr), 0);
  ASSERT_NE(pCtr, nullptr);
  ASSERT_EQ(pCtr->GetClass(), &XStringTable::c_class);
  std::u16string text;
  ASSERT_TRUE(static_cast<XStringTable*>(pCtr)->GetString(0, text));
  EXPECT_EQ(text, u"Zarn");
  // Names, sections and flags: the saved flags with the low byte of the
  // load's flags, stored by the kind's rule (containers keep 0x10).
  struct Flags {
    const char* pszName;
    uint32_t uFlags;
  };
  const uint32_t uLow = uStream & 0xFF;
  // "Int" was stored with 0x100, and the load adds the low byte of its stream flag. "String" was
  // set with 0x0F, of which only 0x02 is expected back besides that byte.
  for (const Flags& e : {Flags{"Int", 0x100 | uLow}, Flags{"Uint", 0x200 | uLow}, Flags{"Float", uLow},
                         Flags{"String", 0x02 | uLow}, Flags{"Box", kDRF_Share | uLow}, Flags{"Table", uLow},
                         Flags{"Colour", uLow}}) {
    Name n(e.pszName);
    XDataResourceDescriptor* pResource = nullptr;
    ASSERT_EQ(p->GetResource(n.Ref(), &pResource), 0) << e.pszName;
    EXPECT_EQ(pResource->GetFlags(), e.uFlags) << e.pszName;
    EXPECT_EQ(pResource->GetSection(), 6u) << e.pszName;
    EXPECT_STREQ(pResource->GetName(), e.pszName);
    pResource->Release();
  }
}

// The name function gives the cases "Binary" and "Xml"; without it they would be numbered.
INSTANTIATE_TEST_SUITE_P(Streams, XDataBankRoundTripTest, ::testing::Values(kDRF_Binary, kDRF_Xml),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return info.param == kDRF_Binary ? std::string("Binary") : std::string("Xml");
                         });

// The bank is written first and takes "id-0". The details then use their own name as the id, and
// the object they hold takes that name with a number, "Speed-0", so "id-1" never appears.
TEST(XDataBankTest, XmlBanksCarryIdsAfterTheDetailsNames) {
  streamtest::TempDir dir("drm_bank_ids");
  QebPtr<XDataResourceManager> p = Make();
  Name speed("Speed");
  auto* pBox = drmtest::New<XBundleProcessInfo>();
  ASSERT_EQ(p->SetContainerResource(speed.Ref(), pBox, 1, 0), 0);
  const std::string path = dir.Path("ids.xml");
  ASSERT_EQ(p->SaveBank(path.c_str(), 1, kDRF_Xml), 0);
  const std::string xml = ReadFile(path);
  EXPECT_NE(xml.find("<XDataBank id='id-0'>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<XContainerResourceDetails id='Speed'>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<XBundleProcessInfo id='Speed-0'>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("'id-1'"), std::string::npos) << xml;

  // The generator on its own: details rename the prefix, the rest count.
  XrmObjectIdGenerator ids;
  QebPtr<XDataBank> pBank = drmtest::New<XDataBank>();
  QebPtr<XIntResourceDetails> pDetails = drmtest::New<XIntResourceDetails>();
  pDetails->m_Name = "Speed";
  XString id;
  std::vector<std::string> given;
  // The bank is passed in three times and gets a new id each time, so the generator does not
  // remember objects. The details' name becomes the new prefix and the numbers start again at 0.
  for (IXSerializable* pObject :
       {static_cast<IXSerializable*>(pBank.Get()), static_cast<IXSerializable*>(pDetails.Get()),
        static_cast<IXSerializable*>(pBank.Get()), static_cast<IXSerializable*>(pBank.Get())}) {
    ASSERT_EQ(ids.GenerateId(id, pObject), 0);
    given.push_back(id.c_str());
  }
  EXPECT_EQ(given, (std::vector<std::string>{"id-0", "Speed", "Speed-0", "Speed-1"}));
}

// A file that cannot be found gives level 2. One that is there but cannot be read as a bank, for
// its content, its root or the missing stream flag, gives level 1.
TEST(XDataBankTest, LoadingReportsItsErrorLevels) {
  streamtest::TempDir dir("drm_bank_errors");
  QebPtr<XDataResourceManager> p = Make();
  Name a("A");
  ASSERT_EQ(p->SetIntResource(a.Ref(), 5, 0, 0), 0);
  const std::string binary = dir.Path("a.bank");
  const std::string xml = dir.Path("a.xml");
  ASSERT_EQ(p->SaveBank(binary.c_str(), 0, kDRF_Binary), 0);
  ASSERT_EQ(p->SaveBank(xml.c_str(), 0, kDRF_Xml), 0);
  // Not a bank at the root: a details object under the bank's name.
  QebPtr<XIntResourceDetails> pNotABank = drmtest::New<XIntResourceDetails>();
  pNotABank->m_Name = "A";
  // The root has the name the loader looks for but the wrong class, so the class check has to
  // refuse it and not the search for the name.
  const std::vector<uint8_t> other = WriteToMemory(pNotABank.Get(), kDataBankObjectName);
  const std::string otherPath = dir.Write("other.bank", std::string(other.begin(), other.end()));
  const std::string junk = dir.Write("junk.bank", "not an object file at all");

  struct Case {
    const char* pszWhat;
    std::string path;
    uint32_t uFlags;
    bool bFails;
    int32_t iLevel;
  };
  const Case kCases[] = {
      {"missing file", dir.Path("missing.bank"), kDRF_Binary, true, 2},
      {"no stream flag", binary, 0, true, 1},
      {"not a bank", otherPath, kDRF_Binary, true, 1},
      {"not an object file", junk, kDRF_Binary, true, 1},
      {"xml read as binary", xml, kDRF_Binary, true, 1},
      {"binary", binary, kDRF_Binary, false, 0},
      {"xml", xml, kDRF_Xml, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    // Each case has its own manager, so neither the level nor the resource "A" can be left over
    // from the case before.
    QebPtr<XDataResourceManager> q = Make();
    QebAssertCapture asserts;
    const HRESULT hr = q->LoadBank(c.path.c_str(), 0, c.uFlags);
    EXPECT_EQ(FAILED(hr), c.bFails) << std::hex << hr;
    EXPECT_EQ(q->GetErrorLevel(), c.iLevel);
    if (c.uFlags == 0) {
      EXPECT_EQ(hr, E_FAIL);
    }
    int32_t iv = 0;
    // A failed load must leave nothing behind, so the lookup fails as well.
    EXPECT_EQ(q->GetInt(a.Ref(), &iv), c.bFails ? E_FAIL : 0);
    if (!c.bFails) {
      EXPECT_EQ(iv, 5);
    }
  }
  // The level belongs to the last load: a good one starts again at 0.
  QebPtr<XDataResourceManager> q = Make();
  EXPECT_TRUE(FAILED(q->LoadBank(dir.Path("missing.bank").c_str(), 0, kDRF_Binary)));
  EXPECT_EQ(q->GetErrorLevel(), 2);
  EXPECT_EQ(q->LoadBank(binary.c_str(), 0, kDRF_Binary), 0);
  EXPECT_EQ(q->GetErrorLevel(), 0);
  // The same bytes from memory.
  const std::string bytes = ReadFile(binary);
  QebPtr<XDataResourceManager> m = Make();
  EXPECT_EQ(m->LoadBankFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0), 0);
  EXPECT_EQ(m->GetErrorLevel(), 0);
  // Ten bytes are only the beginning of the bank, so the read breaks off and gives level 1. Null
  // with length 0 is refused too.
  EXPECT_TRUE(FAILED(m->LoadBankFromMemory(bytes.data(), 10, 0, 0)));
  EXPECT_EQ(m->GetErrorLevel(), 1);
  EXPECT_TRUE(FAILED(m->LoadBankFromMemory(nullptr, 0, 0, 0)));
}

TEST(XDataBankTest, XmlItemsUnreadOrMissingAreReportedExceptTheInternalOnes) {
  streamtest::TempDir dir("drm_bank_fields");
  QebPtr<XDataResourceManager> p = Make();
  Name a("A");
  ASSERT_EQ(p->SetIntResource(a.Ref(), 5, 0, 0), 0);
  const std::string path = dir.Path("a.xml");
  ASSERT_EQ(p->SaveBank(path.c_str(), 0, kDRF_Xml), 0);
  const std::string xml = ReadFile(path);
  // The written bank reads back quietly (its "id" attributes ignored).
  ASSERT_NE(xml.find("id='"), std::string::npos) << xml;
  // One field renamed: the stream holds an item nobody reads (level 5)
  // and lacks one the object reads (level 4).
  const size_t uAt = xml.find("Flags");
  ASSERT_NE(uAt, std::string::npos) << xml;
  std::string renamed = xml;
  // Opening and closing tags are renamed alike, so the document stays well formed. Both words have
  // five letters, so going on at u + 5 steps just past the replaced one.
  for (size_t u = renamed.find("Flags"); u != std::string::npos; u = renamed.find("Flags", u + 5))
    renamed.replace(u, 5, "Flogs");
  const std::string renamedPath = dir.Write("renamed.xml", renamed);
  QebPtr<XDataResourceManager> q = Make();
  // An unread or missing item does not fail the load. Level 4 and level 5 are both raised, and the
  // higher one is what remains.
  EXPECT_EQ(q->LoadBank(renamedPath.c_str(), 0, kDRF_Xml), 0);
  EXPECT_EQ(q->GetErrorLevel(), 5);
  int32_t iv = 0;
  EXPECT_EQ(q->GetInt(a.Ref(), &iv), 0);
  EXPECT_EQ(iv, 5);

  // The resolvers alone: the internal names are ignored, others raise the
  // level to 4 and 5.
  struct Case {
    bool bUnread;
    const char* pszName;
    int32_t iLevel;
  };
  // "id" is ignored when left unread, and three internal names are ignored when missing. "Extra"
  // and "Value" are ordinary names and raise level 5 and level 4.
  for (const Case& c : {Case{true, "id", 0}, Case{true, "Extra", 5}, Case{false, "InternalFlags", 0},
                        Case{false, "UserFlags", 0}, Case{false, "DxFieldCount", 0}, Case{false, "Value", 4}}) {
    QebPtr<XDataResourceManager> r = Make();
    ErrorHookFieldResolver hook(r.Get());
    if (c.bUnread)
      hook.OnUnreadField(nullptr, c.pszName, "1");
    else
      hook.OnMissingField(nullptr, c.pszName);
    EXPECT_EQ(r->GetErrorLevel(), c.iLevel) << c.pszName;
  }
  // A class the engine does not know is an entry at level 3.
  QebPtr<XDataResourceManager> r = Make();
  // Made on the heap and counted by reference, so it ends with Release and not with the scope.
  ErrorHookClassResolver* pClasses = new ErrorHookClassResolver(r.Get());
  pClasses->AddRef();
  EXPECT_EQ(pClasses->ResolveClassByName("XNoSuchClass"), nullptr);
  EXPECT_EQ(r->GetErrorLevel(), 3);
  // A known class resolves as usual.
  EXPECT_EQ(pClasses->ResolveClassByName("XDataBank"), &XDataBank::c_class);
  void* pOut = &pOut;
  EXPECT_EQ(pClasses->QueryInterface(IID_IXTypedObject, &pOut), E_NOTIMPL);
  pClasses->Release();
}

// Of six entries two arrive, "Int" from the int array and "Table". An entry of the wrong kind,
// without a name or without details is skipped and raises level 4, but the load goes on and still
// answers 0.
TEST(XDataBankTest, ABankOfWrongOrNamelessEntriesIsSkippedEntryByEntry) {
  const std::vector<uint8_t> bytes = HostileBankBytes();
  ASSERT_FALSE(bytes.empty());
  QebPtr<XDataResourceManager> p = Make();
  EXPECT_EQ(p->LoadBankFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0), 0);
  EXPECT_EQ(p->GetErrorLevel(), 4);
  EXPECT_EQ(p->GetResourceCount(), 2u);
  Name i("Int"), f("Float"), t("Table");
  int32_t iv = 0;
  EXPECT_EQ(p->GetInt(i.Ref(), &iv), 0);
  EXPECT_EQ(iv, 3);
  uint32_t uKind = 0;
  // "Float" stood only in the string array, so no resource of that name was made.
  EXPECT_EQ(p->GetResourceTypeByName(f.Ref(), &uKind), E_FAIL);
  // The table arrived as a copy; reading its string is refused, not read.
  XContainer* pCtr = nullptr;
  ASSERT_EQ(p->GetContainer(t.Ref(), &pCtr), 0);
  ASSERT_NE(pCtr, nullptr);
  std::u16string text;
  // The offset of 40 came through unchanged; loading does not check it, the table's own GetString
  // does.
  EXPECT_FALSE(static_cast<XStringTable*>(pCtr)->GetString(0, text));
}

// ReadBank overwrites the value of a resource that exists and leaves it in its section, while a
// name that is new goes to section 0. The section 4 of the source manager is used in neither case.
TEST(XDataBankTest, ReadBankAddsWithTheKeepAndUpdateFlags) {
  QebPtr<XDataResourceManager> source = Make();
  Name a("A"), s("S");
  ASSERT_EQ(source->SetIntResource(a.Ref(), 9, 4, 0x100), 0);
  ASSERT_EQ(source->SetStringResource(s.Ref(), "new", 4, 0), 0);
  // The mask 0x300 shares the bit 0x100 with the flags of "A" and nothing with the 0 of "S", so
  // the flagged bank holds "A" alone. The other bank is section 4 with both.
  auto write = [&](bool bFlagged) { return WrittenBytes(source.Get(), bFlagged, bFlagged ? 0x300 : 4); };
  QebPtr<XDataResourceManager> p = Make();
  ASSERT_EQ(p->SetIntResource(a.Ref(), 1, 7, 0), 0);
  auto read = [&](const std::vector<uint8_t>& bytes) {
    QebPtr<IXMemoryMappedStream> pIn;
    pIn.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
    QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
    pReader->SetStream(pIn);
    const HRESULT hr = p->ReadBank(pReader.Get());
    pReader->SetStream(nullptr);
    return hr;
  };
  // The flagged bank holds only the resource whose flags share a bit.
  EXPECT_EQ(read(write(true)), 0);
  const char* psz = nullptr;
  EXPECT_EQ(p->GetString(s.Ref(), &psz), E_FAIL);
  // An existing resource in another section is updated and keeps it.
  int32_t iv = 0;
  EXPECT_EQ(p->GetInt(a.Ref(), &iv), 0);
  // The value was 1 before the read; 9 is the one from the bank.
  EXPECT_EQ(iv, 9);
  XDataResourceDescriptor* pResource = nullptr;
  ASSERT_EQ(p->GetResource(a.Ref(), &pResource), 0);
  EXPECT_EQ(pResource->GetSection(), 7u);
  // A new one goes to section 0.
  EXPECT_EQ(read(write(false)), 0);
  EXPECT_EQ(p->GetString(s.Ref(), &psz), 0);
  EXPECT_STREQ(psz, "new");
  ASSERT_EQ(p->GetResource(s.Ref(), &pResource), 0);
  EXPECT_EQ(pResource->GetSection(), 0u);
  pResource->Release();
  // Bytes that are no object file: an entry at level 1.
  EXPECT_TRUE(FAILED(read({1, 2, 3})));
  EXPECT_EQ(p->GetErrorLevel(), 1);
}

// The data-bank fuzz target's seeds are the banks this build writes: the
// first byte chooses the reader (even: binary, odd: XML). A change of the
// bank format shows here; ZARNS_WRITE_GOLDEN=1 writes the seeds anew.
TEST(XDataBankTest, TheFuzzSeedsAreTheBanksWrittenToday) {
  streamtest::TempDir dir("drm_bank_seeds");
  QebPtr<XDataResourceManager> p = Make();
  FillEveryKind(p.Get(), 3);
  ASSERT_EQ(p->SaveBank(dir.Path("b").c_str(), 3, kDRF_Binary), 0);
  ASSERT_EQ(p->SaveBank(dir.Path("x").c_str(), 3, kDRF_Xml), 0);
  // A details object without a name, in XML.
  Name nameless("Nameless");
  ASSERT_EQ(p->SetIntResource(nameless.Ref(), 4, 8, 0), 0);
  auto* pDetails = Resource<XIntResource>(p.Get(), "Nameless")->GetDetails();
  // The name is emptied only for this save. The manager has already filed the resource under
  // "Nameless", so it still finds it in section 8.
  pDetails->m_Name = "";
  ASSERT_EQ(p->SaveBank(dir.Path("n").c_str(), 8, kDRF_Xml), 0);
  pDetails->m_Name = "Nameless";
  const std::vector<uint8_t> hostile = HostileBankBytes();
  // The leading byte is made with the counting constructor, because a literal "\0" would end at
  // its first character and give an empty string.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"every_kind.bin", std::string(1, '\0') + ReadFile(dir.Path("b"))},
      {"every_kind.xml", std::string(1, '\1') + ReadFile(dir.Path("x"))},
      {"nameless.xml", std::string(1, '\1') + ReadFile(dir.Path("n"))},
      {"wrong_classes.bin", std::string(1, '\0') + std::string(hostile.begin(), hostile.end())},
  };
  const std::string folder = test_support::SourceDataFolder() + "/../fuzz/qeb/xrm/corpus/data_bank/";
  const char* pszWrite = std::getenv("ZARNS_WRITE_GOLDEN");
  for (const auto& [name, bytes] : seeds) {
    // A missing seed file reads as an empty string, so this also rules out that an empty bank is
    // taken for a match.
    ASSERT_GT(bytes.size(), 16u) << name;
    // Only the exact value "1" writes. The temporary stream is closed at the end of the statement,
    // so the comparison that follows reads the complete new file.
    if (pszWrite != nullptr && std::string(pszWrite) == "1") std::ofstream(folder + name, std::ios::binary) << bytes;
    EXPECT_EQ(ReadFile(folder + name), bytes) << name << ": the seed differs from the bank written today";
  }
  // Each seed loads, and what is nameless or of the wrong kind is reported
  // (level 4, or 5 where the reader also left an empty item unread).
  for (const auto& [name, bytes] : seeds) {
    QebPtr<XDataResourceManager> q = Make();
    const bool bXml = bytes[0] == '\1';
    // The loader gets the bank without the leading byte, which belongs to the seed and not to the
    // bank format.
    const std::string path = dir.Write("seed", bytes.substr(1));
    EXPECT_EQ(q->LoadBank(path.c_str(), 0, bXml ? kDRF_Xml : kDRF_Binary), 0) << name;
    // True when the name begins with "every_kind": rfind with position 0 can only match at the
    // start.
    if (name.rfind("every_kind", 0) == 0) {
      EXPECT_EQ(q->GetErrorLevel(), 0) << name;
      EXPECT_EQ(q->GetResourceCount(), 8u) << name;
    } else {
      EXPECT_GE(q->GetErrorLevel(), 4) << name;
    }
  }
}
