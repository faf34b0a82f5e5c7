// Runs the program `zarns` itself against a scratch copy of the data folder:
// its exit code, everything it wrote, how long it took, and whether the data
// folder it was given is byte for byte what it was before.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/LayoutQuestion.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/support/SourceData.h"

extern char** environ;

namespace zarnstest {

namespace fs = std::filesystem;

// A folder's contents: each entry's kind and, for files, its bytes.
inline std::map<std::string, std::string> SnapshotFolder(const fs::path& root) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), root);
    const fs::file_status status = it->symlink_status();
    std::string value;
    if (fs::is_regular_file(status)) {
      std::ifstream file(it->path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << file.rdbuf();
      value = "file:" + bytes.str();
    } else if (fs::is_directory(status)) {
      value = "dir";
    } else {
      value = "other:" + std::to_string(static_cast<int>(status.type()));
    }
    entries[rel.string()] = value;
  }
  return entries;
}

// Bytes of a fixed pseudo-random sequence, for overwritten files.
inline std::string RandomBytes(size_t uCount, uint32_t uSeed) {
  std::string str;
  for (size_t i = 0; i < uCount; ++i) {
    uSeed = uSeed * 1664525u + 1013904223u;
    str += static_cast<char>(uSeed >> 24);
  }
  return str;
}

// Appends to strSoFar what the growing log holds past it; a log that has
// become shorter than strSoFar (written anew) is read again whole.
inline void ReadMoreOfTheLog(const fs::path& path, std::string& strSoFar) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  if (size < 0) return;
  if (static_cast<size_t>(size) < strSoFar.size()) strSoFar.clear();
  const size_t uMore = static_cast<size_t>(size) - strSoFar.size();
  if (uMore == 0) return;
  file.seekg(static_cast<std::streamoff>(strSoFar.size()));
  const size_t uAt = strSoFar.size();
  strSoFar.resize(uAt + uMore);
  file.read(strSoFar.data() + uAt, static_cast<std::streamsize>(uMore));
  strSoFar.resize(uAt + static_cast<size_t>(file.gcount()));
}

// The size options of a small view (320 x 240; a headless run's default is
// 800 x 600), for a run that draws its frames but compares no picture: the
// processor draws each in a fraction of the default's time.
inline constexpr const char* kSmallViewWidth = "/W:320";
inline constexpr const char* kSmallViewHeight = "/H:240";

struct RunResult {
  int iExitCode = -1;       // the exit code, or 128 + the signal that ended it
  bool bHung = false;       // killed at the time limit
  double dSeconds = 0.0;    // from start to end
  double dCeiling = 0.0;    // the time limit, stretched by the load factor
  double dUserSeconds = 0.0, dSystemSeconds = 0.0;  // the program's CPU time (its own threads and children)
  std::string strOutput;    // standard output and error together

  // How far a run got: its time against its ceiling, the turns its match
  // started and the last of them; for a run that ran out of time.
  std::string HowFar() const {
    const std::string kTurn = "TurnLogic: turn ";
    size_t uTurns = 0, uLast = std::string::npos;
    for (size_t uAt = strOutput.find(kTurn); uAt != std::string::npos; uAt = strOutput.find(kTurn, uAt + 1)) {
      ++uTurns;
      uLast = uAt;
    }
    std::ostringstream text;
    text << (bHung ? "killed after " : "ended after ") << static_cast<long>(dSeconds) << " s (ceiling "
         << static_cast<long>(dCeiling) << " s, load factor " << shelltest::LoadFactor()
         << ", longer while its log grew; CPU " << dUserSeconds << " s user, " << dSystemSeconds << " s system); ";
    if (uLast == std::string::npos)
      text << "no turn started";
    else
      text << uTurns << " turn(s) started, the last: "
           << strOutput.substr(uLast, strOutput.find('\n', uLast) - uLast).substr(0, 120);
    const size_t uLineStart = strOutput.rfind('\n', strOutput.size() > 1 ? strOutput.size() - 2 : 0);
    text << "; last line: " << strOutput.substr(uLineStart == std::string::npos ? 0 : uLineStart + 1).substr(0, 200);
    return text.str();
  }
};

// A scratch folder holding "data" (a copy of the program's data folder) and
// the run's output file, removed at the end. A linked copy shares the bytes
// of the build's data folder through hard links: cheap for many copies at
// once, and safe because Write, MakeFolder and MakeFifo replace the entry
// instead of writing into the shared file.
class ScratchData {
 public:
  enum class Copy { kBytes, kHardLinks };
  // A copy of the build's data folder, or of another data folder (links in
  // it followed).
  explicit ScratchData(const std::string& strName, Copy eCopy = Copy::kBytes,
                       const fs::path& source = test_support::DataFolder()) {
    m_Root = fs::absolute("zarns_process_" + strName);
    DetachMountsBelow(m_Root);
    fs::remove_all(m_Root);
    fs::create_directories(m_Root);
    fs::copy(source, m_Root / "data",
             eCopy == Copy::kHardLinks ? fs::copy_options::recursive | fs::copy_options::create_hard_links
                                       : fs::copy_options::recursive);
    // Its new gamers have answered the first-time question of the pad
    // layout; AskTheLayoutQuestion() undoes that.
    shelltest::MarkLayoutQuestionAnswered(Data());
  }
  ~ScratchData() {
    std::error_code ec;
    fs::remove_all(m_Root, ec);
  }
  ScratchData(const ScratchData&) = delete;
  ScratchData& operator=(const ScratchData&) = delete;

  // A run that was killed (a time-out, the out-of-memory killer) can leave a
  // file system a test mounted into its folder; the folder cannot be removed
  // while it is there. Detaches every mount at or below the folder, deepest
  // first, so the next run starts clean.
  static void DetachMountsBelow(const fs::path& root) {
    std::ifstream mounts("/proc/self/mounts");
    const std::string strRoot = root.string();
    std::vector<std::string> below;
    for (std::string strLine; std::getline(mounts, strLine);) {
      std::istringstream fields(strLine);
      std::string strDevice, strPoint;
      if (!(fields >> strDevice >> strPoint)) continue;
      if (strPoint == strRoot || strPoint.rfind(strRoot + "/", 0) == 0) below.push_back(strPoint);
    }
    std::sort(below.begin(), below.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& strPoint : below) ::umount2(strPoint.c_str(), MNT_DETACH);
  }

  fs::path Data() const { return m_Root / "data"; }
  // New gamers of this copy are asked the first-time question of the pad
  // layout, as a new player of the shipped data is.
  void AskTheLayoutQuestion() const { shelltest::MarkLayoutQuestionAnswered(Data(), false); }
  fs::path Root() const { return m_Root; }
  // The user's config and data folders of the runs started here.
  fs::path Config() const { return m_Root / "config"; }
  fs::path User() const { return m_Root / "user"; }

  void Write(const std::string& strRel, const std::string& strBytes) const {
    const fs::path path = Data() / strRel;
    fs::remove_all(path);
    std::ofstream(path, std::ios::binary) << strBytes;
  }
  void MakeFolder(const std::string& strRel) const {
    fs::remove_all(Data() / strRel);
    fs::create_directories(Data() / strRel);
  }
  void MakeFifo(const std::string& strRel) const {
    fs::remove_all(Data() / strRel);
    ::mkfifo((Data() / strRel).c_str(), 0600);
  }
  std::string Read(const std::string& strRel) const {
    std::ifstream file(Data() / strRel, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  // A started run of zarns.
  struct Started {
    pid_t pid = -1;
    std::chrono::steady_clock::time_point start;
  };

  // Starts zarns with the arguments on this data folder, offscreen unless
  // the environment list says otherwise ("NAME=value" sets, "NAME"
  // removes). The run's user folders are this scratch folder's own
  // (Config(): "config", where the settings file keeps the window's size;
  // User(): "user", where screenshots, replays and logs go) unless the list
  // names others: the runs of one suite, side by side or one after another,
  // never see each other's settings or files, nor the user's. Everything
  // the child needs is prepared before the fork: it only redirects its
  // output and executes the program.
  Started Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
    std::map<std::string, std::string> vars;
    for (char** pp = environ; *pp; ++pp) {
      const std::string strVar = *pp;
      const size_t uEq = strVar.find('=');
      if (uEq != std::string::npos) vars[strVar.substr(0, uEq)] = strVar.substr(uEq + 1);
    }
    vars["ZARNS_DATA_ROOT"] = Data().string();
    vars["XDG_CONFIG_HOME"] = Config().string();
    vars["XDG_DATA_HOME"] = User().string();
    vars["QT_QPA_PLATFORM"] = "offscreen";
    vars.erase("DISPLAY");
    vars.erase("WAYLAND_DISPLAY");
    // Leaks are the in-process tests' to find: the leak check at exit
    // would take most of each run's time here. Without it, the stack kept
    // with every allocation and release serves only a report's "allocated
    // by" and "freed by" lines: five frames of each name the code, and a
    // sanitizer match costs about 5 % less CPU than with the default 30
    // (bad accesses are found as before). A run that checks leaks sets its
    // own options and keeps the default depth, which the suppressions'
    // frames are matched against.
    vars["ASAN_OPTIONS"] += ":detect_leaks=0:malloc_context_size=5";
    // A run that does check leaks prints no table of the suppressions it
    // used after the program's last line: the output is the program's log.
    vars["LSAN_OPTIONS"] += ":print_suppressions=0";
    for (const std::string& strEnv : env) {
      const size_t uEq = strEnv.find('=');
      if (uEq == std::string::npos)
        vars.erase(strEnv);
      else
        vars[strEnv.substr(0, uEq)] = strEnv.substr(uEq + 1);
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : vars) envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& strVar : envText) envp.push_back(strVar.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = {"zarns"};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& strArg : argText) argv.push_back(strArg.data());
    argv.push_back(nullptr);
    const std::string strOut = (m_Root / "output.txt").string();
    fs::remove(strOut);

    Started started;
    started.start = std::chrono::steady_clock::now();
    started.pid = ::fork();
    if (started.pid == 0) {
      const int fd = ::open(strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      // CTest names the program in the environment (see CMakeLists.txt).
      const char* pszBinary = std::getenv("ZARNS_BINARY");
      if (pszBinary != nullptr) ::execve(pszBinary, argv.data(), envp.data());
      ::_exit(127);
    }
    return started;
  }

  // Waits for a started run, killing it at the time limit (stretched by the
  // load factor: the limit is for a quiet machine and only stops a run that
  // hangs). A machine that grows busier during the run would cut short a
  // run that is still on its way, so past the limit a run goes on while its
  // log still grows (a line at least every kQuietLogSeconds, stretched by
  // the same factor: a loaded machine's quiet stretches of the boot are
  // longer too), up to three times the limit (never past the most load
  // factor's stretch of it). pfnWhileRunning, when given, is called every
  // 20 ms with the process id and the output so far.
  static constexpr double kQuietLogSeconds = 60.0;
  RunResult Wait(const Started& started, double dLimitSeconds = 60.0,
                 const std::function<void(pid_t, const std::string&)>& pfnWhileRunning = nullptr) const {
    const double dFactor = shelltest::LoadFactor();
    return WaitUntil(started, dLimitSeconds * std::min(shelltest::kMostLoadFactor, 3.0 * dFactor), 0.0,
                     pfnWhileRunning, dLimitSeconds * dFactor);
  }

  // Waits for a run that has no measure of the machine to go by (the
  // calibration itself): it may run as long as its log keeps growing, and
  // is killed once its log has stood still for dStallSeconds, or at
  // dCeilingSeconds.
  RunResult WaitWhileLogging(const Started& started, double dStallSeconds, double dCeilingSeconds) const {
    return WaitUntil(started, dCeilingSeconds, dStallSeconds, nullptr);
  }

 private:
  // Ends the run at dCeilingSeconds, or once its log has stood still for
  // dStallSeconds (when above 0), or, past dLimitSeconds (when above 0),
  // once its log has stood still for kQuietLogSeconds.
  RunResult WaitUntil(const Started& started, double dCeilingSeconds, double dStallSeconds,
                      const std::function<void(pid_t, const std::string&)>& pfnWhileRunning,
                      double dLimitSeconds = 0.0) const {
    const fs::path out = m_Root / "output.txt";
    RunResult result;
    result.dCeiling = dLimitSeconds > 0.0 ? dLimitSeconds : dCeilingSeconds;
    const double dQuietFactor = dLimitSeconds > 0.0 ? shelltest::LoadFactor() : 1.0;
    std::uintmax_t uLogSize = 0;
    auto lastGrowth = started.start;
    int iStatus = 0;
    struct rusage usage = {};
    // The log as far as the callback has been shown it: each look reads
    // only what was written since the last one.
    std::string strSoFar;
    for (;;) {
      const pid_t done = ::wait4(started.pid, &iStatus, WNOHANG, &usage);
      if (done == started.pid) break;
      const auto now = std::chrono::steady_clock::now();
      const double dElapsed = std::chrono::duration<double>(now - started.start).count();
      if (dStallSeconds > 0.0 || dLimitSeconds > 0.0) {
        std::error_code ec;
        const std::uintmax_t uSize = fs::file_size(out, ec);
        if (!ec && uSize != uLogSize) {
          uLogSize = uSize;
          lastGrowth = now;
        }
      }
      const double dStill = std::chrono::duration<double>(now - lastGrowth).count();
      const bool bStalled = dStallSeconds > 0.0 && dStill > dStallSeconds;
      const bool bPastLimit =
          dLimitSeconds > 0.0 && dElapsed > dLimitSeconds && dStill > kQuietLogSeconds * dQuietFactor;
      if (dElapsed > dCeilingSeconds || bStalled || bPastLimit) {
        result.bHung = true;
        ::kill(started.pid, SIGKILL);
        ::wait4(started.pid, &iStatus, 0, &usage);
        break;
      }
      if (pfnWhileRunning) {
        ReadMoreOfTheLog(out, strSoFar);
        pfnWhileRunning(started.pid, strSoFar);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started.start).count();
    result.iExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128 + WTERMSIG(iStatus);
    result.dUserSeconds = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
    result.dSystemSeconds = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    result.strOutput = ReadOutput(out);
    NoteRunTimes(result);
    return result;
  }

 public:
  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                double dLimitSeconds = 60.0,
                const std::function<void(pid_t, const std::string&)>& pfnWhileRunning = nullptr) const {
    return Wait(Start(args, env), dLimitSeconds, pfnWhileRunning);
  }
  // A run asked to stop (SIGTERM, the program's own way out) as soon as
  // pfnDone says, from the output so far, that it has done what it is for.
  RunResult RunUntil(const std::vector<std::string>& args, const std::vector<std::string>& env, double dLimitSeconds,
                     const std::function<bool(const std::string&)>& pfnDone) const {
    bool bAsked = false;
    return Wait(Start(args, env), dLimitSeconds, [&](pid_t pid, const std::string& strOutput) {
      if (bAsked || !pfnDone(strOutput)) return;
      bAsked = true;
      ::kill(pid, SIGTERM);
    });
  }

 private:
  // With ZARNS_RUN_TIMES naming a file, each run's times are appended to it
  // as one line ("<test> <scratch folder> <wall> <user> <system> <exit>"),
  // so that a suite's program runs can be ranked by what they cost.
  void NoteRunTimes(const RunResult& result) const {
    const char* pszFile = std::getenv("ZARNS_RUN_TIMES");
    if (pszFile == nullptr || *pszFile == '\0') return;
    const ::testing::TestInfo* pTest = ::testing::UnitTest::GetInstance()->current_test_info();
    std::ofstream out(pszFile, std::ios::app);
    out << (pTest != nullptr ? std::string(pTest->test_suite_name()) + "." + pTest->name() : std::string("-")) << " "
        << m_Root.filename().string() << " " << result.dSeconds << " " << result.dUserSeconds << " "
        << result.dSystemSeconds << " " << result.iExitCode << "\n";
  }
  static std::string ReadOutput(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  fs::path m_Root;
};

// A source folder the bundle tool reads as it reads data/: every entry is a
// link to the tree's own, except the bundle manifests (Bundles) and the
// model sources (Content), which are copies a test may change or add to.
inline fs::path MakeSourceCopy(const fs::path& root) {
  const fs::path source = root / "source";
  fs::create_directories(source);
  for (const auto& entry : fs::directory_iterator(test_support::SourceDataFolder())) {
    if (entry.path().filename() == "Bundles" || entry.path().filename() == "Content")
      fs::copy(entry.path(), source / entry.path().filename(), fs::copy_options::recursive);
    else
      fs::create_symlink(fs::absolute(entry.path()), source / entry.path().filename());
  }
  return source;
}

// Puts the text just after the first place of the anchor in the file,
// which is made anew (a copy's hard link to the tree's own file is never
// written through); false, with the file unchanged, when it does not hold
// the anchor.
inline bool InsertAfter(const fs::path& file, const std::string& strAnchor, const std::string& strText) {
  std::string strBytes;
  {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    strBytes = bytes.str();
  }
  const size_t uAt = strBytes.find(strAnchor);
  if (uAt == std::string::npos) return false;
  strBytes.insert(uAt + strAnchor.size(), strText);
  fs::remove(file);
  std::ofstream(file, std::ios::binary) << strBytes;
  return true;
}

// The run's game options bake the shipped "IslandWorld" from its world file
// at load ("AutoBakeWorld") and play it as the first match. False when the
// options do not hold the lines.
inline bool BakeIslandAtLoad(const ScratchData& data) {
  std::string s = data.Read("Scripts/GameOptions.txt");
  bool bChanged = true;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"AutoBakeWorld = false;", "AutoBakeWorld = true;"},
                                 {"AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"IslandWorld\";"}}) {
    const size_t uAt = s.find(from);
    if (uAt == std::string::npos) {
      bChanged = false;
      continue;
    }
    s.replace(uAt, from.size(), to);
  }
  data.Write("Scripts/GameOptions.txt", s);
  return bChanged;
}

// The baker's line after a bake: how many layer pictures the GPU drew, and
// the rest of the line (the land pixels and the land-state digest); empty
// strings when the output has no such line.
inline std::pair<std::string, std::string> BakeLine(const std::string& strOutput) {
  static const std::regex line(
      "WS_Baker: baked with ([0-9]) of 3 layer pictures drawn on the GPU through the bake pass, the land state "
      "on the CPU: ([^\n]*)");
  std::smatch match;
  if (!std::regex_search(strOutput, match, line)) return {};
  return {match[1], match[2]};
}

// The run's game options without "AutoExec": the program stays in the
// front end instead of playing the first match. False when the options
// do not hold the line.
inline bool TurnAutoExecOff(const ScratchData& data) {
  std::ifstream in(data.Data() / "Scripts/GameOptions.txt", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  const size_t uAt = text.find("AutoExec = true;");
  if (uAt == std::string::npos) return false;
  text.replace(uAt, 16, "AutoExec = false;");
  data.Write("Scripts/GameOptions.txt", text);
  return true;
}

// Game options of the run's own, in the "?" section of its data's
// Scripts/GameOptions.txt (after the first match's level).
inline bool AddGameOptions(const ScratchData& data, const std::string& strLines) {
  return InsertAfter(data.Data() / "Scripts" / "GameOptions.txt", "AutoLoadLevel = \"FirstWorld\";", "\n    " + strLines);
}

// The data's game options without the automatic match, so that the front
// end stays up.
inline std::string OptionsWithoutAutoExec(const ScratchData& data) {
  std::string strOptions = data.Read("Scripts/GameOptions.txt");
  const size_t uAt = strOptions.find("AutoExec = true;");
  if (uAt != std::string::npos) strOptions.replace(uAt, 16, "AutoExec = false;");
  return strOptions;
}

// Runs the program in an 800 x 600 window (the size of most golden
// pictures, another where given; a first start's window would take the X
// server's screen) on
// the X display given, taking pictures of the frames listed
// ("/SCREENSHOTFRAMES:<frames>") into the run's own user folder
// (user/zarns/Screenshots), and asks it to stop once the picture of the
// last frame is written: bSent says whether it was. Unless told to draw
// every frame, the run draws only the last kDrawnBeforeFramePictures frames
// up to each picture ("/DRAWNBEFORESHOTS:", uDrawnBefore of them where
// given): the others run all a frame does undrawn, and the pictures are
// those of a run that draws every frame. Undrawn frames run as fast as the
// machine allows, drawn ones at the window's pace: a road that waits on
// another process's answers in real time is drawn while it waits.
inline constexpr uint32_t kDrawnBeforeFramePictures = 2;
// Waits (polling) until the file, a run's log, holds the text; false after
// the seconds.
inline bool WaitForLogText(const fs::path& file, const std::string& strText, double dSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(dSeconds);
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream in(file, std::ios::binary);
    const std::string strAll((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (strAll.find(strText) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

inline RunResult RunInAWindowToFrames(const ScratchData& data, const std::string& strDisplay,
                                      const std::string& strFrames, const std::string& strLastPicture,
                                      bool& bSent, bool bEveryFrame = false,
                                      const std::vector<std::string>& extraEnvironment = {},
                                      uint32_t uDrawnBefore = kDrawnBeforeFramePictures,
                                      uint32_t uWidth = 800, uint32_t uHeight = 600) {
  bSent = false;
  const std::string strWritten = "as " + strLastPicture;
  std::vector<std::string> args = {"/WIN", "/W:" + std::to_string(uWidth), "/H:" + std::to_string(uHeight),
                                   "/SCREENSHOTFRAMES:" + strFrames};
  if (!bEveryFrame) args.push_back("/DRAWNBEFORESHOTS:" + std::to_string(uDrawnBefore));
  std::vector<std::string> environment = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + strDisplay, "WAYLAND_DISPLAY",
                                          "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"};
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  return data.Run(args, environment,
                  600.0, [&](pid_t pid, const std::string& strOutput) {
                    if (!bSent && strOutput.find(strWritten) != std::string::npos) {
                      ::kill(pid, SIGTERM);
                      bSent = true;
                    }
                  });
}

// Runs zarns_bundles (CTest names the tool in the environment) with the
// arguments; its exit status (-1 when it did not run), its output in
// rOutput (also kept in the log file).
inline int RunBundleTool(const std::vector<std::string>& args, const fs::path& log, std::string& rOutput) {
  const char* pszTool = std::getenv("ZARNS_BUNDLES");
  if (pszTool == nullptr) {
    rOutput = "ZARNS_BUNDLES is not set";
    return -1;
  }
  std::vector<char*> argv{const_cast<char*>(pszTool)};
  for (const std::string& strArg : args) argv.push_back(const_cast<char*>(strArg.c_str()));
  argv.push_back(nullptr);
  const std::string strLog = log.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(strLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::execv(pszTool, argv.data());
    ::_exit(127);
  }
  int iStatus = 0;
  const bool bWaited = pid > 0 && ::waitpid(pid, &iStatus, 0) == pid;
  std::ifstream in(log);
  std::ostringstream text;
  text << in.rdbuf();
  rOutput = text.str();
  return bWaited && WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}

// Two runs of zarns at once, each writing its per-tick logical checksums
// ("/TICKSUMS:<file>") to ticksums.txt in its scratch folder: one on four
// job threads (with manyArgs besides), one on a single job thread. The
// one-thread run also checks the checksums' kept hashes every 16 ticks
// (ZARNS_TICKSUMS_CHECK): a stale one is logged as a write that left no mark.
struct JobThreadRuns {
  RunResult many, one;
  std::string strManyTicks, strOneTicks;  // the checksum files
};
inline JobThreadRuns RunOnManyAndOneJobThreads(const ScratchData& many, const ScratchData& one,
                                               double dLimitSeconds,
                                               const std::vector<std::string>& manyArgs = {}) {
  JobThreadRuns runs;
  runs.strManyTicks = (many.Root() / "ticksums.txt").string();
  runs.strOneTicks = (one.Root() / "ticksums.txt").string();
  std::vector<std::string> argsMany = {"/TICKSUMS:" + runs.strManyTicks};
  argsMany.insert(argsMany.end(), manyArgs.begin(), manyArgs.end());
  const ScratchData::Started startedMany = many.Start(argsMany, {"ZARNS_JOB_THREADS=4"});
  const ScratchData::Started startedOne = one.Start({"/TICKSUMS:" + runs.strOneTicks}, {"ZARNS_JOB_THREADS=1", "ZARNS_TICKSUMS_CHECK=16"});
  runs.many = many.Wait(startedMany, dLimitSeconds);
  runs.one = one.Wait(startedOne, dLimitSeconds);
  return runs;
}

// Runs the program until its first round runs, then asks it to stop
// (SIGTERM, the program's own way out): bSent says whether the round came.
inline RunResult RunToTheFirstRound(const ScratchData& data, bool& bSent, double dLimitSeconds = 900.0,
                                    const std::vector<std::string>& env = {}) {
  bSent = false;
  return data.Run({}, env, dLimitSeconds, [&](pid_t pid, const std::string& strOutput) {
    if (!bSent && strOutput.find("BaseRoundLogic: round running") != std::string::npos) {
      ::kill(pid, SIGTERM);
      bSent = true;
    }
  });
}

}  // namespace zarnstest
