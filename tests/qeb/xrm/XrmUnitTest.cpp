/*
 * Checks the start-up records of the resource library and the behaviour of its base descriptor.
 * Lookups by name must lead to the global unit objects, and descriptor and manager classes must be
 * known to the class manager, either pending or registered. The base descriptor is then exercised
 * directly, and finally written to a memory stream and read back as a new object. The class
 * manager is shared by the whole program, so what one test starts is seen by those that run after
 * it.
 */
#include "qeb/xrm/XrmUnit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XDataResourceManager.h"
#include "qeb/xrm/XNullDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "sys/base/SysGuid.h"

TEST(XrmUnitTest, UnitsAreListedUnderTheirNamesAndIds) {
  struct Case {
    const char* pszName;
    XAutoInitUnit* pUnit;
    const char* pszId;
  };
  const Case kCases[] = {{"Xrm", &g_XrmUnit, "{D0521620-6563-4ADE-A9E3-24B7E2495184}"},
                         {"XZip", &g_XZipUnit, "{1FB19B7C-D8A8-4CE2-AD06-593656BB1961}"}};
  for (const Case& c : kCases) {
    // Compares addresses: the list must hand back the global object itself, not an equal one.
    EXPECT_EQ(XAutoInit::GetUnitList().FindUnit(c.pszName), c.pUnit) << c.pszName;
    // Stops the test here on null, since the next check dereferences the id.
    ASSERT_NE(c.pUnit->m_pUnitId, nullptr);
    EXPECT_EQ(sys::GuidToString(*c.pUnit->m_pUnitId), c.pszId) << c.pszName;
  }
}

TEST(XrmUnitTest, ResourceInstancesAreNotRegisteredClasses) {
  QebResourceRegisterClasses();
  std::set<std::string> pending;
  for (QebClass* p = QebClassManager::GetFirstPendingClass(); p != nullptr; p = p->GetNextClass())
    pending.insert(p->GetName());
  // Another test of this program may have started the class manager already:
  // then the records are registered rather than pending.
  for (QebClass* p : {&XNullDescriptor::c_class, &XCustomDescriptor::c_class, &XBaseResourceDescriptor::c_class,
                      static_cast<QebClass*>(&XGraphicalResourceManager::c_class),
                      static_cast<QebClass*>(&XBundleStringTables::c_class),
                      static_cast<QebClass*>(&XDataResourceManager::c_class),
                      static_cast<QebClass*>(&XBundleNode::c_class),
                      static_cast<QebClass*>(&XBundleProcessInfo::c_class)})
    EXPECT_TRUE(pending.count(p->GetName()) == 1u || p->IsRegistered()) << p->GetName();
  EXPECT_EQ(pending.count("XResourceInstance"), 0u);

  // The base descriptor is kind 6 and has no pool: its operations say so.
  QebPtr<XBaseResourceDescriptor> pDescriptor = new XBaseResourceDescriptor();
  EXPECT_EQ(pDescriptor->GetType(), 6);
  EXPECT_STREQ(pDescriptor->GetTypeName(), "Base Class");
  EXPECT_EQ(pDescriptor->GetVersion(), 2u);
  EXPECT_EQ(pDescriptor->GetCreationTime(), 0u);
  // Counts from here on, so the total of 3 below covers the Load, CopyFrom and GetNextInstance
  // calls.
  QebAssertCapture asserts;
  EXPECT_EQ(pDescriptor->Load(), E_NOTIMPL);
  EXPECT_EQ(pDescriptor->CopyFrom(nullptr), E_NOTIMPL);
  // Starts away from -1, so the check below proves that the call itself wrote the end marker.
  int32_t iPos = 3;
  EXPECT_EQ(pDescriptor->GetNextInstance(iPos), nullptr);
  EXPECT_EQ(iPos, -1);
  EXPECT_EQ(asserts.Count(), 3u);
}

// The base fields go out and come back through the binary object stream; a
// version-1 descriptor has no creation time and writes none.
TEST(XrmUnitTest, DescriptorBaseFieldsReadBackByVersion) {
  QebResourceRegisterClasses();
  QebClassManager::Start();
  for (uint32_t uVersion : {2u, 1u}) {
    QebPtr<XBaseResourceDescriptor> pOut = new XBaseResourceDescriptor();
    pOut->SetResourceId("Mesh.Zarn");
    pOut->GetSectionId() = 12;
    // Set for both versions: a version-1 object that reads back 0 has then lost a real value. The
    // eight differing bytes would also reveal a swapped or cut-off half.
    pOut->SetCreationTime(0x0102030405060708ull);
    // A new descriptor is already version 2, so only the second pass changes it.
    if (uVersion == 1) pOut->SetVersion(1);
    QebPtr<IXMemoryMappedStream> pStream;
    pStream.Attach(QebCreateMemoryStream(nullptr, 0));
    QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
    pWriter->SetStream(pStream);
    ASSERT_EQ(pWriter->WriteObject(pOut.Get(), "root"), 0);
    pWriter->SetStream(nullptr);
    // Writing leaves the position behind the object; the reader has to begin at byte 0.
    pStream->Seek(0, 0, nullptr);
    QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
    pReader->SetStream(pStream);
    IXSerializable* pRead = nullptr;
    ASSERT_GE(pReader->ReadObject(&pRead, nullptr, 0), 0) << uVersion;
    pReader->SetStream(nullptr);
    ASSERT_NE(pRead, nullptr);
    // Neither cast is checked at run time; they rely on the stream holding the descriptor written
    // above.
    auto* pIn = static_cast<XBaseResourceDescriptor*>(static_cast<IXBaseResourceDescriptor*>(pRead));
    EXPECT_EQ(pIn->GetVersion(), uVersion);
    EXPECT_STREQ(pIn->GetResourceId(), "Mesh.Zarn");
    EXPECT_EQ(pIn->GetSectionId(), 12);
    EXPECT_EQ(pIn->GetCreationTime(), uVersion == 2 ? 0x0102030405060708ull : 0u);
    // The raw pointer owns a reference, so it is released by hand in each pass.
    pRead->Release();
  }
}
