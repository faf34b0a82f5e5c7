/*
 * Exercises two publishers that write into a stream laid over an XString. The root publisher,
 * reached through its class object, fails each path tried here and leaves the string empty. The
 * callback publisher hands path and stream to a plain function and returns that function's result,
 * here 7 or 3, which differ from S_OK and E_FAIL and so show which callback ran.
 */
#include <gtest/gtest.h>

#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XStringStream.h"
#include "qeb/xctr/XBrowseManager.h"
#include "qeb/xctr/XCallbackPublisher.h"
#include "qeb/xctr/XRootPublisher.h"

namespace {

HRESULT PublishHello(const char* pszPath, IXSequentialStream* pOut) {
  uint32_t uWritten = 0;
  // Copies a fixed five bytes, so the path needs at least five characters; "/page" has exactly
  // five and arrives whole.
  pOut->Write(pszPath, 5, &uWritten);
  return 7;
}
HRESULT PublishNothing(const char*, IXSequentialStream*) { return 3; }

TEST(XPublisherTest, TheRootPublisherRefusesEveryPath) {
  auto* pRoot = static_cast<XRootPublisher*>(static_cast<XRootPublisherBase*>(XRootPublisher::c_class.CreateInstance()));
  ASSERT_NE(pRoot, nullptr);
  XString str;
  XStringStream ss(&str);
  for (const char* pszPath : {"", "/", "/index.html", "/classes/XContainer"})
    EXPECT_EQ(pRoot->Publish(pszPath, &ss), E_FAIL) << pszPath;
  EXPECT_TRUE(str.IsEmpty());
  EXPECT_EQ(pRoot->GetPublisherInfo(), nullptr);

  // One instance, registered under its class id; it holds the registered browse manager.
  EXPECT_EQ(XRootPublisher::c_class.CreateInstance(), static_cast<IXUnknown*>(static_cast<XRootPublisherBase*>(pRoot)));
  EXPECT_EQ(Qebmo::GetInstance()->GetObject(CLSID_XRootPublisher),
            static_cast<IXUnknown*>(static_cast<XRootPublisherBase*>(pRoot)));
  IXUnknown* pBrowse = Qebmo::GetInstance()->GetObject(CLSID_XBrowseManager);
  ASSERT_NE(pBrowse, nullptr);
  EXPECT_EQ(static_cast<IXUnknown*>(pRoot->GetBrowseManager()), pBrowse);
  EXPECT_EQ(pRoot->GetBrowseManager()->Operation7(), S_OK);
  EXPECT_EQ(pRoot->GetBrowseManager()->Operation11(nullptr, nullptr), E_FAIL);
}

TEST(XPublisherTest, ACallbackPublisherPublishesThroughItsCallback) {
  IXUnknown* p = XCallbackPublisher::c_class.CreateInstance();
  p->AddRef();
  IXCallbackPublisher* pPub = nullptr;
  ASSERT_EQ(p->QueryInterface(IID_IXCallbackPublisher, reinterpret_cast<void**>(&pPub)), S_OK);
  XString str;
  XStringStream ss(&str);
  // No callback is set yet, so publishing fails without writing: the string later equals a single
  // "/page".
  EXPECT_EQ(pPub->Publish("/page", &ss), E_FAIL);
  EXPECT_EQ(*static_cast<const uint32_t*>(pPub->GetPublisherInfo()), 1u);
  EXPECT_EQ(pPub->SetPublisherCallback(&PublishHello), S_OK);
  EXPECT_EQ(pPub->Publish("/page", &ss), 7);
  EXPECT_STREQ(str.c_str(), "/page");
  pPub->SetPublisherCallback(&PublishNothing);
  EXPECT_EQ(pPub->Publish("/page", &ss), 3);
  // QueryInterface gave pPub its own reference, separate from the AddRef on p, so both are
  // released.
  pPub->Release();
  p->Release();
}

}  // namespace
