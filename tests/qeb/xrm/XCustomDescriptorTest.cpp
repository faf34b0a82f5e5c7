// Custom and null descriptors: their stream forms, and the load that
// resolves a custom descriptor's callbacks and custom data through the
// manager's tables.
#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "XrmBundleTestSupport.h"

namespace {

using namespace xrmbundletest;

// Counts the calls of the init callback. It is global because the callback is a plain function, so
// a test sets it to 0 before it counts.
int g_iXCustomDescriptorInits = 0;
HRESULT XCustomDescriptorTestInit(IXUnknown*) {
  ++g_iXCustomDescriptorInits;
  return 0;
}
HRESULT XCustomDescriptorTestInstance(IXUnknown*) { return 5; }

// Writes the descriptor as a root object and loads it again from the same bytes. A failed load or
// a missing root gives a null pointer, which the caller has to test.
QebPtr<XCustomDescriptor> XCustomDescriptorTestRoundTrip(XCustomDescriptor* pOut) {
  const std::vector<uint8_t> bytes = WriteRoot(pOut);
  IXUnknown* pRoot = nullptr;
  if (FAILED(QebLoadObjectFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &pRoot)) || !pRoot)
    return QebPtr<XCustomDescriptor>();
  // The smart pointer takes its own reference before the loader's reference is released; the other
  // order could destroy the object in between.
  QebPtr<XCustomDescriptor> pIn = static_cast<XCustomDescriptor*>(static_cast<IXBaseResourceDescriptor*>(
      static_cast<IXSerializable*>(pRoot)));
  pRoot->Release();
  return pIn;
}

// The descriptor is given release index 3 both times. A version 2 stream brings 3 back, while a
// version 1 stream has no place for it and the reader leaves -1, with one report for the old
// version.
TEST(XCustomDescriptorTest, FieldsRoundTripAndAVersionOneStreamHasNoReleaseIndex) {
  StartClasses();
  for (uint32_t uVersion : {2u, 1u}) {
    QebPtr<XCustomDescriptor> pOut;
    pOut.Attach(NewCustom("Fx.Rope", 1, 2, 3, 4));
    pOut->m_uFlags = 0x8001;
    pOut->m_uCustomVersion = uVersion;
    QebAssertCapture asserts;  // an older version is reported and still read
    QebPtr<XCustomDescriptor> pIn = XCustomDescriptorTestRoundTrip(pOut);
    ASSERT_TRUE(pIn) << uVersion;
    EXPECT_EQ(asserts.Count(), uVersion == 2 ? 0u : 1u);
    EXPECT_STREQ(pIn->GetId(), "Fx.Rope");
    EXPECT_EQ(pIn->m_uCustomVersion, uVersion);
    EXPECT_EQ(pIn->m_uFlags, 0x8001);
    EXPECT_EQ(pIn->m_iInitCallbackIndex, 1);
    EXPECT_EQ(pIn->m_iInstanceCallbackIndex, 2);
    EXPECT_EQ(pIn->m_iReleaseCallbackIndex, uVersion == 2 ? 3 : -1);
    EXPECT_EQ(pIn->m_iCustomDataIndex, 4);
    EXPECT_EQ(pIn->GetType(), kRDT_Custom);
    EXPECT_STREQ(pIn->GetTypeName(), "Custom");
  }
}

// The indexes point into the tables: init 0 is "Init", instance 1 is "Instance" and data 1 is
// "Rope". The release index -1 stands for no callback and resolves to null.
TEST(XCustomDescriptorTest, LoadResolvesTheTablesAndPostLoadCallsTheInitCallback) {
  StartClasses();
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  XBundleStringTableData tables;
  tables.callbackFunctions = {"Init", "Instance"};
  tables.customData = {"42", "Rope"};
  // The names and the functions behind them must be known to the manager before Load, which looks
  // them up.
  ASSERT_EQ(pGrm->SetBundleStrings(tables), 0);
  ASSERT_EQ(pGrm->RegisterCallback("Init", &XCustomDescriptorTestInit), 0);
  ASSERT_EQ(pGrm->RegisterCallback("Instance", &XCustomDescriptorTestInstance), 0);

  QebPtr<XCustomDescriptor> pFx;
  pFx.Attach(NewCustom("Fx.A", 0, 1, -1, 1));
  QebAssertCapture asserts;
  EXPECT_EQ(pFx->PostLoad(), E_FAIL);  // not loaded
  EXPECT_EQ(asserts.Count(), 1u);
  // Reset after the refused PostLoad, so that the count of 1 below belongs to Load and the
  // accepted PostLoad together.
  g_iXCustomDescriptorInits = 0;
  ASSERT_EQ(pFx->Load(), 0);
  EXPECT_TRUE(pFx->IsLoaded());
  EXPECT_EQ(pFx->GetInitCallback(), &XCustomDescriptorTestInit);
  EXPECT_EQ(pFx->GetInstanceCallback(), &XCustomDescriptorTestInstance);
  EXPECT_EQ(pFx->GetReleaseCallback(), nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(pFx->GetCustomData()), "Rope");
  EXPECT_EQ(pFx->PostLoad(), 0);
  EXPECT_EQ(g_iXCustomDescriptorInits, 1);

  // A copy takes the callbacks and data, then loads.
  QebPtr<XCustomDescriptor> pCopy;
  // The copy has -1 for every index, so what it holds afterwards can only have come from pFx. Its
  // custom data is the same pointer, not a duplicate.
  pCopy.Attach(NewCustom("Fx.B", -1, -1, -1, -1));
  EXPECT_EQ(pCopy->CopyFrom(pFx), 0);
  EXPECT_EQ(pCopy->GetInstanceCallback(), &XCustomDescriptorTestInstance);
  EXPECT_EQ(pCopy->GetCustomData(), pFx->GetCustomData());
  EXPECT_TRUE(pCopy->IsLoaded());

  asserts.Clear();
  EXPECT_EQ(pFx->ReleaseData(), 0);
  EXPECT_FALSE(pFx->IsLoaded());
  // Releasing twice still answers 0; only the assertion report tells the second call from the
  // first.
  EXPECT_EQ(pFx->ReleaseData(), 0);  // not loaded: reported
  EXPECT_EQ(asserts.Count(), 1u);
  pGrm->ReleaseResources();
}

TEST(XCustomDescriptorTest, NullDescriptorsLoadAndCountThemselves) {
  StartClasses();
  // Counts are compared with the number at the start, since descriptors made elsewhere may still
  // be alive. The inner block ends the only reference before the last comparison.
  const uint32_t uBefore = XNullDescriptor::GetDescriptorCount();
  {
    QebPtr<XNullDescriptor> pNull;
    pNull.Attach(NewNull("Null.A"));
    EXPECT_EQ(XNullDescriptor::GetDescriptorCount(), uBefore + 1);
    QebAssertCapture asserts;
    EXPECT_EQ(pNull->PostLoad(), E_FAIL);
    EXPECT_EQ(pNull->Load(), 0);
    EXPECT_EQ(pNull->PostLoad(), 0);
    EXPECT_EQ(pNull->ReleaseData(), 0);
    EXPECT_FALSE(pNull->IsLoaded());
    // A null source is accepted, and the copy leaves the descriptor loaded although it had just
    // been released.
    EXPECT_EQ(pNull->CopyFrom(nullptr), 0);
    EXPECT_TRUE(pNull->IsLoaded());
    EXPECT_EQ(pNull->GetType(), kRDT_Null);
    EXPECT_STREQ(pNull->GetTypeName(), "Null");
  }
  EXPECT_EQ(XNullDescriptor::GetDescriptorCount(), uBefore);
}

}  // namespace
