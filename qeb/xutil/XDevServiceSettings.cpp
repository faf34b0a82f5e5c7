#include "qeb/xutil/XDevServiceSettings.h"

#include <string>

#include "qeb/xbase/XConfigDb.h"
#include "qeb/xutil/TelnetObject.h"
#include "qeb/xutil/XHttpServer.h"
#include "qeb/xutil/XTelnetConsole.h"

XDevServiceSetting XDevServiceReadSetting(const char* pszPrefix, uint16_t uDefaultPort) {
  const std::string prefix = pszPrefix ? pszPrefix : "";
  int enable = 0;
  int port = uDefaultPort;
  QebConfigGetInt((prefix + ".Enable").c_str(), &enable);
  QebConfigGetInt((prefix + ".Port").c_str(), &port);
  XDevServiceSetting s{enable != 0, static_cast<uint16_t>(port)};
  if (port < 1 || port > 65535) s.bEnabled = false;
  return s;
}

bool XDevServiceStartHttpServer(XHttpServer& rServer, const char* pszWebRoot) {
  XDevServiceSetting s = XDevServiceReadSetting("QEB.HttpServer", XHttpServer::kDefaultPort);
  if (!s.bEnabled) return false;
  std::string root = pszWebRoot ? std::string(pszWebRoot) : XHttpServer::DefaultWebRoot();
  return SysSucceeded(rServer.Start(s.uPort, root.c_str()));
}

bool XDevServiceStartTelnetConsole(XTelnetConsole& rConsole) {
  XDevServiceSetting s = XDevServiceReadSetting("QEB.TelnetConsole", XTelnetConsole::kDefaultPort);
  return s.bEnabled && SysSucceeded(rConsole.Start(s.uPort));
}

bool XDevServiceStartTelnetObject() {
  XDevServiceSetting s = XDevServiceReadSetting("QEB.Telnet", TelnetObject::kDefaultPort);
  if (!s.bEnabled || TelnetObject::IsStarted()) return false;
  TelnetObject::SetPort(s.uPort);
  TelnetObject::Start();
  return true;
}
