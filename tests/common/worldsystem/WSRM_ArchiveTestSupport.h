// The archive side of the world texture tests: an atlas page of key 3
// (4096 x 2048) with a picture cut from it, and a loose picture, mounted
// from memory in an archive system of the test's own; uploads give the
// texture 77 and the page's size.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadSystem.h"
#include "qeb/xwad/XWadTexAtlas.h"
#include "tests/qeb/xwad/WadTestSupport.h"

namespace wsrmtest {

class FakeAtlasTexture : public QebObject<IXWadTexture, QEB::OnHeap> {
 public:
  QEB_BEGIN_INTERFACE_MAP(FakeAtlasTexture)
  QEB_INTERFACE_ENTRY(IID_IXWadTexture, IXWadTexture)
  QEB_END_INTERFACE_MAP()
  void ClearGpuHandle() override {}
};

inline void UploadAtlas(IXWadTexture** ppTexture, IXStream*, uint32_t* puHandle, float* pfWidth, float* pfHeight,
                        int32_t* piFormat, void*, XWadTexAtlas**) {
  auto* pTexture = new FakeAtlasTexture;
  pTexture->AddRef();
  *ppTexture = pTexture;
  *puHandle = 77;
  *pfWidth = 4096.0f;
  *pfHeight = 2048.0f;
  *piFormat = 32;
}
inline bool DestroyAtlas(uint32_t*) { return true; }

inline std::vector<uint8_t> AtlasWad() {
  WadWriter::File page = wadtest::File("land", "page.png", "atlas page");
  page.uFlags = XWadFormat::kFlag_Atlas;
  page.uAtlasKey = 3;
  page.uAtlasWidth = 4096;
  page.uAtlasHeight = 2048;
  WadWriter::File picture = wadtest::File("land", "rock.png", "");
  picture.uAtlasKey = 3;
  picture.auRect[0] = 1024;
  picture.auRect[1] = 512;
  picture.auRect[2] = 256;
  picture.auRect[3] = 128;
  return wadtest::MakeWad({page, picture, wadtest::File("land", "loose.png", "loose bytes")});
}

class ArchiveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pWad = new XWadSystem;
    m_pWad->SetAtlasCallbacks(&UploadAtlas, &DestroyAtlas);
    ASSERT_EQ(wadtest::MountBytes(*m_pWad, AtlasWad(), "land.wad"), S_OK);
  }
  void TearDown() override { m_pWad = nullptr; }
  XWadNode* Node(const char* pszPath) {
    XWadNode* pNode = nullptr;
    EXPECT_TRUE(m_pWad->Find(pszPath, nullptr, &pNode, -1)) << pszPath;
    return pNode;
  }
  // The archive's files under "<alias>:" of the default storage while the
  // scope lives.
  class Served {
   public:
    Served(XWadSystem* pWad, const char* pszAlias) {
      m_pOld = QebGetDefaultFileSystem();
      m_pOld->AddRef();
      m_pRoot = XMultiStorage::Create();
      m_pRoot->AddRef();
      m_pRoot->AddStorage(m_pOld);
      m_pRoot->AddAlias(pszAlias, "", static_cast<IXWadSystem*>(pWad));
      QebSetDefaultFileSystem(m_pRoot);
    }
    ~Served() {
      QebSetDefaultFileSystem(m_pOld);
      m_pOld->Release();
      m_pRoot->Release();
    }
    Served(const Served&) = delete;
    Served& operator=(const Served&) = delete;

   private:
    IXStorage* m_pOld = nullptr;
    XMultiStorage* m_pRoot = nullptr;
  };

  QebPtr<XWadSystem> m_pWad;
};

}  // namespace wsrmtest
