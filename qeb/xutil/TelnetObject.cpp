#include "qeb/xutil/TelnetObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "qeb/xbase/IXDataBuffer.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/XConnectionCloser.h"
#include "qeb/xnet/XIp4Address.h"
#include "qeb/xnet/XTcpConnection.h"
#include "qeb/xutil/TelnetInput.h"

namespace {

constexpr uint32_t kMax = TelnetObject::kMaxServices;
constexpr uint32_t kTelnetMaxNameLength = 127;
constexpr uint32_t kMaxReadPerCall = 256;
constexpr uint32_t kKeepAliveReads = 100;
constexpr uint8_t kNegotiate[] = {255, 253, 3, 255, 251, 1};  // DO SUPPRESS-GO-AHEAD, WILL ECHO
constexpr uint8_t kWillEcho[] = {255, 251, 1};
constexpr uint8_t kCtrlC = 3;
const char kAccessDenied[] = "** ERROR ** Access Denied\r\n";
const char kCursorHome[] = "\x1b[0;0H";
const char* const kColours[10] = {"\x1b[0;30m", "\x1b[1;31m", "\x1b[1;32m", "\x1b[1;33m", "\x1b[1;34m",
                                  "\x1b[1;35m", "\x1b[1;36m", "\x1b[1;37m", "\x1b[0;37m", "\x1b[m"};

using Connection = QebPtr<IXConnection>;

struct ServiceSlot {
  bool bUsed = false;  // registered
  std::string sName;
  Connection pClient;
  std::unique_ptr<TelnetInput> pInput;  // made by Start
  bool bJustConnected = false;
  bool bScreen = false;
};

struct MenuSlot {
  Connection pConnection;
  QebPtr<IXDataBuffer> pBuffer;  // made by Start
};

struct TelnetState {
  TelnetState();
  ~TelnetState();

  bool c_bInitialised = false;
  bool bMenuDirty = false;
  uint16_t uPort = TelnetObject::kDefaultPort;
  QebPtr<XTcpConnection> pListener;
  ServiceSlot services[kMax];
  MenuSlot menus[kMax];
  uint32_t uKeepAlive = kKeepAliveReads;
  uint32_t uRotate = 0;
};

// Ends the connection without holding up this thread: the closer gives the
// peer its time to close.
void Retire(Connection& rConnection) {
  if (rConnection) XConnectionCloser::GetInstance().Hand(rConnection.Detach());
}

// The closer is made first so that it outlives the console's state: a
// console that was never stopped still hands its connections over at exit.
TelnetState::TelnetState() { XConnectionCloser::GetInstance(); }

TelnetState::~TelnetState() {
  for (ServiceSlot& svc : services) Retire(svc.pClient);
  for (MenuSlot& m : menus) Retire(m.pConnection);
}

TelnetState& State() {
  static TelnetState s;
  return s;
}

bool Valid(uint32_t uIndex) { return State().c_bInitialised && uIndex < kMax; }

bool IsConnected(const Connection& rConnection) {
  return rConnection && rConnection->GetState() == kConnection_Connected;
}

// Sends all of the bytes. A send error closes the connection (the next look
// at it drops it); a client that does not take what we send is cut off
// rather than left with half a screen.
void WriteBytes(Connection& rConnection, const void* pData, size_t uSize) {
  if (!rConnection || uSize == 0) return;
  uint32_t uWritten = 0;
  if (SysFailed(rConnection->Write(pData, static_cast<uint32_t>(uSize), &uWritten))) return;
  if (uWritten != uSize) rConnection->Close();
}

void Write(Connection& rConnection, const std::string& text) {
  WriteBytes(rConnection, text.data(), text.size());
}

void ClearBuffer(IXDataBuffer* pBuffer) {
  if (pBuffer) pBuffer->Consume(pBuffer->GetUsedSize(), nullptr);
}

// Moves what is waiting on the connection into the buffer, as much as fits
// and at most kMaxReadPerCall bytes.
void ReadInto(Connection& rConnection, IXDataBuffer* pBuffer) {
  if (!rConnection || !pBuffer) return;
  const uint32_t uWant = std::min({pBuffer->GetFreeSize(), rConnection->GetAvailable(), kMaxReadPerCall});
  if (uWant == 0) return;
  uint8_t bytes[kMaxReadPerCall];
  uint32_t uGot = 0;
  rConnection->Read(bytes, uWant, &uGot);
  if (uGot != 0) pBuffer->Write(bytes, uGot, nullptr);
}

std::string ClearScreenText() {
  std::string lines;
  for (int i = 0; i < 25; ++i) lines += std::string(80, ' ') + "\n";
  return TelnetObject::ColourText(lines.c_str(), 9);
}

std::string GoodbyeText() { return "\n\nServer shutting down - goodbye!\n" + std::string(35, '*') + "\n\n"; }

std::string MenuText() {
  TelnetState& s = State();
  std::string m = ClearScreenText() + kCursorHome;
  std::string header = "\n" + std::string(71, '*') + "\n" +
                       "You are connected to the Quorla telnet server V0.1\n" +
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
void ToMenu(Connection pConnection) {
  const int slot = FreeMenuSlot();
  if (slot < 0) {
    Write(pConnection, TelnetObject::ColourText(kAccessDenied, 1));
    Retire(pConnection);
    return;
  }
  MenuSlot& menu = State().menus[slot];
  ClearBuffer(menu.pBuffer);
  menu.pConnection = std::move(pConnection);
  Write(menu.pConnection, MenuText());
}

void ReturnToMenu(uint32_t uIndex) {
  ServiceSlot& svc = State().services[uIndex];
  svc.pInput->Clear();
  if (svc.pClient) ToMenu(std::move(svc.pClient));
  svc.pClient = nullptr;
  svc.bScreen = false;
  State().bMenuDirty = true;
}

void DropClient(ServiceSlot& svc) {
  Retire(svc.pClient);
  svc.bJustConnected = false;
  svc.bScreen = false;
  svc.pInput->Clear();
  State().bMenuDirty = true;
}

// Reads a service's pending input (before every query on that service).
void ReadInput(uint32_t uIndex) {
  TelnetState& s = State();
  ServiceSlot& svc = s.services[uIndex];
  if (--s.uKeepAlive == 0) {
    s.uKeepAlive = kKeepAliveReads;
    s.uRotate = (s.uRotate + 1) % kMax;
    WriteBytes(svc.pClient, kWillEcho, sizeof(kWillEcho));
    WriteBytes(s.menus[s.uRotate].pConnection, kWillEcho, sizeof(kWillEcho));
  }
  if (!svc.pClient) return;
  if (!IsConnected(svc.pClient)) {
    DropClient(svc);
    return;
  }
  TelnetInput& input = *svc.pInput;
  const uint32_t uWant = std::min({input.GetFreeSize(), svc.pClient->GetAvailable(), kMaxReadPerCall});
  if (uWant > 0) {
    char bytes[kMaxReadPerCall];
    uint32_t uGot = 0;
    svc.pClient->Read(bytes, uWant, &uGot);
    if (uGot > 0) {
      std::string echo;
      for (uint32_t i = 0; i < uGot; ++i) {
        echo.push_back(bytes[i]);
        if (bytes[i] == '\r') echo.push_back('\n');
      }
      Write(svc.pClient, echo);
      input.Append(bytes, uGot);
    }
  }
  if (input.ExtractCommands() && svc.pClient) {
    std::string err = TelnetObject::ColourText(
        "\n** ERROR ** The last command received was too big to fit in the receive buffer.", 1);
    err += TelnetObject::ColourText("\n** ERROR ** A spurious command may now be processed.", 1);
    err += TelnetObject::ColourText(
        "\n            this is the part of the command that did not fit in the buffer.\n", 9);
    Write(svc.pClient, err);
  }
}

// Ctrl+C waiting in the service's buffer or on its connection.
bool PendingCtrlC(ServiceSlot& svc) {
  if (!svc.pClient) return false;
  if (svc.pInput->HoldsByte(kCtrlC)) return true;
  const void* pFirst = nullptr;
  const void* pSecond = nullptr;
  uint32_t uFirst = 0, uSecond = 0;
  if (SysFailed(svc.pClient->GetReadRegions(&pFirst, &uFirst, &pSecond, &uSecond))) return false;
  return (pFirst && std::memchr(pFirst, kCtrlC, uFirst)) ||
         (pSecond && std::memchr(pSecond, kCtrlC, uSecond));
}

// Attaches the connection to the service; what was typed after the pick
// (still in the menu's buffer) follows it.
void Attach(uint32_t uService, Connection pConnection, IXDataBuffer* pTypedAhead) {
  ServiceSlot& svc = State().services[uService];
  svc.pClient = std::move(pConnection);
  svc.pInput->Clear();
  if (pTypedAhead) {
    const void* p[2] = {nullptr, nullptr};
    uint32_t n[2] = {0, 0};
    if (SysSucceeded(pTypedAhead->GetReadRegions(&p[0], &n[0], &p[1], &n[1])))
      for (int i = 0; i < 2; ++i)
        if (p[i]) svc.pInput->Append(p[i], n[i]);
    ClearBuffer(pTypedAhead);
  }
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

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ServeMenu(MenuSlot& menu) {
  if (!IsConnected(menu.pConnection)) {
    Retire(menu.pConnection);
    ClearBuffer(menu.pBuffer);
    return;
  }
  ReadInto(menu.pConnection, menu.pBuffer);
  // Keys that pick nothing get the menu again, but once for all the keys of
  // one read: a peer must not get hundreds of bytes back for every byte it
  // sends.
  bool bMenuAgain = false;
  while (menu.pConnection && menu.pBuffer && menu.pBuffer->GetUsedSize() > 0) {
    uint8_t c = 0;
    menu.pBuffer->Read(&c, 1, nullptr, true);
    const int pick = HexValue(c);
    if (pick >= 0 && !State().services[pick].pClient) {
      Attach(static_cast<uint32_t>(pick), std::move(menu.pConnection), menu.pBuffer);
      menu.pConnection = nullptr;
      return;
    }
    if (c == 'q' || c == 'Q') {
      Write(menu.pConnection, "\r\n" + TelnetObject::ColourText(GoodbyeText().c_str(), 9));
      Retire(menu.pConnection);
      ClearBuffer(menu.pBuffer);
      return;
    }
    bMenuAgain = true;
  }
  if (bMenuAgain && menu.pConnection) Write(menu.pConnection, MenuText());
}

}  // namespace

void TelnetObject::SetPort(uint16_t uPort) { State().uPort = uPort; }

uint16_t TelnetObject::GetPort() {
  TelnetState& s = State();
  if (!s.c_bInitialised) return s.uPort;
  return s.pListener && s.pListener->GetState() == kConnection_Listening ? s.pListener->GetLocalPort() : 0;
}

bool TelnetObject::IsStarted() { return State().c_bInitialised; }

void TelnetObject::Start() {
  TelnetState& s = State();
  QEB_ASSERT(!s.c_bInitialised);
  if (s.c_bInitialised) return;
  for (ServiceSlot& svc : s.services) {
    svc.pClient = nullptr;
    svc.bJustConnected = svc.bScreen = false;
    svc.pInput = std::make_unique<TelnetInput>();
  }
  for (MenuSlot& m : s.menus) {
    m.pConnection = nullptr;
    m.pBuffer.Attach(TelnetInput::CreateBuffer());
  }
  // The console listens on the loopback address only, on the set port. A
  // port that cannot be bound leaves it without a listener.
  s.pListener = XTcpConnection::Create();
  QebPtr<XIp4Address> pAddress = XIp4Address::Create();
  char text[32];
  std::snprintf(text, sizeof(text), "127.0.0.1:%u", static_cast<unsigned>(s.uPort));
  if (!s.pListener || !pAddress || SysFailed(pAddress->FromString(text)) ||
      SysFailed(s.pListener->Listen(pAddress)))
    s.pListener = nullptr;
  s.uKeepAlive = kKeepAliveReads;
  s.uRotate = 0;
  s.c_bInitialised = true;
}

void TelnetObject::Stop() {
  TelnetState& s = State();
  if (!s.c_bInitialised) return;
  const std::string bye = ClearScreenText() + kCursorHome + ColourText(GoodbyeText().c_str(), 1);
  for (ServiceSlot& svc : s.services) {
    if (IsConnected(svc.pClient)) Write(svc.pClient, bye);
    Retire(svc.pClient);
    svc.bJustConnected = svc.bScreen = false;
    svc.pInput.reset();
  }
  for (MenuSlot& m : s.menus) {
    if (IsConnected(m.pConnection)) Write(m.pConnection, bye);
    Retire(m.pConnection);
    m.pBuffer = nullptr;
  }
  if (s.pListener) s.pListener->Close();  // a listener closes at once
  s.pListener = nullptr;
  s.c_bInitialised = false;
}

int32_t TelnetObject::RegisterService(const char* pszName) {
  TelnetState& s = State();
  if (!s.c_bInitialised) return -1;
  std::string name = pszName ? pszName : "";
  if (name.size() > kTelnetMaxNameLength) name.resize(kTelnetMaxNameLength);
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
  svc.pInput->ClearCommands();
  State().bMenuDirty = true;
}

bool TelnetObject::HasClient(uint32_t uIndex) { return Valid(uIndex) && State().services[uIndex].pClient; }

bool TelnetObject::HasInput(uint32_t uIndex) {
  if (!Valid(uIndex)) return false;
  ReadInput(uIndex);
  const ServiceSlot& svc = State().services[uIndex];
  return svc.pClient && !svc.pInput->IsEmpty();
}

bool TelnetObject::TakeConnected(uint32_t uIndex) {
  if (!Valid(uIndex)) return false;
  const bool b = State().services[uIndex].bJustConnected;
  State().services[uIndex].bJustConnected = false;
  return b;
}

bool TelnetObject::HasCommand(uint32_t uIndex) {
  if (!Valid(uIndex)) return false;
  ReadInput(uIndex);
  return State().services[uIndex].pInput->HasCommand();
}

std::optional<std::string> TelnetObject::PopCommand(uint32_t uIndex) {
  if (!Valid(uIndex)) return std::nullopt;
  std::string command;
  if (!State().services[uIndex].pInput->PopCommand(command)) return std::nullopt;
  return command;
}

uint8_t TelnetObject::GetKey(uint32_t uIndex) {
  if (!Valid(uIndex)) return 0;
  ReadInput(uIndex);
  if (PendingCtrlC(State().services[uIndex])) {
    ReturnToMenu(uIndex);
    return 0;
  }
  return State().services[uIndex].pInput->TakeKey();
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

bool TelnetObject::GetScreenFlag(uint32_t uIndex) {
  return Valid(uIndex) && State().services[uIndex].bScreen;
}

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
  if (s.pListener) {
    Connection pConnection;
    if (s.pListener->Accept(pConnection.GetAddressOf()) == S_OK) {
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
    const std::string menu = MenuText();
    for (MenuSlot& m : s.menus)
      if (m.pConnection) Write(m.pConnection, menu);
    s.bMenuDirty = false;
  }
}
