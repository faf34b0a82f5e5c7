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

namespace QebPlatformTest {

// Declarations of every page the stack exchanges.
inline const char* StackForms() {
  return "data_forms = {\n"
         "  BridgeOpenReq = { } BridgeKillReq = { }\n"
         "  BridgeOpenAck = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }\n"
         "  BridgeKillAck = BridgeOpenAck { } BridgeStopRst = BridgeOpenAck { }\n"
         "  BridgeInsertLogin = { LoginCode = kClassId_Uint64; LoginName = kClassId_String;"
         " TargetLoginData = kClassId_DataPage; }\n"
         "  BridgeUpdateLogin = { LoginCode = kClassId_Uint64; TargetLoginData = kClassId_DataPage; }\n"
         "  BridgeRemoveLogin = { LoginCode = kClassId_Uint64; }\n"
         "  PortalLoginData = { LoginCode = kClassId_Uint64; LoginName = kClassId_String;"
         " TargetLoginData = kClassId_DataPage; }\n"
         "  PortalOpenReq = { LoginList = kClassId_Vector; }\n"
         "  PortalOpenAck = { Result = kClassId_Uint32; }\n"
         "  PortalKillReq = { } PartyMembersReq = { } PortalResendAchievements = { } PortalResendAwards = { }\n"
         "  PortalKillAck = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }\n"
         "  PortalStopRst = PortalKillAck { }\n"
         "  PortalStopped = { Result = kClassId_Uint32; }\n"
         "  TargetGamerData = { }\n"
         "  PortalInsertGamer = { Result = kClassId_Uint32; GamerCode = kClassId_Uint64; GamerName = kClassId_String;"
         " LoginCode = kClassId_Uint64; TargetGamerData = kClassId_DataPage; }\n"
         "  PortalUpdateGamer = { Result = kClassId_Uint32; GamerCode = kClassId_Uint64; GamerName = kClassId_String;"
         " TargetGamerData = kClassId_DataPage; IsRealName = kClassId_Bool; }\n"
         "  PortalRemoveGamer = { Result = kClassId_Uint32; GamerCode = kClassId_Uint64; }\n"
         "  PortalInsertBan = { GamerCode = kClassId_Uint64; BanType = kClassId_Sint32; }\n"
         "  PortalRemoveBan = PortalInsertBan { }\n"
         "  PortalPartyMembers = { Members = kClassId_Vector; }\n"
         "  PortalSocialNetworkCaps = { SocialNetworkCaps = kClassId_Uint32; }\n"
         "  PortalPromptLoginReq = { Gophid = kClassId_Uint32; MaxLogins = kClassId_Uint32; PadIndex = kClassId_Uint32; }\n"
         "  PortalSetOnlinePresence = { Gophid = kClassId_Uint32; PresenceMode = kClassId_String;"
         " GamerCode = kClassId_Uint64; }\n"
         "  TargetUpdateInvolved = { GamerCode = kClassId_Uint64; Involved = kClassId_Uint32; }\n"
         "  PadBinding = AppletMsg { GamerCode = kClassId_Uint64; Operation = kClassId_String;"
         " PadIndex = kClassId_Uint32; ArgUint = kClassId_Uint32; }\n"
         "  PortalOnlineAccessReq = { Gophid = kClassId_Uint32; } PortalOnlineMultiAccessReq = PortalOnlineAccessReq { }\n"
         "  PortalUserPrivilegesReq = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64;"
         " PrivilegeList = kClassId_Vector; }\n"
         "  TextData = { Text = kClassId_String; Pass = kClassId_Bool; }\n"
         "  PortalTextVerify = { Gophid = kClassId_Uint32; TextList = kClassId_Vector; }\n"
         "  ResetUserStats = { Gophid = kClassId_Uint32; ResetAchievements = kClassId_Bool; }\n"
         "  LeaderboardsEnumReq = { Gophid = kClassId_Uint32; }\n"
         "  StorageFileData = { GamerCode = kClassId_Uint64; Name = kClassId_String; Area = kClassId_String;"
         " Ext = kClassId_String; Exists = kClassId_Bool; Result = kClassId_Uint32; }\n"
         "  StorageOpenReq = { } StorageOpenAck = { Result = kClassId_Uint32; }\n"
         "  StorageEnumReq = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64;"
         " StorageFileDataList = kClassId_Vector; }\n"
         "  StorageLoadReq = StorageEnumReq { } StorageSaveReq = StorageEnumReq { } StorageDeleteReq = StorageEnumReq { }\n"
         "  StorageEnumAck = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; StorageFileDataList = kClassId_Vector; }\n"
         "  StorageLoadAck = StorageEnumAck { } StorageSaveAck = StorageEnumAck { } StorageDeleteAck = StorageEnumAck { }\n"
         "}\n";
}

class OfflineStack {
 public:
  // The folder is named after the test; extra target keys go into the
  // store target's file.
  explicit OfflineStack(const std::string& strExtraTargetKeys = "") {
    m_Dir = std::filesystem::temp_directory_path() /
            ("qeb_stack_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(m_Dir);
    std::filesystem::create_directories(m_Dir);
    Write("AppletConfig.txt",
          "Applet = {\n"
          "  matron_config = \"" + Path("Matron.txt") + "\";\n"
          "  data_forms = { AppletMsg = { Text = kClassId_String; }\n"
          "    DialogReq = AppletMsg { DialogCode = kClassId_Uint32; TitleIdent = kClassId_String;"
          " Highlight = kClassId_String; Pri = kClassId_Uint32; } }\n"
          "  dialogs = { SteamNotRunning = { TitleIdent = \"Steam\"; } }\n"
          "}\n");
    Write("Matron.txt",
          "Matron = {\n"
          "  switch_vector = { __switch_Mswin__; }\n"
          "  switch_config = \"" + Path("Switch.txt") + "\";\n"
          "  target_vector = { Steam = \"" + Path("Steam.txt") + "\"; }\n"
          "  targets = { Steam = \"" + Path("Steam.txt") + "\"; }\n"
          "  data_forms = { MatronStopRst = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }\n"
          "    GopherAnswer = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; Answer = kClassId_Vector; } }\n"
          "  StorageRoot = { Saves = { Slot = \"user\"; Options = { Keys = \"user\"; Audio = \"shared\"; } }"
          " Stats = \"user\"; }\n"
          "}\n");
    Write("Switch.txt", "Switch = {\n  auto_bridge = true;\n}\n");
    Write("Steam.txt", std::string("Target = {\n") + StackForms() +
                           "  app_id = 480;\n  overlay = bottom_right;\n  auto_portal = true;\n"
                           "  portal_return_to_title_on_logout = false;\n  auto_confab = false;\n" +
                           strExtraTargetKeys + "}\n");
  }
  ~OfflineStack() {
    Close();
    std::filesystem::remove_all(m_Dir);
  }
  OfflineStack(const OfflineStack&) = delete;
  OfflineStack& operator=(const OfflineStack&) = delete;

  std::string Path(const char* pszName) const { return (m_Dir / pszName).string(); }
  void Write(const char* pszName, const std::string& text) const { std::ofstream(m_Dir / pszName) << text; }

  // Updates the matron (1 ms apart) until the condition holds; false after 10 s.
  bool PumpUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 10000; ++i) {
      m_Matron.Update();
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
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
