// The XUtil unit's class records: registration order, the HTTP server's
// single instance published with the root object manager, and the class
// records of the telnet console and the event-log pipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xbase/XString.h"
#include "qeb/xutil/TelnetService.h"
#include "qeb/xutil/XEventLogPipeConnection.h"
#include "qeb/xutil/XHttpServer.h"
#include "qeb/xutil/XTelnetConsole.h"
#include "qeb/xutil/XUtilUnit.h"
#include "sys/net/SysNetAddress.h"
#include "sys/net/SysTcpSocket.h"
#include "tests/qeb/xutil/NetTestSupport.h"

namespace {

std::vector<std::string> g_RegistrationAsserts;
void CaptureRegistrationAssert(const char*, const char*, int32_t, const char* pszExpression) {
  g_RegistrationAsserts.push_back(pszExpression);
}

struct Sink : IXSequentialStream {
  std::string text;
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HRESULT Read(void*, uint32_t, uint32_t*) override { return E_NOTIMPL; }
  HRESULT Write(const void* p, uint32_t n, uint32_t* w) override {
    text.append(static_cast<const char*>(p), n);
    if (w) *w = n;
    return S_OK;
  }
};

int PendingPosition(const QebClass* pWanted) {
  int i = 0;
  for (QebClass* p = QebClassManager::GetFirstPendingClass(); p; p = p->GetNextClass(), ++i)
    if (p == pWanted) return i;
  return -1;
}

TEST(XUtilRegistrationTest, RecordsArePendingInTheUnitsOrderWithTheirIds) {
  QebUtilRegisterClasses();
  // The pending list is pushed at its head: the last record passed is first.
  const int iPipe = PendingPosition(&XEventLogPipeConnection::c_class);
  const int iHttp = PendingPosition(&XHttpServer::c_class);
  const int iConsole = PendingPosition(&XTelnetConsole::c_class);
  const int iService = PendingPosition(&TelnetService::c_class);
  ASSERT_GE(iService, 0);
  EXPECT_EQ(iConsole, iService + 1);
  EXPECT_EQ(iHttp, iConsole + 1);
  EXPECT_EQ(iPipe, iHttp + 1);

  EXPECT_EQ(*XHttpServer::c_class.GetClassInfo()->pClassId, CLSID_XHttpServer);
  EXPECT_EQ(*XTelnetConsole::c_class.GetClassInfo()->pClassId, CLSID_XTelnetConsole);
  EXPECT_EQ(*XEventLogPipeConnection::c_class.GetClassInfo()->pClassId, CLSID_XEventLogPipeConnection);
  EXPECT_EQ(XHttpServer::c_class.GetClassInfo()->pUnit, &g_XUtilUnit);
}

TEST(XUtilRegistrationTest, ObjectsAnswerTheirInterfaces) {
  XTelnetConsole* pConsole = XTelnetConsole::Create();
  ASSERT_NE(pConsole, nullptr);
  pConsole->AddRef();
  IXSequentialStream* pStream = nullptr;
  ASSERT_EQ(pConsole->QueryInterface(IID_IXSequentialStream, reinterpret_cast<void**>(&pStream)), S_OK);
  EXPECT_EQ(pStream, static_cast<IXSequentialStream*>(pConsole));
  pStream->Release();
  EXPECT_EQ(pConsole->GetClass(), &XTelnetConsole::c_class);
  EXPECT_EQ(XTelnetConsole::c_class.GetInstanceCount(), 1u);
  pConsole->Release();
  EXPECT_EQ(XTelnetConsole::c_class.GetInstanceCount(), 0u);

  XEventLogPipeConnection* pPipe = XEventLogPipeConnection::Create();
  ASSERT_NE(pPipe, nullptr);
  pPipe->AddRef();
  IXEventLogPipeConnection* pInterface = nullptr;
  ASSERT_EQ(pPipe->QueryInterface(IID_IXEventLogPipeConnection, reinterpret_cast<void**>(&pInterface)), S_OK);
  EXPECT_EQ(pInterface->GetClass(), &XEventLogPipeConnection::c_class);
  EXPECT_EQ(pInterface->Stop(), 1);  // no pipe
  pInterface->Release();
  pPipe->Release();
}

TEST(XUtilRegistrationTest, TheServerIsASingletonPublishedWithTheRootObjectManager) {
  static const QebConfigEntry kOff[] = {{nullptr, nullptr}};
  const QebConfigEntry* pPrevious = QebConfigSetTable(kOff);
  QebAssertHook previousHook = QebSetAssertHook(&CaptureRegistrationAssert);
  g_RegistrationAsserts.clear();

  Qebmo* pQebmo = Qebmo::GetInstance();
  IXUnknown* pFirst = XHttpServer::c_class.CreateInstance();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(XHttpServer::c_class.CreateInstance(), pFirst);  // later creations: the same one
  EXPECT_EQ(pQebmo->GetObject(CLSID_XHttpServer), pFirst);
  XHttpServer* pServer = XHttpServer::GetInstance();
  ASSERT_NE(pServer, nullptr);
  EXPECT_EQ(static_cast<IXUnknown*>(static_cast<IXHttpServer*>(pServer)), pFirst);
  EXPECT_FALSE(pServer->IsStarted());  // no setting asked for it

  IXHttpServer* pInterface = nullptr;
  ASSERT_EQ(pFirst->QueryInterface(IID_IXHttpServer, reinterpret_cast<void**>(&pInterface)), S_OK);
  IXTypedObject* pTyped = nullptr;
  ASSERT_EQ(pFirst->QueryInterface(IID_IXTypedObject, reinterpret_cast<void**>(&pTyped)), S_OK);
  EXPECT_EQ(pTyped->GetClass(), &XHttpServer::c_class);
  pTyped->Release();

  // Start gives the machine's name to the root object manager; Stop clears it.
  ASSERT_EQ(pInterface->Start(0, "/nowhere"), S_OK);
  XString host;
  pQebmo->GetHostName(host);
  EXPECT_EQ(std::string(host.c_str()), sys::SysLocalHostName());
  EXPECT_EQ(pInterface->Stop(), S_OK);
  pQebmo->GetHostName(host);
  EXPECT_EQ(std::string(host.c_str()), "");

  // The class page shows this server's statistics.
  Sink page;
  EXPECT_EQ(XHttpServer::PublishClassPage("/index.html", &page), S_OK);
  EXPECT_NE(page.text.find("<tr><td># requests<td>0"), std::string::npos);

  // A second server made by hand is reported.
  {
    XHttpServer second;
    ASSERT_EQ(g_RegistrationAsserts.size(), 1u);
    EXPECT_EQ(g_RegistrationAsserts[0], "c_pInstance == 0");
  }
  pInterface->Release();

  // Withdrawing the registration ends the instance; the next creation
  // makes a new one.
  ASSERT_EQ(pQebmo->UnregisterObject(CLSID_XHttpServer, pFirst), S_OK);
  EXPECT_EQ(XHttpServer::GetInstance(), nullptr);
  Sink empty;
  EXPECT_EQ(XHttpServer::PublishClassPage("/index.html", &empty), S_OK);
  EXPECT_EQ(empty.text, "<H1>HTTP Server Statistics</H1>No statistics available\r\n");
  EXPECT_EQ(XHttpServer::PublishClassPage("/other.html", &empty), E_FAIL);

  QebSetAssertHook(previousHook);
  QebConfigSetTable(pPrevious);
}

TEST(XUtilRegistrationTest, ConstructionStartsTheServerOnlyWhenTheSettingAsks) {
  // A port that is free now.
  uint16_t uPort = 0;
  {
    sys::SysTcpSocket probe;
    ASSERT_TRUE(probe.Listen(0, 1));
    uPort = probe.LocalPort();
  }
  const std::string port = std::to_string(uPort);
  const QebConfigEntry kOn[] = {
      {"QEB.HttpServer.Enable", "1"}, {"QEB.HttpServer.Port", port.c_str()}, {nullptr, nullptr}};
  const QebConfigEntry* pPrevious = QebConfigSetTable(kOn);
  {
    XHttpServer server;
    ASSERT_TRUE(server.IsStarted());
    EXPECT_EQ(server.GetPort(), uPort);
    sys::SysTcpSocket client;
    ASSERT_TRUE(client.Connect("127.0.0.1", uPort, nettest::kWaitMs));
    const std::string request = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_EQ(client.SendAll(request.data(), request.size(), nettest::kWaitMs), sys::SysNetResult::kOk);
    EXPECT_EQ(nettest::ReadAll(client), "HTTP/1.0 200 OK\r\nPragma: no-cache\r\n\r\n");
  }
  static const QebConfigEntry kOff[] = {{"QEB.HttpServer.Port", "8080"}, {nullptr, nullptr}};
  QebConfigSetTable(kOff);
  {
    XHttpServer server;
    EXPECT_FALSE(server.IsStarted());
  }
  QebConfigSetTable(pPrevious);
}

}  // namespace
