// The engine-wide telnet console: engine or game code registers up to 16
// named services; a person who connects with a telnet client sees a menu,
// picks a service by its hexadecimal key and is attached to it. The service
// reads that person's command lines (or single keys) and writes coloured
// text back; Ctrl+C returns to the menu.
//
// A developer aid without a login: it is started only by code that read a
// setting asking for it, listens on the loopback address only, and its port
// is a setting (23 where the process may bind it). Everything runs in the
// caller's thread on non-blocking connections (XTcpConnection) and circular
// buffers; socket operations never wait. A connection that ends is handed to
// the connection closer, which gives its peer time to close away from this
// thread, so one slow peer never holds up the others.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class TelnetObject {
 public:
  static constexpr uint32_t kMaxServices = 16;
  static constexpr uint16_t kDefaultPort = 23;

  // The port Start listens on (0 = a free port); GetPort gives the bound one.
  static void SetPort(uint16_t uPort);
  static uint16_t GetPort();

  static void Start();
  static void Stop();
  static bool IsStarted();

  static int32_t RegisterService(const char* pszName);
  static void UnregisterService(uint32_t uTelnetId);

  static bool HasClient(uint32_t uIndex);
  static bool HasInput(uint32_t uIndex);
  static bool TakeConnected(uint32_t uIndex);
  static bool HasCommand(uint32_t uIndex);
  // The oldest command, or nothing.
  static std::optional<std::string> PopCommand(uint32_t uIndex);
  static uint8_t GetKey(uint32_t uIndex);

  static void Send(uint32_t uIndex, const char* pszText, int iColour);
  static void SendLine(uint32_t uIndex, const char* pszText, int iColour);
  static void ClearScreen(uint32_t uIndex);
  static void CursorHome(uint32_t uIndex);
  static void SetCursor(uint32_t uIndex, int iX, int iY);
  static void SetScreenFlag(uint32_t uIndex, bool bValue);
  static bool GetScreenFlag(uint32_t uIndex);

  // Text builders: append to the caller's string in a colour.
  static void AppendVector(std::string& rOut, float fX, float fY, float fZ, int iColour, bool bLine = false);
  static void AppendInt(std::string& rOut, int32_t iValue, int iColour, bool bLine = false);
  static void AppendFloat(std::string& rOut, float fValue, int iColour, bool bLine = false);
  static void AppendText(std::string& rOut, const char* pszText, int iColour, bool bLine = false);
  static void AppendCursor(std::string& rOut, int iX, int iY);

  // The colour code, the text with each line feed not preceded by a carriage
  // return written as "\r\n", then the reset code.
  static std::string ColourText(const char* pszText, int iColour);

  // The service's update: accepts, serves the menu, watches for Ctrl+C.
  static void Poll();
};
