// Runs the program itself in this process for the editor's program
// sessions (each in a child process of its own: the engine starts once a
// process): on a fresh copy of the data at root, with configuration and
// user folders beside it, on the X server of DISPLAY, its log echoed into
// out/log.txt. The caller sets the run mode, factories and quit query.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/QtShell_App.h"
#include "shell/QtShell_Logging.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/support/SourceData.h"

namespace wetest {

// The user folder the run gives the program ($XDG_DATA_HOME).
inline std::filesystem::path ProgramUserFolder(const std::filesystem::path& root) {
  return root.string() + "_user";
}

// The program's exit code; it quits by itself after the scaled seconds.
inline int RunProgramOnDataCopy(const std::filesystem::path& root, const std::filesystem::path& out,
                                double dQuitAfterSeconds, std::vector<std::string> args) {
  namespace fs = std::filesystem;
  fs::remove_all(root);
  fs::copy(test_support::DataFolder(), root, fs::copy_options::recursive);
  fs::create_directories(out);
  std::ofstream(root / "Default.cfg") << "/QUITAFTER:" << shelltest::ScaledSeconds(dQuitAfterSeconds) << "\n";
  const fs::path config = root.string() + "_config";
  const fs::path user = ProgramUserFolder(root);
  fs::remove_all(config);
  fs::remove_all(user);
  fs::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_DATA_HOME", user.c_str(), 1);
  setenv("ZARNS_DATA_ROOT", root.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("QT_FONT_DPI", "96", 1);
  unsetenv("WAYLAND_DISPLAY");
  std::ofstream log(out / "log.txt");
  log << std::unitbuf;
  QtShell_Logging::SetEchoStream(&log);
  args.insert(args.begin(), "zarns");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int iExit = QtShell_Main(static_cast<int>(args.size()), argv.data());
  QtShell_Logging::SetEchoStream(nullptr);
  QtShell_App::SetQuitQuery(nullptr);
  return iExit;
}

}  // namespace wetest
