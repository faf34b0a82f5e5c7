#include <gtest/gtest.h>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xwad/XWadSystem.h"

namespace {

void* Upload(void*) { return nullptr; }
void Destroy(void*) {}

}  // namespace

TEST(XWadSystemTest, ArchivesAreRefusedCleanlyAndNoNameIsServed) {
  QebPtr<XWadSystem> pWad = new XWadSystem;
  EXPECT_EQ(pWad->Mount(nullptr, 1, nullptr), E_FAIL);
  EXPECT_EQ(pWad->Mount("", 1, nullptr), E_FAIL);
  EXPECT_TRUE(pWad->GetRefusedArchives().empty());  // nothing was tried

  EXPECT_EQ(pWad->Mount("wadsystem:uidata_0.wad", 1, nullptr), E_FAIL);
  ASSERT_EQ(pWad->GetRefusedArchives().size(), 1u);
  EXPECT_STREQ(pWad->GetRefusedArchives()[0].c_str(), "wadsystem:uidata_0.wad");
  EXPECT_EQ(pWad->GetArchiveCount(), 0u);
  EXPECT_FALSE(pWad->Exists("ui/a.png"));
  EXPECT_FALSE(pWad->Unmount("wadsystem:uidata_0.wad"));

  IXStream* pStream = reinterpret_cast<IXStream*>(&pStream);  // must be cleared
  EXPECT_EQ(pWad->OpenStream("ui/a.png", kOpen_Read, &pStream), E_FAIL);
  EXPECT_EQ(pStream, nullptr);
  EXPECT_EQ(pWad->GetLookupCount(), 1u);
  EXPECT_EQ(pWad->OpenStream("ui/a.png", kOpen_Read, nullptr), E_FAIL);
  pStream = reinterpret_cast<IXStream*>(&pStream);
  EXPECT_EQ(pWad->OpenStreamDirect("ui/a.png", kOpen_Read, &pStream), E_NOTIMPL);
  EXPECT_EQ(pStream, nullptr);
  IXStorage* pStorage = pWad.Get();
  EXPECT_EQ(pWad->OpenStorage("ui", 0, &pStorage), E_NOTIMPL);
  EXPECT_EQ(pStorage, nullptr);
}

TEST(XWadSystemTest, AtlasHooksInitialiseItAndShutdownClearsThem) {
  QebPtr<XWadSystem> pWad = new XWadSystem;
  EXPECT_FALSE(pWad->IsInitialised());
  EXPECT_FALSE(pWad->IsReserved());
  EXPECT_TRUE(pWad->SetAtlasCallbacks(&Upload, &Destroy));
  EXPECT_TRUE(pWad->IsInitialised());
  EXPECT_EQ(pWad->GetUploadCallback(), &Upload);
  EXPECT_EQ(pWad->GetDestroyCallback(), &Destroy);
  pWad->SetAtlasMode(1);
  pWad->SetActive(true);

  EXPECT_TRUE(pWad->Shutdown());
  EXPECT_FALSE(pWad->IsInitialised());
  EXPECT_EQ(pWad->GetUploadCallback(), nullptr);
  EXPECT_EQ(pWad->GetDestroyCallback(), nullptr);
  EXPECT_EQ(pWad->GetAtlasMode(), 0u);
  EXPECT_TRUE(pWad->IsActive());  // the engine support's flag is its own
}
