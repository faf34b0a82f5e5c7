// The engine command line of the program and the shell's run mode.
//
// The command line is the text of the configuration file "Default.cfg"
// followed by the user's arguments; an argument holding "/CONFIG:" names
// another file whose text alone becomes the command line. Relative file names
// are found below the data root: the folder named by the environment
// variable ZARNS_DATA_ROOT, else the data folder of the source tree the
// program was built from, else the working directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/XString.h"
#include "sys/base/SysFile.h"

class XCmdLine;

namespace QtShell {

// Largest configuration file accepted.
inline constexpr uint32_t kMaxConfigSize = 1u << 20;

std::string GetDataRoot();
// Resolves a configuration file name against the data root (absolute names
// are kept).
std::string ResolveConfigPath(const std::string& strName);

// The message for a configuration file that cannot be read, cut to fit a
// 256-byte buffer.
std::string MissingConfigMessage(const char* pszName);

// What building the command line found: the text, the configuration file
// and, when it could not be used, the full path tried and why; and the
// arguments that a rule dropped or swallowed, one note each.
struct CommandLineBuild {
  std::string strText;
  std::string strFile;  // as named ("Default.cfg" or the value of /CONFIG:)
  std::string strPath;  // the full path tried
  sys::DataFileError eError = sys::DataFileError::kNone;
  std::string strContentWhy;  // read, but not a text of options (eError kUnreadable)
  std::vector<std::string> notes;
  std::vector<std::string> infos;  // what was read from where, for the log
  // The configuration file's own text (without the arguments), and the
  // user's copy of it that settings are written back to: empty without a
  // user folder. bFromCopy when the copy was read in place of the file.
  std::string strConfigText;
  std::string strCopyPath;
  bool bFromCopy = false;
};
// The configuration file's user copy: the file's own name in the user's
// folder (empty when there is no folder or no name).
std::string UserConfigCopyPath(const std::string& strUserFolder, const std::string& strName);
// With pszUserFolder, the user's copy of the configuration file in that
// folder is read in place of the file when it is there and usable; a copy
// that is not (unreadable, not text, empty) is noted and the file is read.
bool BuildCommandLineText(int argc, const char* const* argv, CommandLineBuild& rBuild,
                          const char* pszUserFolder = nullptr);
// The lines that report a configuration file that could not be used: the
// message above when it is missing (another when it is there but unusable),
// then the full path tried and how to point the program at its data.
std::string ConfigErrorMessage(const CommandLineBuild& rBuild);
// Notes on text that XCmdLine splits surprisingly: an opening double quote
// without a closing one swallows the rest of the text into one argument.
void NoteUnbalancedQuotes(const char* pszWhere, const std::string& strText, std::vector<std::string>& notes);

// The value of "/W:" or "/H:": a whole number of pixels from 1 to 16384.
bool ParsePixelSize(const char* pszValue, int32_t& iOut);
// The value of "/QUITAFTER:" or "/SCREENSHOTAFTER:": seconds, above 0 and
// below ten million.
bool ParseSeconds(const char* pszValue, double& dOut);
// The value of "/SCREENSHOTTICKS:" (logic ticks of the match) or of
// "/SCREENSHOTFRAMES:" (frames of the run), separated by commas, each a whole number from 1 to 100000000, at most
// kMaxScreenshotTicks of them; the answer is sorted, each tick once.
inline constexpr uint32_t kMaxScreenshotTicks = 64;
bool ParseTickList(const char* pszValue, std::vector<uint32_t>& rTicks);
// The value of "/DRAWNBEFORESHOTS:": a whole number of frames from 1 to
// 100000000.
bool ParseFrameCount(const char* pszValue, uint32_t& uOut);
// Whether a headless run with these arguments draws nothing that anyone
// looks at: no picture asked for ("/SCREENSHOTTICKS:", "/SCREENSHOTFRAMES:",
// "/SCREENSHOTAFTER:", a key script's Print Screen), not every frame
// ("/DRAWHEADLESS"), no texture debug view ("/TEXDEBUG"). Such a run draws
// only the land's GPU passes.
bool DrawsOnlyTheLandPasses(const XCmdLine& cmdLine);
// One note for each "/W:", "/H:" or "/QUITAFTER:" argument whose value is
// malformed: the program ignores such an argument.
void CheckArguments(const XCmdLine& cmdLine, std::vector<std::string>& notes);
// The message for the first argument that stops start-up, or false: a
// "/SCREENSHOTAFTER:" whose value is no number of seconds above 0 and below
// ten million, or a "/SCREENSHOTTICKS:", "/TOGGLEFULLSCREENTICKS:" or
// "/SCREENSHOTFRAMES:" whose value is no list of ticks or frames (ignored,
// the picture or the toggle asked for would silently never come), or a
// "/DRAWNBEFORESHOTS:" whose value is no count of frames, or an
// "/UNSEENFRAMES" it cannot be used as (below).
bool FindRefusedArgument(const XCmdLine& cmdLine, std::string& strMessage);
// Its part for "/UNSEENFRAMES": refused with a value, or beside an argument
// that chooses the frames' clock or which frames are drawn ("/FIXEDSTEP",
// "/SCREENSHOTTICKS:", "/SCREENSHOTFRAMES:", "/DRAWNBEFORESHOTS:",
// "/UNDRAWNAFTERSHOTS").
bool FindRefusedUnseenFrames(const XCmdLine& cmdLine, std::string& strMessage);

// Builds the engine command line from the process arguments into cmdLine and
// makes it the engine's current command line. A configuration file that
// cannot be read is reported with the full path tried (the first message
// line goes to pError when given) and leaves cmdLine empty and current; the
// answer is then false. Arguments that a rule drops are logged, one line
// each.
// The configuration file is looked for first as the user's copy in the
// user's data folder; what was read, and where settings go back to, is
// kept for the game (GetConfigSource).
bool BuildCommandLine(int argc, const char* const* argv, XCmdLine& cmdLine, std::string* pError = nullptr);

// The configuration the last BuildCommandLine read: its file (as read), its
// text, and the user's copy settings are written back to (empty: none).
// bSet is false before any build, and after ClearConfigSource.
struct ConfigSource {
  bool bSet = false;
  std::string strReadPath;
  std::string strText;
  std::string strCopyPath;
};
const ConfigSource& GetConfigSource();
void ClearConfigSource();
// The text form used by BuildCommandLine (for tests and fuzzing): the
// command-line text, or false with the file name that could not be read.
bool BuildCommandLineText(int argc, const char* const* argv, std::string& strText, std::string& strMissing);

}  // namespace QtShell

class QtShell_CmdLine {
 public:
  enum RunMode : int32_t { GAME_ONLY = 0, EDITOR_MODE = 1, USER_EDITOR = 2, BAKER_MODE = 3 };

  // Created once from the engine command line; a second creation reports
  // "s_pTheInstance == NULL" and answers the existing one.
  static QtShell_CmdLine* Create(const XCmdLine& cmdLine);
  static QtShell_CmdLine* GetInstance() { return s_pTheInstance; }
  static void DestroyInstance();

  // Decodes "/RUNMODE:<value>" arguments (later ones win); invalid values are
  // logged and leave the mode as it was.
  static RunMode DecodeRunMode(const XCmdLine& cmdLine, RunMode eStart = GAME_ONLY);
  // For tests: the run mode of every instance created from now on,
  // whatever its command line says (the full editor, EDITOR_MODE, has no
  // command-line value); ClearTestRunMode goes back to the command line.
  static void SetTestRunMode(RunMode eMode);
  static void ClearTestRunMode();

  RunMode GetRunMode() const { return m_RunMode; }
  // The user editor is the restricted one: one pane, no undo.
  bool GetRestrictedUserEditor() const { return m_RunMode == USER_EDITOR; }
  bool GetRememberWindowGeometry() const { return m_bRememberWindowGeometry; }
  bool GetUseWadSystem() const { return m_bUseWadSystem; }
  bool GetWorldLoad() const { return m_bWorldLoad; }
  XString GetWorldPath() const { return m_WorldPath; }
  XString GetOutputPath() const { return m_OutputPath; }

 private:
  explicit QtShell_CmdLine(const XCmdLine& cmdLine);
  static inline QtShell_CmdLine* s_pTheInstance = nullptr;
  static inline bool s_bTestRunMode = false;
  static inline RunMode s_eTestRunMode = GAME_ONLY;

  RunMode m_RunMode = GAME_ONLY;
  bool m_bRememberWindowGeometry = true;
  bool m_bUseWadSystem = false;
  bool m_bWorldLoad = false;
  XString m_WorldPath;
  XString m_OutputPath;
};
