// The settings that turn the developer services on. Each service is off
// unless its "Enable" setting is a non-zero integer; the port settings give
// the port (the services' classic ports by default; those need privileges
// the game does not have, so developers set a free port). Every service
// listens on the loopback address only.
//
//   QEB.HttpServer.Enable  QEB.HttpServer.Port  (80)  the development HTTP server
//   QEB.Telnet.Enable      QEB.Telnet.Port      (23)  the telnet services menu
//   QEB.TelnetConsole.Enable QEB.TelnetConsole.Port (23) the mirror console
#pragma once

#include <cstdint>

struct XDevServiceSetting {
  bool bEnabled;
  uint16_t uPort;
};

// Reads "<prefix>.Enable" and "<prefix>.Port" (a port outside 1..65535 is
// refused: the service stays off).
XDevServiceSetting XDevServiceReadSetting(const char* pszPrefix, uint16_t uDefaultPort);

class XHttpServer;
class XTelnetConsole;

// Starts the service when its setting asks for it; true when it runs. A null
// web root is the default one (XHttpServer::DefaultWebRoot).
bool XDevServiceStartHttpServer(XHttpServer& rServer, const char* pszWebRoot);
bool XDevServiceStartTelnetConsole(XTelnetConsole& rConsole);
// Starts the telnet services menu (TelnetObject) when its setting asks for it.
bool XDevServiceStartTelnetObject();
