/*
 * Start, Update and Stop share m_bRunning, which is set only once the telnet port is bound, so
 * after a refused start the other two do nothing. Start mounts the bank folder before it registers
 * the commands that use it; Update then polls the connections and logs each answer.
 */
#include "game/app/DeveloperConsole.h"

#include <string>

#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xrm/XDataResourceConsole.h"
#include "qeb/xrm/XDataResourceManager.h"
#include "qeb/xutil/TelnetObject.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysProcess.h"

// Constructor and destructor are defined here because the header only forward-declares
// XDataResourceConsole, and unique_ptr needs the complete type to delete it.
DeveloperConsole::DeveloperConsole() = default;

DeveloperConsole::~DeveloperConsole() { Stop(); }

bool DeveloperConsole::Start(IXStorage* pStorage, IXDataResourceManager* pManager) {
  bool bWanted = false;
  if (GameOptions::GetBool("?DeveloperConsole", bWanted) != S_OK || !bWanted || m_bRunning) return false;
  int32_t iPort = 0;
  if (GameOptions::GetInt("?DeveloperConsolePort", iPort) != S_OK) iPort = 0;
  // Checked before the cast to 16 bits below: 65536 would otherwise wrap to 0, which asks for a
  // free port.
  if (iPort < 0 || iPort > 65535) {
    GameApp::Log(30, "DeveloperConsole", "port %d is no port: the console is not started", iPort);
    return false;
  }
  std::string strFolder, strWhy;
  if (!sys::GetUserDataFolder("zarns", strFolder)) {
    GameApp::Log(30, "DeveloperConsole", "the user has no data folder: data banks can be neither saved nor loaded");
  } else {
    strFolder += "/DataBanks/";
    if (!sys::CreateFolders(strFolder.c_str(), strWhy))
      GameApp::Log(30, "DeveloperConsole", "'%s' cannot be made (%s): data banks cannot be saved", strFolder.c_str(),
                   strWhy.c_str());
    if (pStorage) pStorage->AddAlias(kBankAlias, strFolder.c_str(), nullptr);
  }
  TelnetObject::SetPort(static_cast<uint16_t>(iPort));
  TelnetObject::Start();
  if (!TelnetObject::IsStarted()) {
    GameApp::Log(40, "DeveloperConsole", "port %d cannot be bound: the console is not started", iPort);
    return false;
  }
  m_bRunning = true;
  m_pDataResources = std::make_unique<XDataResourceConsole>(pManager, (std::string(kBankAlias) + ":/").c_str());
  if (!m_pDataResources->Register())
    GameApp::Log(30, "DeveloperConsole", "the console has no room for the data resource commands");
  GameApp::Log(20, "DeveloperConsole", "telnet console on 127.0.0.1:%u, data banks in '%s'",
               static_cast<unsigned>(TelnetObject::GetPort()), strFolder.c_str());
  return true;
}

void DeveloperConsole::Update() {
  if (!m_bRunning) return;
  TelnetObject::Poll();
  if (m_pDataResources)
    for (const std::string& strAnswer : m_pDataResources->Poll())
      GameApp::Log(20, "DeveloperConsole", "%s", strAnswer.c_str());
}

void DeveloperConsole::Stop() {
  if (!m_bRunning) return;
  // Reverse order of Start: the command object goes while the telnet service it was registered
  // with still runs.
  m_pDataResources.reset();
  TelnetObject::Stop();
  m_bRunning = false;
}
