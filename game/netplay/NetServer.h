// The game's web-service client. No web service is reached in this build:
// every request answers kResult_NotPossible and nothing is ever pending.
//
// An engine service that the game flow creates at boot; it polls every
// logic tick and has nothing to do.
#pragma once

#include <cstdint>
#include <string>

#include "game/netplay/NetIdleService.h"
#include "qeb/qebscript/Datum.h"

inline constexpr GUID CLSID_NetServer = {
    0x568CEC2B, 0x740A, 0x4798, {0x96, 0xF1, 0x81, 0x34, 0x81, 0x85, 0x4F, 0x8A}};

class NetServer : public NetSingleService<NetServer> {
  QEB_DECLARE_CLASS_RECORD(NetServer, XServiceClass)

 public:
  NetServer();

  // Results of a request.
  static constexpr int32_t kResult_Pending = 1;
  static constexpr int32_t kResult_Done = 0;
  static constexpr int32_t kResult_Failed = -1;
  static constexpr int32_t kResult_NotPossible = -2;

  // The development endpoints ("/DEVSERVER"): the start-up sets the
  // default that every new client takes.
  static void SetDevServerDefault(bool bDevServer) { c_bDevServerDefault = bDevServer; }
  void SetDevServer(bool bDevServer) { m_bDevServer = bDevServer; }
  bool IsDevServer() const { return m_bDevServer; }
  // The web service's address as configured ("" when none is).
  void SetServerAddress(const char* pszAddress) { m_strServerAddress = pszAddress != nullptr ? pszAddress : ""; }
  const std::string& GetServerAddress() const { return m_strServerAddress; }
  // A request's state: never pending here.
  int32_t Poll() const { return kResult_NotPossible; }
  // A web request (name, method, body, the user it is made for, the reply
  // tree): none can be made here.
  int32_t SendRequest(const char* /*pszName*/, const char* /*pszMethod*/, const char* /*pszBody*/,
                      uint64_t /*uUniqueId*/, QebScript::Datum* /*pReply*/) const {
    return kResult_NotPossible;
  }

  // The web-service user: the login starts for a gamer (its gamer code and
  // the web service's unique id of it, 0 before). Its state is what the
  // login service last answered; none is reached here, so a started login
  // stays kLoginState_Unreachable.
  static constexpr int32_t kLoginState_SignedIn = 0;
  static constexpr int32_t kLoginState_Unreachable = 5;
  void StartLogin(uint64_t uGamerCode, uint64_t uUniqueId) {
    m_uGamerCode = uGamerCode;
    m_uUniqueId = uUniqueId;
    m_bLoginStarted = true;
  }
  bool IsLoginStarted() const { return m_bLoginStarted; }
  uint64_t GetGamerCode() const { return m_uGamerCode; }
  uint64_t GetUniqueId() const { return m_uUniqueId; }
  int32_t GetLoginState(uint64_t /*uUser*/) const { return m_iLoginState; }
  void SetLoginState(int32_t iState) { m_iLoginState = iState; }

 private:
  bool m_bDevServer = c_bDevServerDefault;
  std::string m_strServerAddress;
  uint64_t m_uGamerCode = 0;
  uint64_t m_uUniqueId = 0;
  bool m_bLoginStarted = false;
  int32_t m_iLoginState = kLoginState_Unreachable;
  static inline bool c_bDevServerDefault = false;
};
