#include "qeb/xutil/TelnetObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xutil/TelnetInput.h"
#include "sys/net/SysTcpSocket.h"

namespace {

constexpr uint32_t kMax = TelnetObject::kMaxServices;
constexpr uint32_t kMaxNameLength = 127;
constexpr uint32_t kMaxReadPerCall = 256;
constexpr int kSendTimeoutMs = 100;
constexpr uint8_t kNegotiate[] = {255, 253, 3, 255, 251, 1};  // DO SUPPRESS-GO-AHEAD, WILL ECHO
constexpr uint8_t kWillEcho[] = {255, 251, 1};
const char kAccessDenied[] = "** ERROR ** Access Denied\r\n";
const char* const kColours[10] = {"\x1b[0;30m", "\x1b[1;31m", "\x1b[1;32m", "\x1b[1;33m", "\x1b[1;34m",
                                  "\x1b[1;35m", "\x1b[1;36m", "\x1b[1;37m", "\x1b[0;37m", "\x1b[m"};

struct ServiceSlot {
  bool bUsed = false;  // registered
  std::string sName;
  std::unique_ptr<sys::SysTcpSocket> pClient;
  TelnetInput input;
  bool bJustConnected = false;
  bool bScreen = false;
};

struct MenuSlot {
  std::unique_ptr<sys::SysTcpSocket> pConnection;
};

struct TelnetState {
  bool c_bInitialised = false;
  bool bMenuDirty = false;
  uint16_t uPort = TelnetObject::kDefaultPort;
  sys::SysTcpSocket listener;
  ServiceSlot services[kMax];
  MenuSlot menus[kMax];
  uint32_t uKeepAlive = 100;
  uint32_t uRotate = 0;
};

TelnetState& State() {
  static TelnetState s;
  return s;
}

bool Valid(uint32_t uIndex) { return State().c_bInitialised && uIndex < kMax; }

// A write failure closes the connection.
void Write(std::unique_ptr<sys::SysTcpSocket>& rSocket, const std::string& text) {
  if (!rSocket || !rSocket->IsOpen() || text.empty()) return;
  if (rSocket->SendAll(text.data(), text.size(), kSendTimeoutMs) != sys::SysNetResult::kOk) rSocket->Close();
}

void WriteBytes(std::unique_ptr<sys::SysTcpSocket>& rSocket, const uint8_t* p, size_t n) {
  Write(rSocket, std::string(reinterpret_cast<const char*>(p), n));
}

std::string ClearScreenText() {
  std::string lines;
  for (int i = 0; i < 25; ++i) lines += std::string(80, ' ') + "\n";
  return TelnetObject::ColourText(lines.c_str(), 9);
}

const char kCursorHome[] = "\x1b[0;0H";

std::string GoodbyeText() {
  return "\n\nServer shutting down - goodbye!\n" + std::string(35, '*') + "\n\n";
}

std::string MenuText() {
  TelnetState& s = State();
  std::string m = ClearScreenText() + kCursorHome;
  std::string header = "\n" + std::string(71, '*') + "\n" + "You are connected to the Quorla telnet server V0.1\n" +
                       "Please select the service you require by pressing the corresponding key\n" + "\n";
  m += TelnetObject::ColourText(header.c_str(), 1);
  char line[200];
  for (uint32_t i = 0; i < kMax; ++i) {
    if (s.services[i].bUsed) {
      std::snprintf(line, sizeof(line), "%x. %s\r\n", i, s.services[i].sName.c_str());
      m += TelnetObject::ColourText(line, s.services[i].pClient ? 8 : 7);
    } else {
      std::snprintf(line, sizeof(line), "%x. <no service available>\r\n", i);
      m += TelnetObject::ColourText(line, 8);
    }
  }
  m += TelnetObject::ColourText("Q. Disconnect", 7);
  m += TelnetObject::ColourText("\n\n\n", 9);
  return m;
}

int FreeMenuSlot() {
  for (uint32_t i = 0; i < kMax; ++i)
    if (!State().menus[i].pConnection) return static_cast<int>(i);
  return -1;
}

// Takes the connection to the menu, or turns it away when the menu is full.
void ToMenu(std::unique_ptr<sys::SysTcpSocket> pConnection) {
  int slot = FreeMenuSlot();
  if (slot < 0) {
    Write(pConnection, TelnetObject::ColourText(kAccessDenied, 1));
    pConnection->Close();
    return;
  }
  State().menus[slot].pConnection = std::move(pConnection);
  Write(State().menus[slot].pConnection, MenuText());
}

void ReturnToMenu(uint32_t uIndex) {
  ServiceSlot& svc = State().services[uIndex];
  svc.input.Clear();
  if (svc.pClient) ToMenu(std::move(svc.pClient));
  svc.pClient.reset();
  svc.bScreen = false;
  State().bMenuDirty = true;
}

void DropClient(ServiceSlot& svc) {
  svc.pClient.reset();
  svc.bJustConnected = false;
  svc.bScreen = false;
  svc.input.Clear();
  State().bMenuDirty = true;
}

// Reads a service's pending input (before every query on that service).
void ReadInput(uint32_t uIndex) {
  TelnetState& s = State();
  ServiceSlot& svc = s.services[uIndex];
  if (--s.uKeepAlive == 0) {
    s.uKeepAlive = 100;
    s.uRotate = (s.uRotate + 1) % kMax;
    WriteBytes(svc.pClient, kWillEcho, sizeof(kWillEcho));
    WriteBytes(s.menus[s.uRotate].pConnection, kWillEcho, sizeof(kWillEcho));
  }
  if (!svc.pClient) return;
  if (!svc.pClient->IsOpen() || (svc.pClient->BytesAvailable() == 0 && svc.pClient->IsPeerClosed())) {
    DropClient(svc);
    return;
  }
  size_t want = std::min<size_t>({static_cast<size_t>(svc.input.GetFreeSize()), svc.pClient->BytesAvailable(),
                                  static_cast<size_t>(kMaxReadPerCall)});
  if (want > 0) {
    char buf[kMaxReadPerCall];
    size_t got = 0;
    if (svc.pClient->Receive(buf, want, 0, &got) == sys::SysNetResult::kOk && got > 0) {
      std::string echo;
      for (size_t i = 0; i < got; ++i) {
        echo.push_back(buf[i]);
        if (buf[i] == '\r') echo.push_back('\n');
      }
      Write(svc.pClient, echo);
      svc.input.Append(buf, static_cast<uint32_t>(got));
    }
  }
  if (svc.input.ExtractCommands() && svc.pClient) {
    std::string err = TelnetObject::ColourText(
        "\n** ERROR ** The last command received was too big to fit in the receive buffer.", 1);
    err += TelnetObject::ColourText("\n** ERROR ** A spurious command may now be processed.", 1);
    err += TelnetObject::ColourText("\n            this is the part of the command that did not fit in the buffer.\n", 9);
    Write(svc.pClient, err);
  }
}

bool PendingCtrlC(ServiceSlot& svc) {
  if (!svc.pClient) return false;
  if (svc.input.HoldsByte(3)) return true;
  char buf[TelnetInput::kBufferSize];
  size_t n = svc.pClient->Peek(buf, sizeof(buf));
  return std::memchr(buf, 3, n) != nullptr;
}

void Attach(uint32_t uService, std::unique_ptr<sys::SysTcpSocket> pConnection) {
  ServiceSlot& svc = State().services[uService];
  svc.pClient = std::move(pConnection);
  svc.input.Clear();
  TelnetObject::ClearScreen(uService);
  TelnetObject::CursorHome(uService);
  std::string text = TelnetObject::ColourText("\nYou have connected to the service : ", 1);
  text += TelnetObject::ColourText((svc.sName + "\r\n").c_str(), 1);
  text += TelnetObject::ColourText("Press Ctrl+C to return to the menu\n\n", 9);
  Write(svc.pClient, text);
  svc.bJustConnected = true;
  svc.bScreen = true;
  State().bMenuDirty = true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ServeMenu(MenuSlot& menu) {
  if (!menu.pConnection->IsOpen() ||
      (menu.pConnection->BytesAvailable() == 0 && menu.pConnection->IsPeerClosed())) {
    menu.pConnection.reset();
    return;
  }
  while (menu.pConnection && menu.pConnection->BytesAvailable() > 0) {
    char c = 0;
    size_t got = 0;
    if (menu.pConnection->Receive(&c, 1, 0, &got) != sys::SysNetResult::kOk || got == 0) break;
    int pick = HexValue(c);
    if (pick >= 0) {
      if (!State().services[pick].pClient) {
        Attach(static_cast<uint32_t>(pick), std::move(menu.pConnection));
        menu.pConnection.reset();
        return;
      }
      Write(menu.pConnection, MenuText());
    } else if (c == 'q' || c == 'Q') {
      Write(menu.pConnection, "\r\n" + TelnetObject::ColourText(GoodbyeText().c_str(), 9));
      menu.pConnection.reset();
      return;
    } else {
      Write(menu.pConnection, MenuText());
    }
  }
}

}  // namespace

void TelnetObject::SetPort(uint16_t uPort) { State().uPort = uPort; }

uint16_t TelnetObject::GetPort() {
  TelnetState& s = State();
  return s.c_bInitialised ? s.listener.LocalPort() : s.uPort;
}

bool TelnetObject::IsStarted() { return State().c_bInitialised; }

void TelnetObject::Start() {
  TelnetState& s = State();
  QEB_ASSERT(!s.c_bInitialised);
  if (s.c_bInitialised) return;
  for (ServiceSlot& svc : s.services) {
    svc.pClient.reset();
    svc.bJustConnected = svc.bScreen = false;
    svc.input.Clear();
    svc.input.ClearCommands();
  }
  for (MenuSlot& m : s.menus) m.pConnection.reset();
  s.listener.Close();
  s.listener.Listen(s.uPort, 0);  // a port that cannot be bound leaves the console without a listener
  s.uKeepAlive = 100;
  s.uRotate = 0;
  s.c_bInitialised = true;
}

void TelnetObject::Stop() {
  TelnetState& s = State();
  if (!s.c_bInitialised) return;
  std::string bye = ClearScreenText() + kCursorHome + ColourText(GoodbyeText().c_str(), 1);
  for (ServiceSlot& svc : s.services) {
    if (svc.pClient && !svc.pClient->IsPeerClosed()) Write(svc.pClient, bye);
    svc.pClient.reset();
    svc.input.Clear();
    svc.input.ClearCommands();
  }
  for (MenuSlot& m : s.menus) {
    if (m.pConnection && !m.pConnection->IsPeerClosed()) Write(m.pConnection, bye);
    m.pConnection.reset();
  }
  s.listener.Close();
  s.c_bInitialised = false;
}

int32_t TelnetObject::RegisterService(const char* pszName) {
  TelnetState& s = State();
  if (!s.c_bInitialised) return -1;
  std::string name = pszName ? pszName : "";
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
  for (uint32_t i = 0; i < kMax; ++i) {
    if (!s.services[i].bUsed) {
      s.services[i].bUsed = true;
      s.services[i].sName = name;
      s.bMenuDirty = true;
      return static_cast<int32_t>(i);
    }
  }
  QEB_ASSERT(false);
  return -1;
}

void TelnetObject::UnregisterService(uint32_t uTelnetId) {
  QEB_ASSERT(uTelnetId < kMaxServices);
  if (!Valid(uTelnetId)) return;
  ServiceSlot& svc = State().services[uTelnetId];
  if (svc.pClient) ReturnToMenu(uTelnetId);
  svc.bUsed = false;
  svc.sName.clear();
  svc.input.ClearCommands();
  State().bMenuDirty = true;
}

bool TelnetObject::HasClient(uint32_t uIndex) { return Valid(uIndex) && State().services[uIndex].pClient != nullptr; }

bool TelnetObject::HasInput(uint32_t uIndex) {
  if (!Valid(uIndex)) return false;
  ReadInput(uIndex);
  const ServiceSlot& svc = State().services[uIndex];
  return svc.pClient && !svc.input.IsEmpty();
}

bool TelnetObject::TakeConnected(uint32_t uIndex) {
  if (!Valid(uIndex)) return false;
  bool b = State().services[uIndex].bJustConnected;
  State().services[uIndex].bJustConnected = false;
  return b;
}

bool TelnetObject::HasCommand(uint32_t uIndex) {
  if (!Valid(uIndex)) return false;
  ReadInput(uIndex);
  return State().services[uIndex].input.HasCommand();
}

std::optional<std::string> TelnetObject::PopCommand(uint32_t uIndex) {
  if (!Valid(uIndex)) return std::nullopt;
  std::string command;
  if (!State().services[uIndex].input.PopCommand(command)) return std::nullopt;
  return command;
}

uint8_t TelnetObject::GetKey(uint32_t uIndex) {
  if (!Valid(uIndex)) return 0;
  ReadInput(uIndex);
  if (PendingCtrlC(State().services[uIndex])) {
    ReturnToMenu(uIndex);
    return 0;
  }
  return State().services[uIndex].input.TakeKey();
}

void TelnetObject::Send(uint32_t uIndex, const char* pszText, int iColour) {
  if (!Valid(uIndex) || !pszText) return;
  Write(State().services[uIndex].pClient, ColourText(pszText, iColour));
}

void TelnetObject::SendLine(uint32_t uIndex, const char* pszText, int iColour) {
  if (!pszText) return;
  Send(uIndex, (std::string(pszText) + "\r\n").c_str(), iColour);
}

void TelnetObject::ClearScreen(uint32_t uIndex) {
  if (Valid(uIndex)) Write(State().services[uIndex].pClient, ClearScreenText());
}

void TelnetObject::CursorHome(uint32_t uIndex) {
  if (Valid(uIndex)) Write(State().services[uIndex].pClient, kCursorHome);
}

void TelnetObject::SetCursor(uint32_t uIndex, int iX, int iY) {
  if (!Valid(uIndex)) return;
  char text[48];
  std::snprintf(text, sizeof(text), "\x1b[%d;%dH", iY + 2, iX + 2);
  Write(State().services[uIndex].pClient, text);
}

void TelnetObject::SetScreenFlag(uint32_t uIndex, bool bValue) {
  if (Valid(uIndex)) State().services[uIndex].bScreen = bValue;
}

bool TelnetObject::GetScreenFlag(uint32_t uIndex) { return Valid(uIndex) && State().services[uIndex].bScreen; }

std::string TelnetObject::ColourText(const char* pszText, int iColour) {
  std::string out = (iColour >= 0 && iColour <= 9) ? kColours[iColour] : "";
  char previous = 0;
  for (const char* p = pszText ? pszText : ""; *p; ++p) {
    if (*p == '\n' && previous != '\r') out.push_back('\r');
    out.push_back(*p);
    previous = *p;
  }
  out += kColours[9];
  return out;
}

void TelnetObject::AppendVector(std::string& rOut, float fX, float fY, float fZ, int iColour, bool bLine) {
  char text[160];
  std::snprintf(text, sizeof(text), "(%f,%f,%f)%s", static_cast<double>(fX), static_cast<double>(fY),
                static_cast<double>(fZ), bLine ? "\r\n" : "");
  rOut += ColourText(text, iColour);
}

void TelnetObject::AppendInt(std::string& rOut, int32_t iValue, int iColour, bool bLine) {
  char text[32];
  std::snprintf(text, sizeof(text), "%d%s", iValue, bLine ? "\r\n" : "");
  rOut += ColourText(text, iColour);
}

void TelnetObject::AppendFloat(std::string& rOut, float fValue, int iColour, bool bLine) {
  char text[80];
  std::snprintf(text, sizeof(text), "%f%s", static_cast<double>(fValue), bLine ? "\r\n" : "");
  rOut += ColourText(text, iColour);
}

void TelnetObject::AppendText(std::string& rOut, const char* pszText, int iColour, bool bLine) {
  std::string text = pszText ? pszText : "";
  if (bLine) text += "\r\n";
  rOut += ColourText(text.c_str(), iColour);
}

void TelnetObject::AppendCursor(std::string& rOut, int iX, int iY) {
  char text[48];
  std::snprintf(text, sizeof(text), "\x1b[%d;%dH", iY + 1, iX + 1);
  rOut += text;
}

void TelnetObject::Poll() {
  TelnetState& s = State();
  if (!s.c_bInitialised) return;
  // 1. Accept one pending connection.
  if (s.listener.IsOpen()) {
    auto pConnection = std::make_unique<sys::SysTcpSocket>();
    if (s.listener.Accept(*pConnection, 0) == sys::SysNetResult::kOk) {
      WriteBytes(pConnection, kNegotiate, sizeof(kNegotiate));
      ToMenu(std::move(pConnection));
    }
  }
  // 2. Menu input.
  for (MenuSlot& m : s.menus)
    if (m.pConnection) ServeMenu(m);
  // 3. Ctrl+C from attached clients.
  for (uint32_t i = 0; i < kMax; ++i)
    if (PendingCtrlC(s.services[i])) ReturnToMenu(i);
  // 4. Redraw.
  if (s.bMenuDirty) {
    std::string menu = MenuText();
    for (MenuSlot& m : s.menus)
      if (m.pConnection) Write(m.pConnection, menu);
    s.bMenuDirty = false;
  }
}
