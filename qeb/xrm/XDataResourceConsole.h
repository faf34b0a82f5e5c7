// The data resource manager's commands on the developer console (the telnet
// services menu, TelnetObject): a person attached to the "Data resources"
// service sets and reads resources and saves and loads banks.
//
//   drm set int <name> <value>      drm set string <name> <text>
//   drm set float <name> <value>    drm get <name>
//   drm save <section> <file>       drm load <file>
//
// Banks are binary object files in the bank folder given at construction
// (the program gives one below the user's data folder). A bank is named by
// a plain file name: letters, digits, '.', '_' and '-', not starting with
// '.', so that no name reaches outside that folder. One thread (the
// program's main thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IXDataResourceManager;

class XDataResourceConsole {
 public:
  static constexpr const char* kServiceName = "Data resources";

  // pszBankPrefix is put before a bank's file name ("banks:/").
  XDataResourceConsole(IXDataResourceManager* pManager, const char* pszBankPrefix);
  ~XDataResourceConsole();
  XDataResourceConsole(const XDataResourceConsole&) = delete;
  XDataResourceConsole& operator=(const XDataResourceConsole&) = delete;

  // Registers the service on the telnet console; false when it has no room.
  bool Register();
  // Runs every command waiting on the service, sends each answer to the
  // client and returns the answers in order.
  std::vector<std::string> Poll();
  // One command line: the answer (an unknown command answers the usage).
  std::string Execute(const std::string& strLine);

  // True for a name that stays inside the bank folder.
  static bool IsPlainFileName(const std::string& strName);

 private:
  IXDataResourceManager* m_pManager;  // not counted: the program's, outliving this
  std::string m_strPrefix;
  int32_t m_iServiceId = -1;
};
