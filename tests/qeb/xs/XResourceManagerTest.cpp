/*
 * Checks the manager that hands out images and other shared objects, the nesting lock around
 * graphical resources, the lookup of files on disk, and a camera's setters. Each manager test
 * opens a scope that starts the scene library and creates the manager, and whose destructor takes
 * it out of the object registry again. Image requests go to the cache first, then to a request
 * handler if one is set, or to files. Since the cache, the handler's image and the test can each
 * hold references to the same object, the purge tests depend on who has released what, and in
 * which order.
 */
#include <gtest/gtest.h>

#include "qeb/xbase/QebPtr.h"

#include "qeb/xs/XCamera.h"
#include "qeb/xs/XResourceManager.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xs/XImage.h"
#include "tests/qeb/xs/XSTestSupport.h"
#include "tests/qeb/xsogl/TgaTestFiles.h"

namespace {

// Answers requests from a list and counts them.
struct XResourceManagerTestHandler final : IXResourceRequestHandler {
  // The request is counted before it can fail, so failed requests count too. On success the caller
  // receives a reference of its own, which is why one is added here.
  HRESULT RequestImage(const char* pszName, XImage** ppImage) override {
    ++iRequests;
    *ppImage = nullptr;
    if (!pImage) return E_FAIL;
    pImage->AddRef();
    *ppImage = pImage;
    (void)pszName;
    return 0;
  }
  // Graph sets are always refused, so a request for one ends with a null pointer and an error.
  HRESULT RequestGraphSet(const char*, IXUnknown** ppGraphSet) override {
    *ppGraphSet = nullptr;
    return E_FAIL;
  }
  // Borrowed, not owned: the test keeps the image alive, and setting this to null makes later
  // requests fail.
  XImage* pImage = nullptr;
  int iRequests = 0;
};

// Declare this first in a test, so that it is destroyed last, after the objects that the test
// handed to the manager.
struct XResourceManagerTestScope {
  XResourceManagerTestScope() {
    xstest::StartSceneLibrary();
    // The instance is made through its class, and the typed pointer is then taken from the static
    // member, so the second line depends on the first.
    pKeep = XResourceManager::c_class.CreateInstance();
    pManager = XResourceManager::c_pTheInstance;
  }
  // Our own reference goes first, then the one that the registry keeps under the class id.
  // PeekInstance can answer null, in which case there is nothing to give back.
  ~XResourceManagerTestScope() {
    pManager = nullptr;
    pKeep = nullptr;
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XResourceManager);
  }
  QebPtr<IXUnknown> pKeep;
  XResourceManager* pManager = nullptr;
};

// Release returns the count that is left, so adding a reference and dropping it again reads the
// count without changing it.
uint32_t XResourceManagerTestRefs(IXUnknown* p) {
  p->AddRef();
  return p->Release();
}

}  // namespace

TEST(XResourceManagerTest, TheLockNestsAndMarksTheLockedSpan) {
  XResourceManagerTestScope scope;
  XResourceManager* pManager = scope.pManager;
  ASSERT_NE(pManager, nullptr);
  EXPECT_FALSE(pManager->IsHeld());
  EXPECT_FALSE(pManager->IsGraphicalResourceLocked());
  // The names run against habit: Unlock takes a hold and raises the depth, Lock gives one back.
  // Two holds therefore need two calls to Lock.
  pManager->UnlockGraphicalResources();
  pManager->UnlockGraphicalResources();
  EXPECT_EQ(pManager->GetLockDepth(), 2u);
  EXPECT_EQ(pManager->LockGraphicalResources(), 0);
  // The locked mark is set by the first Lock, while one hold is still left. It does not wait for
  // the depth to reach zero.
  EXPECT_TRUE(pManager->IsGraphicalResourceLocked());
  EXPECT_EQ(pManager->LockGraphicalResources(), 0);
  EXPECT_FALSE(pManager->IsHeld());
  EXPECT_EQ(pManager->LockGraphicalResources(), E_FAIL);  // nothing held to give back

  std::string strPrinted;
  QebAssertCapture asserts;
  ::testing::internal::CaptureStdout();
  // A write reported while the mark is set raises an assertion and prints the file and line it was
  // given.
  pManager->CheckGraphicalWrite("Water.cpp", 42);
  // Pushes out text still waiting in the stdio buffer, which the capture would otherwise miss.
  std::fflush(stdout);
  strPrinted = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(asserts.HasExpression("m_GraphicalResourceLock == false"));
  EXPECT_NE(strPrinted.find("THREADED GRAPHICAL WRITE ERROR!! --> File[Water.cpp] --> Line[42]"), std::string::npos)
      << strPrinted;
  asserts.Clear();
  // Taking a hold clears the mark, so the same check now passes in silence. The Lock at the end
  // gives this hold back.
  pManager->UnlockGraphicalResources();
  pManager->CheckGraphicalWrite("Water.cpp", 43);
  EXPECT_EQ(asserts.Count(), 0u);
  pManager->LockGraphicalResources();
}

TEST(XResourceManagerTest, ImagesAreCachedWithoutRegardToCaseAndPurgedWhenOnlyTheCacheHoldsThem) {
  XResourceManagerTestScope scope;
  XResourceManagerTestHandler handler;
  XImageRef pImage(xstest::New<XImage>());
  handler.pImage = pImage.get();
  scope.pManager->SetRequestHandler(&handler);

  XImage* pGot = nullptr;
  // The caller owns the reference it gets and releases it; the cache keeps another. The second
  // request differs from this one in case alone.
  ASSERT_EQ(scope.pManager->GetImage("Art/Water.tga", &pGot), 0);
  EXPECT_EQ(pGot, pImage.get());
  pGot->Release();
  XImage* pAgain = nullptr;
  ASSERT_EQ(scope.pManager->GetImage("ART/WATER.TGA", &pAgain), 0);
  EXPECT_EQ(pAgain, pImage.get());
  pAgain->Release();
  EXPECT_EQ(handler.iRequests, 1);  // the second came from the cache

  // Another holder keeps it; once it lets go, a later purge drops it.
  XImage* pSecond = xstest::New<XImage>();
  scope.pManager->AddImage("Second", pSecond);
  // Nothing goes yet: pImage still holds the first image and pSecond the second. After pSecond is
  // released, the cache is that image's last holder and the next purge drops it.
  scope.pManager->Purge(false);
  EXPECT_EQ(scope.pManager->GetImageCount(), 2u);
  pSecond->Release();
  scope.pManager->Purge(false);
  EXPECT_EQ(scope.pManager->GetImageCount(), 1u);
  // Shared objects held only by the list go too; the attribute defaults,
  // which the state manager holds as well, stay.
  const uint32_t uDefaults = scope.pManager->GetSharedObjectCount();
  XImage* pShared = xstest::New<XImage>();
  IXUnknown* pSharedUnknown = static_cast<IXSerializable*>(pShared);
  // Sharing the same object twice returns it both times and adds one entry to the list.
  EXPECT_EQ(scope.pManager->ShareObject(pSharedUnknown), pSharedUnknown);
  EXPECT_EQ(scope.pManager->ShareObject(pSharedUnknown), pSharedUnknown);  // the equal one already shared
  EXPECT_EQ(scope.pManager->GetSharedObjectCount(), uDefaults + 1);
  pShared->Release();
  scope.pManager->Purge(false);
  EXPECT_EQ(scope.pManager->GetSharedObjectCount(), uDefaults);

  // With true the cache is emptied even of images that others hold. The count of 1 below is
  // pImage's own reference, so the cache has given its reference back and the image itself lives
  // on.
  scope.pManager->Purge(true);
  EXPECT_EQ(scope.pManager->GetImageCount(), 0u);
  EXPECT_EQ(XResourceManagerTestRefs(static_cast<IXSerializable*>(pImage.get())), 1u);
  handler.pImage = nullptr;
  EXPECT_EQ(scope.pManager->GetImage("Missing.tga", &pGot), E_FAIL);
  EXPECT_EQ(scope.pManager->GetImageCount(), 0u);  // nothing cached
  // The handler is a local declared after the scope and is destroyed before it, so the manager
  // must let go of it here.
  scope.pManager->SetRequestHandler(nullptr);
}

TEST(XResourceManagerTest, ShareObjectReturnsTheEqualObjectAlreadyShared) {
  XResourceManagerTestScope scope;
  XImage* pA = xstest::New<XImage>();
  XImage* pB = xstest::New<XImage>();
  pA->m_Width = pB->m_Width = 8;
  // The list also holds the render-state defaults: only images compare.
  const uint32_t uDefaults = scope.pManager->GetSharedObjectCount();
  // The function is asked about other shared objects too, so the class is checked before the cast;
  // reading m_Width from something that is not an image would be undefined.
  scope.pManager->SetObjectEquality([](IXUnknown* x, IXUnknown* y) {
    XContainer* pX = XContainerFromUnknown(x);
    XContainer* pY = XContainerFromUnknown(y);
    if (pX->GetClass() != &XImage::c_class || pY->GetClass() != &XImage::c_class) return false;
    return static_cast<XImage*>(pX)->m_Width == static_cast<XImage*>(pY)->m_Width;
  });
  IXUnknown* a = static_cast<IXSerializable*>(pA);
  IXUnknown* b = static_cast<IXSerializable*>(pB);
  EXPECT_EQ(scope.pManager->ShareObject(a), a);
  // pB equals pA by width, so the caller gets pA back and pB is not added. Callers have to go on
  // with the returned object and not the one they passed in.
  EXPECT_EQ(scope.pManager->ShareObject(b), a);
  EXPECT_EQ(scope.pManager->GetSharedObjectCount(), uDefaults + 1);
  pA->Release();
  pB->Release();
}

TEST(XResourceManagerTest, GetResourceGoesByExtension) {
  XResourceManagerTestScope scope;
  IXUnknown* p = nullptr;
  // A name without a dot and a name with an unsupported extension give different errors. For the
  // missing file any negative result will do, as negative HRESULTs are failures. The output
  // pointer stays null throughout.
  EXPECT_EQ(scope.pManager->GetResource("NoDot", &p), E_FAIL);
  EXPECT_EQ(scope.pManager->GetResource("Model.obj", &p), E_INVALIDARG);
  EXPECT_LT(scope.pManager->GetResource("Missing.RtG", &p), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(scope.pManager->GetGraphSetCount(), 0u);
}

TEST(XResourceManagerTest, AnImageIsReadFromItsPrecompiledTwinBeforeItsTgaFile) {
  XResourceManagerTestScope scope;
  namespace fs = std::filesystem;
  const fs::path dir = "XResourceManagerTest_files";
  // Clears what an interrupted earlier run may have left. The path is relative, so the files land
  // in the working directory, where the names given to GetImage below are looked up.
  fs::remove_all(dir);
  fs::create_directories(dir);
  tgatest::Header h;
  h.uWidth = 1;
  const tgatest::Bytes tga = tgatest::File(h, {}, {1, 2, 3});
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // manager opens it.
  std::ofstream(dir / "Plain.tga", std::ios::binary).write(reinterpret_cast<const char*>(tga.data()), tga.size());
  std::ofstream(dir / "Twin.tga", std::ios::binary).write(reinterpret_cast<const char*>(tga.data()), tga.size());
  XImageRef pTwin(xstest::New<XImage>());
  // The TGA is one pixel wide, so a width of 77 proves that the image came from the twin.
  pTwin->m_Width = 77;
  const std::vector<uint8_t> twin = xstest::WriteFile(xstest::Format::kBinary, pTwin.get());
  ASSERT_FALSE(twin.empty());
  std::ofstream(dir / "Twin.xPqeb", std::ios::binary).write(reinterpret_cast<const char*>(twin.data()), twin.size());

  XImage* pImage = nullptr;
  ASSERT_EQ(scope.pManager->GetImage("XResourceManagerTest_files/Twin.tga", &pImage), 0);
  EXPECT_EQ(pImage->m_Width, 77);
  // An image from the twin carries the whole name that was asked for, while one read from the TGA
  // itself carries just the file name.
  EXPECT_STREQ(pImage->m_Name.c_str(), "XResourceManagerTest_files/Twin.tga");
  pImage->Release();
  ASSERT_EQ(scope.pManager->GetImage("XResourceManagerTest_files/Plain.tga", &pImage), 0);
  EXPECT_EQ(pImage->m_Width, 1);
  EXPECT_STREQ(pImage->m_Name.c_str(), "Plain.tga");
  pImage->Release();
  scope.pManager->Purge(true);
  fs::remove_all(dir);
}

TEST(XCameraTest, KeepsWhatItIsGiven) {
  QebPtr<XCamera> pCamera = new XCamera;
  EXPECT_EQ(pCamera->SetPosition(XVector3f{1.0f, 2.0f, 3.0f}), 0);
  // The fifth argument is the near distance and the last one selects an orthographic view; both
  // are read back below. The floats can be compared exactly because they are stored without any
  // arithmetic.
  EXPECT_EQ(pCamera->SetFrustum(-1.0f, 1.0f, -0.5f, 0.5f, 0.1f, 50.0f, true), 0);
  EXPECT_EQ(pCamera->GetPosition().z, 3.0f);
  EXPECT_TRUE(pCamera->GetFrustum().bOrthographic);
  EXPECT_EQ(pCamera->GetFrustum().fNear, 0.1f);
}
