// An archive behind the search path's aliases, as the game mounts its data
// archive: names are looked for in the archive first and, when it lacks
// them, as loose files of the data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qeb/stream/XFileSystemStorage.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xrm/XZipManager.h"
#include "tests/qeb/stream/StreamTestSupport.h"
#include "tests/qeb/xrm/ZipTestSupport.h"

namespace {

using Handler = streamtest::RecordingFileEventHandler;

// The working folder changed for the life of the guard.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& strPath) : m_Old(std::filesystem::current_path()) {
    std::filesystem::current_path(strPath);
  }
  ~WorkingFolder() {
    std::error_code ec;
    std::filesystem::current_path(m_Old, ec);
  }

 private:
  std::filesystem::path m_Old;
};

class XZipArchiveAliasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Multi->AddStorage(m_Disk);
    m_Multi->SetFileEventHandler(m_Handler);
    const std::string bytes = ziptest::ZipBuilder()
                                  .Add("commondata/Missions/Packed.bkw", "packed level")
                                  .Add("commondata/Particles/Fire.pfx", "packed fire")
                                  .Add("DataPC/Bundles/Boot.bdl", ziptest::TextBytes(20000))
                                  .Build();
    QebPtr<IXMemoryMappedStream> pMemory;
    pMemory.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_EQ(XZipManager::GetInstance()->OpenArchive(pMemory.Get(), m_Zip.GetAddressOf()), S_OK);
  }

  // The whole file read through the search path, or "<missing>".
  std::string Read(const char* pszName) {
    QebPtr<IXStream> pStream;
    if (FAILED(m_Multi->OpenStream(pszName, kOpen_Read, pStream.GetAddressOf())) || !pStream) return "<missing>";
    std::string out;
    char buffer[512];
    uint32_t uRead = 0;
    while (SUCCEEDED(pStream->Read(buffer, sizeof(buffer), &uRead)) && uRead > 0) out.append(buffer, uRead);
    return out;
  }

  IXStorage* StorageOf(const char* pszPath) {
    XString out;
    IXStorage* pStorage = nullptr;
    return SUCCEEDED(m_Multi->ResolvePath(pszPath, out, &pStorage)) ? pStorage : nullptr;
  }

  streamtest::TempDir m_Dir{"zip_alias_" + std::to_string(::getpid())};
  QebPtr<XMultiStorage> m_Multi{XMultiStorage::Create()};
  QebPtr<XFileSystemStorage> m_Disk{new XFileSystemStorage()};
  QebPtr<Handler> m_Handler{new Handler()};
  QebPtr<IXStorage> m_Zip;
};

}  // namespace

// "level" is set up as "common:/Missions" and "particles" as
// "common:/Particles/" after "common" is bound to the archive: they read
// the archive too, and what it lacks from the common alias's loose folder.
TEST_F(XZipArchiveAliasTest, AnAliasWrittenThroughAnArchiveAliasIsServedByThatArchive) {
  m_Dir.Write("commondata/Missions/Loose.bkw", "loose level");
  m_Dir.Write("commondata/Particles/Smoke.pfx", "loose smoke");
  // The plain form: the archive's text after "./", the loose files the whole target.
  ASSERT_EQ(m_Multi->AddAlias("common", (m_Dir.Path() + "/./commondata").c_str(), m_Zip), S_OK);
  ASSERT_EQ(m_Multi->AddAlias("level", "common:/Missions", nullptr), S_OK);
  ASSERT_EQ(m_Multi->AddAlias("particles", "common:/Particles/", nullptr), S_OK);
  // A "./" in the rest stays a plain part of the archive's name.
  ASSERT_EQ(m_Multi->AddAlias("dotted", "common:/./Missions", nullptr), S_OK);

  const struct {
    const char* pszName;
    const char* pszBytes;
  } kCases[] = {
      {"level:/Packed.bkw", "packed level"},   {"level:/PACKED.bkw", "packed level"},
      {"particles:/Fire.pfx", "packed fire"},  {"level:/Loose.bkw", "loose level"},
      {"particles:Smoke.pfx", "loose smoke"},  {"common:/Missions/Packed.bkw", "packed level"},
      {"level:/Absent.bkw", "<missing>"},      {"level:/../Particles/Fire.pfx", "<missing>"},
      {"dotted:/Loose.bkw", "loose level"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Read(c.pszName), c.pszBytes) << c.pszName;
  EXPECT_EQ(StorageOf("level:/x"), m_Zip.Get());
  // The archive is asked for the name "common" gives, "./" and all.
  XString out;
  IXStorage* pStorage = nullptr;
  ASSERT_EQ(m_Multi->ResolvePath("dotted:/x", out, &pStorage), S_OK);
  EXPECT_STREQ(out.c_str(), "commondata/./Missions/x");

  // One of them set up again after the archive went keeps only the loose folder.
  ASSERT_EQ(m_Multi->AddAlias("common", (m_Dir.Path() + "/commondata").c_str(), nullptr), S_OK);
  ASSERT_EQ(m_Multi->AddAlias("level", "common:/Missions", nullptr), S_OK);
  EXPECT_EQ(StorageOf("level:/x"), nullptr);
  EXPECT_EQ(Read("level:/Packed.bkw"), "<missing>");
  EXPECT_EQ(Read("level:/Loose.bkw"), "loose level");

  // An alias given a storage of its own keeps that one.
  QebPtr<IXStorage> pOther;
  const std::string other = ziptest::ZipBuilder().Add("Missions/Packed.bkw", "other level").Build();
  QebPtr<IXMemoryMappedStream> pMemory;
  pMemory.Attach(QebCreateMemoryStream(other.data(), static_cast<uint32_t>(other.size())));
  ASSERT_EQ(XZipManager::GetInstance()->OpenArchive(pMemory.Get(), pOther.GetAddressOf()), S_OK);
  ASSERT_EQ(m_Multi->AddAlias("common", (m_Dir.Path() + "/./commondata").c_str(), m_Zip), S_OK);
  ASSERT_EQ(m_Multi->AddAlias("mine", "common:/Missions", pOther), S_OK);
  EXPECT_EQ(StorageOf("mine:/x"), pOther.Get());
}

// The data folder is not the working folder, and its loose layout is not
// the archive's: a name the archive lacks is read from the alias's loose
// target, never from a folder of the archive's name below the working folder.
TEST_F(XZipArchiveAliasTest, AFileTheArchiveLacksIsReadFromTheLooseTargetNotTheWorkingFolder) {
  m_Dir.Write("data/Missions/Loose.bkw", "loose level");
  m_Dir.Write("data/DataPC/Bundles/Extra.bdl", "loose bundle");
  m_Dir.Write("work/commondata/Missions/Loose.bkw", "working folder's");
  m_Dir.Write("work/commondata/Missions/Packed.bkw", "working folder's");
  m_Dir.Write("work/DataPC/Bundles/Extra.bdl", "working folder's");
  WorkingFolder work(m_Dir.Path("work"));
  const std::string strData = m_Dir.Path("data");
  ASSERT_EQ(m_Multi->AddAlias("root", (strData + "/").c_str(), nullptr), S_OK);
  // The loose target may be written through an earlier alias.
  ASSERT_EQ(m_Multi->AddArchiveAlias("common", "./commondata", "root:/", m_Zip), S_OK);
  ASSERT_EQ(m_Multi->AddArchiveAlias("bundles", "DataPC/Bundles", (strData + "/DataPC/Bundles").c_str(), m_Zip),
            S_OK);
  ASSERT_EQ(m_Multi->AddAlias("level", "common:/Missions", nullptr), S_OK);

  const struct {
    const char* pszName;
    std::string strBytes;
  } kCases[] = {
      {"common:/Missions/Packed.bkw", "packed level"},
      {"level:/Packed.bkw", "packed level"},
      {"bundles:/boot.BDL", ziptest::TextBytes(20000)},
      {"common:/Missions/Loose.bkw", "loose level"},
      {"level:/Loose.bkw", "loose level"},
      {"bundles:/Extra.bdl", "loose bundle"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Read(c.pszName), c.strBytes) << c.pszName;

  XString out;
  ASSERT_EQ(m_Multi->ResolvePath("level:/Loose.bkw", out, nullptr), S_OK);
  EXPECT_EQ(std::string(out.c_str()), strData + "/Missions/Loose.bkw");
  IXStorage* pStorage = nullptr;
  ASSERT_EQ(m_Multi->ResolvePath("level:/Loose.bkw", out, &pStorage), S_OK);
  EXPECT_EQ(pStorage, m_Zip.Get());
  EXPECT_STREQ(out.c_str(), "commondata/Missions/Loose.bkw");

  // Missing from both: one report, of the name as asked.
  EXPECT_EQ(Read("level:/Absent.bkw"), "<missing>");
  EXPECT_EQ(m_Handler->m_Names, (std::vector<std::string>{"level:/Absent.bkw"}));

  // Without an archive the alias is the loose target alone.
  ASSERT_EQ(m_Multi->AddArchiveAlias("common", "./commondata", "root:/", nullptr), S_OK);
  EXPECT_EQ(StorageOf("common:/Missions/Packed.bkw"), nullptr);
  EXPECT_EQ(Read("common:/Missions/Packed.bkw"), "<missing>");
  EXPECT_EQ(Read("common:/Missions/Loose.bkw"), "loose level");
  EXPECT_EQ(m_Multi->AddArchiveAlias(nullptr, "x", "y", m_Zip), E_INVALIDARG);
}
