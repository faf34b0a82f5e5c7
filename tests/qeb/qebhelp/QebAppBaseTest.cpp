#include "qeb/qebhelp/QebAppBase.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/qeb/xrm/ZipTestSupport.h"

using namespace apptest;

namespace {
struct ArchiveFixture : ::testing::Test, AppFixtureBase {
  void SetUp() override { StartApp(); }
  void TearDown() override { StopApp(); }
};
}  // namespace

TEST_F(ArchiveFixture, TheSearchPathStartsWithTheDefaultStorage) {
  IXMultiStorage* pSearch = m_pApp->GetSearchPath();
  ASSERT_NE(pSearch, nullptr);
  EXPECT_EQ(pSearch->GetStorageCount(), 1u);
  EXPECT_EQ(pSearch->GetStorage(0), m_pApp->GetDefaultStorage());
  XString strName;
  Qebmo::GetInstance()->GetApplicationName(strName);
  EXPECT_STREQ(strName.c_str(), "Zarns test");
  EXPECT_EQ(QebGetApplication(), static_cast<IXApplication*>(m_pApp));
  EXPECT_EQ(QebHelp::GetApp(), m_pApp);
}

TEST_F(ArchiveFixture, ArchivesMountFirstAndFailuresMountNothing) {
  IXMultiStorage* pSearch = m_pApp->GetSearchPath();
  const std::string dir = ScratchDir("archives");
  std::filesystem::create_directories(dir + "/pack");

  // A folder that does not exist: its open error, nothing mounted.
  const HRESULT hrMissing = m_pApp->AddArchive(XString((dir + "/absent/").c_str()));
  EXPECT_LT(hrMissing, 0);
  EXPECT_EQ(pSearch->GetStorageCount(), 1u);

  // A zip archive goes to the zip manager (any letter case of ".zip"): one
  // that is missing or not an archive mounts nothing.
  EXPECT_LT(m_pApp->AddArchive(XString((dir + "/Absent.ZIP").c_str())), 0);
  WriteFile(dir + "/NotAZip.zip", "plain text, no archive");
  EXPECT_EQ(m_pApp->AddArchive(XString((dir + "/NotAZip.zip").c_str())), E_FAIL);
  EXPECT_EQ(pSearch->GetStorageCount(), 1u);
  // ".zipx" is not a zip archive: it is opened as a folder.
  EXPECT_LT(m_pApp->AddArchive(XString((dir + "/Data.zipx").c_str())), 0);
  EXPECT_EQ(pSearch->GetStorageCount(), 1u);

  // A real archive mounts in front and serves its entries.
  WriteFile(dir + "/Data.ZIP", ziptest::ZipBuilder().Add("Scripts/a.txt", "from the zip").Build());
  ASSERT_EQ(m_pApp->AddArchive(XString((dir + "/Data.ZIP").c_str())), 0);
  ASSERT_EQ(pSearch->GetStorageCount(), 2u);
  QebPtr<IXStream> pStream;
  ASSERT_EQ(pSearch->GetStorage(0)->OpenStream("scripts/A.TXT", kOpen_Read, pStream.GetAddressOf()), 0);
  char szText[32] = {};
  uint32_t uRead = 0;
  EXPECT_EQ(pStream->Read(szText, sizeof(szText) - 1, &uRead), 0);
  EXPECT_STREQ(szText, "from the zip");
  pStream = nullptr;
  EXPECT_EQ(pSearch->RemoveStorage(pSearch->GetStorage(0)), 0);

  // A folder mounts in front of what was there.
  EXPECT_EQ(m_pApp->AddArchive(XString((dir + "/pack/").c_str())), 0);
  ASSERT_EQ(pSearch->GetStorageCount(), 2u);
  EXPECT_NE(pSearch->GetStorage(0), m_pApp->GetDefaultStorage());
  EXPECT_EQ(pSearch->GetStorage(1), m_pApp->GetDefaultStorage());
}
