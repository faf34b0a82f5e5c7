// The offline platform stack for tests: the four configuration files of a
// session (applet, matron, switch, store target) in a scratch folder of the
// test's own, and the matron, bridge, portal and storage brought up on them
// as the game does (auto-bridge, auto-portal, the store target first).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "qeb/qebplatform/QebPlatformBridgeImpl.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformPortalImpl.h"
#include "qeb/qebplatform/QebPlatformStorageImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"
#include "tests/support/PumpUntil.h"

namespace QebPlatformTest {

class OfflineStack {
 public:
  // The folder is named after the test; extra target keys go into the
  // store target's file.
  explicit OfflineStack(const std::string& strExtraTargetKeys = "") {
    m_Dir = std::filesystem::temp_directory_path() /
            ("qeb_stack_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(m_Dir);
    std::filesystem::create_directories(m_Dir);
    WriteStackFiles(m_Dir, strExtraTargetKeys);
  }
  ~OfflineStack() {
    Close();
    std::filesystem::remove_all(m_Dir);
  }
  OfflineStack(const OfflineStack&) = delete;
  OfflineStack& operator=(const OfflineStack&) = delete;

  std::string Path(const char* pszName) const { return (m_Dir / pszName).string(); }

  // Updates the matron (1 ms apart) until the condition holds.
  bool PumpUntil(const std::function<bool()>& condition) {
    return test_support::PumpUntil(condition, [this] { m_Matron.Update(); });
  }
  // Matron, then bridge (auto: the first target), each pumped until running.
  // The files are read from the plain file system, whatever a test mounted.
  bool OpenBridge() {
    struct PlainFiles {
      PlainFiles() : pMounted(QebGetDefaultFileSystem()) {
        if (pMounted) pMounted->AddRef();
        QebSetDefaultFileSystem(nullptr);
      }
      ~PlainFiles() {
        QebSetDefaultFileSystem(pMounted);
        if (pMounted) pMounted->Release();
      }
      IXStorage* pMounted;
    } plain;
    m_Matron.Create(Path("AppletConfig.txt").c_str());
    if (!PumpUntil([this] { return m_Matron.GetResult() != QebPlatform::kResult_Pending; }) ||
        m_Matron.GetResult() != QebPlatform::kResult_Running)
      return false;
    m_Bridge.Open(m_Matron, "");
    return PumpUntil([this] { return m_Bridge.GetResult() != QebPlatform::kResult_Pending; }) &&
           m_Bridge.GetResult() == QebPlatform::kResult_Running;
  }
  // The whole stack up to the portal (and the storage), each running.
  bool Open(bool bStorage = true) {
    if (!OpenBridge()) return false;
    m_Portal.Open(m_Bridge, {});
    if (!PumpUntil([this] { return m_Portal.GetResult() != QebPlatform::kResult_Pending; }) ||
        m_Portal.GetResult() != QebPlatform::kResult_Running)
      return false;
    if (!bStorage) return true;
    m_Storage.Open(m_Portal);
    return PumpUntil([this] { return m_Storage.GetResult() != QebPlatform::kResult_Pending; }) &&
           m_Storage.GetResult() == QebPlatform::kResult_Running;
  }
  // Stops the matron (and with it every method) and waits until it is dead.
  void Close() {
    if (!m_Matron.IsValid()) return;
    m_Matron.Stop();
    PumpUntil([this] {
      const QebPlatform::Result result = m_Matron.GetResult();
      return result != QebPlatform::kResult_Pending && result != QebPlatform::kResult_Running;
    });
    m_Storage = QebPlatform::Storage();
    m_Portal = QebPlatform::Portal();
    m_Bridge = QebPlatform::Bridge();
    m_Matron.Release();
  }

  QebPlatform::Matron m_Matron;
  QebPlatform::Bridge m_Bridge;
  QebPlatform::Portal m_Portal;
  QebPlatform::Storage m_Storage;

 private:
  std::filesystem::path m_Dir;
};

}  // namespace QebPlatformTest
