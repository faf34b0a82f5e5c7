// The developer console of the program: the engine's telnet services menu
// (TelnetObject), on the loopback address only and off unless the game
// options turn it on:
//
//   ?DeveloperConsole = true;        the console runs
//   ?DeveloperConsolePort = 0;       its port (0: a free one; the log names it)
//
// Its one service gives the data resource manager's commands
// (XDataResourceConsole); data banks go into "banks:", the "DataBanks"
// folder below the user's data folder, never the data folder. Each answer
// is also written to the log. A developer aid without a login.
#pragma once

#include <memory>

class IXDataResourceManager;
class IXStorage;
class XDataResourceConsole;

class DeveloperConsole {
 public:
  static constexpr const char* kBankAlias = "banks";

  DeveloperConsole();
  ~DeveloperConsole();

  // Reads the options; when they ask for the console, mounts "banks:" on
  // the storage, starts the console and registers its service. True when
  // it runs.
  bool Start(IXStorage* pStorage, IXDataResourceManager* pManager);
  // Serves the connections and runs the commands that arrived (once a
  // frame, on the main thread).
  void Update();
  void Stop();
  bool IsRunning() const { return m_bRunning; }

 private:
  std::unique_ptr<XDataResourceConsole> m_pDataResources;
  bool m_bRunning = false;
};
