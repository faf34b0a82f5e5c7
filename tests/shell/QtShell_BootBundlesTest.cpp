// The boot bundles under data/DataPC/Bundles are what zarns_bundles builds,
// they name exactly the creation callbacks the shell registers, and they load
// through the graphical resource manager.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "shell/QtShell_QEBSupport.h"
#include "tests/support/SourceData.h"
#include "tools/bundles/BootBundles.h"

namespace {

TEST(QtShellBootBundlesTest, TheCommittedBundlesMatchTheirBuilderAndTheShellsCallbacks) {
  uint32_t uCount = 0;
  const char* const* ppNames = QtShell_QEBSupport::GetCallbackNames(uCount);
  const std::vector<std::string>& names = BootBundles::CallbackNames();
  ASSERT_EQ(uCount, names.size());
  for (uint32_t i = 0; i < uCount; ++i) EXPECT_EQ(names[i], ppNames[i]);

  const std::string strFolder = test_support::SourceDataFolder() + "/DataPC/Bundles/";
  for (const BootBundles::File& file : BootBundles::Build()) {
    ASSERT_FALSE(file.bytes.empty()) << file.strName;
    std::ifstream in(strFolder + file.strName, std::ios::binary);
    const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(committed == file.bytes) << file.strName << " differs: run zarns_bundles data/DataPC/Bundles";
  }
}

TEST(QtShellBootBundlesTest, TheWorldSystemBundleRegistersAResourcePerCallback) {
  BootBundles::StartClasses();
  const std::vector<BootBundles::File> files = BootBundles::Build();
  ASSERT_EQ(files.size(), 2u);
  QebPtr<XGraphicalResourceManager> pGrm = new XGraphicalResourceManager;
  ASSERT_EQ(pGrm->LoadBundleStrings("BundleStrings.qeb", files[0].bytes.data(),
                                    static_cast<uint32_t>(files[0].bytes.size())),
            0);
  ASSERT_EQ(pGrm->LoadBundleFile("WSBundles:/WorldSystem.bdl", files[1].bytes.data(),
                                 static_cast<uint32_t>(files[1].bytes.size())),
            0);
  EXPECT_EQ(pGrm->GetBundleResourceCount("WSBundles:/WorldSystem.bdl"), BootBundles::CallbackNames().size());
  EXPECT_EQ(pGrm->GetNumBundleResourcesOfType(kRDT_Custom), BootBundles::CallbackNames().size());
  XString strName;
  pGrm->GetBundleResourceName(strName, "WSBundles:/WorldSystem.bdl", 0);
  EXPECT_EQ(strName, XString("WS.RootNode"));
  EXPECT_EQ(pGrm->UnloadBundleByName("WSBundles:/WorldSystem.bdl"), 0);
  EXPECT_EQ(pGrm->GetNumRegisteredNames(), 0u);
}

}  // namespace
