/*
 * Turns the program's arguments and a configuration file into the XCmdLine the shell runs on, and
 * reads the run mode from it. BuildCommandLineText gathers the text, the notes and the reason for
 * a failure in a CommandLineBuild; BuildCommandLine then logs them, records which file was read in
 * one shared ConfigSource and parses the text. The value parsers and argument checks work on
 * options already split up, and hand back messages instead of ending the run themselves.
 * QtShell_CmdLine holds the decoded run mode in a single instance, which Create must make before
 * it can be used.
 */
#include "shell/QtShell_CmdLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_Logging.h"
#include "sys/base/SysProcess.h"

namespace QtShell {

namespace {

// Folds only the letters a to z, so the result does not depend on the locale. The length test
// comes first, which keeps a[i] in range and makes a mere prefix unequal: "/RUNMODES" does not
// match "/RUNMODE".
bool EqualsIgnoreCase(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char ca = a[i], cb = b[i];
    if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 'a' + 'A');
    if (ca != cb) return false;
  }
  return true;
}

// Reads a configuration file whole: false with the reason when it is
// missing, unreadable, too large or not a text of options.
bool ReadOptionsText(const std::string& strPath, std::string& strText, sys::DataFileError& eError,
                     std::string& strContentWhy) {
  // A failed read leaves strContentWhy untouched, so callers can tell it from text that was read
  // but rejected below.
  if (!sys::ReadDataFile(strPath.c_str(), kMaxConfigSize, strText, eError)) return false;
  // Options are text: a control byte (a NUL, a stray escape) means the
  // file is damaged, and reading on would take its bytes for options.
  for (size_t i = 0; i < strText.size(); ++i) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative, fall below
    // 0x20 and be refused as a control byte. Bytes from 0x80 up are accepted.
    const unsigned char c = static_cast<unsigned char>(strText[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
      eError = sys::DataFileError::kUnreadable;
      // The two hex digits come from the high and low half of the byte: 0x1B gives index 1 and
      // index 11, printed as "1B". The offset counts from 0.
      strContentWhy = "it is not a text of options (a control byte 0x" +
                      std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15] + " at byte " +
                      std::to_string(i) + ")";
      strText.clear();
      return false;
    }
  }
  return true;
}

// An empty string counts as blank too, since the search then finds nothing.
bool IsBlankText(const std::string& strText) { return strText.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

// Keeps only the part of the name after the last slash, so the copy lies directly in the user's
// folder: "cfg/Default.cfg" becomes "<folder>/Default.cfg". Two configurations with the same last
// part therefore share one copy. An empty result means there is no copy, as for a name that ends
// in a slash or in "..".
std::string UserConfigCopyPath(const std::string& strUserFolder, const std::string& strName) {
  if (strUserFolder.empty()) return std::string();
  const size_t uSlash = strName.rfind('/');
  const std::string strBase = uSlash == std::string::npos ? strName : strName.substr(uSlash + 1);
  if (strBase.empty() || strBase == "." || strBase == "..") return std::string();
  return strUserFolder + "/" + strBase;
}

// Tries three places in order: the environment variable, taken as it stands without checking that
// the folder exists, then "data" beside the program, then the working directory. An empty variable
// counts as unset.
std::string GetDataRoot() {
  if (const char* pszRoot = std::getenv("ZARNS_DATA_ROOT"); pszRoot != nullptr && *pszRoot != '\0') return pszRoot;
  // The build puts a "data" link beside the program (to the source tree's
  // data folder); an installed program keeps its data folder there too.
  std::string strProgram;
  if (sys::GetExecutablePath(strProgram)) {
    std::error_code error;
    const std::filesystem::path beside = std::filesystem::path(strProgram).parent_path() / "data";
    // is_directory follows links, so a link to a folder is accepted. With the error argument a
    // failed lookup answers false instead of throwing, and the search falls through to the working
    // directory.
    if (std::filesystem::is_directory(beside, error)) return beside.string();
  }
  return ".";
}

// Only a leading slash makes a name absolute. Any other name, "./x.cfg" included, is taken from
// the data root and not from the working directory.
std::string ResolveConfigPath(const std::string& strName) {
  if (!strName.empty() && strName[0] == '/') return strName;
  return GetDataRoot() + "/" + strName;
}

// A null name is printed as empty. snprintf cuts the message at 255 characters, so a very long
// name costs the end of the text but cannot overrun the buffer.
std::string MissingConfigMessage(const char* pszName) {
  char szBuffer[256];
  std::snprintf(szBuffer, sizeof(szBuffer),
                "Error - configuration file (%s) not found.\nMake sure you have set your Working Directory to "
                "Main\\Code\\Game in the Core project properties\n",
                pszName != nullptr ? pszName : "");
  return szBuffer;
}

// Adds at most one note, because an open quote swallows everything behind it and nothing is left
// to check. Only a quote that starts an argument opens one: in /NAME:"a b" the quote stands inside
// a word and is passed over. This must stay in step with XCmdLine::Parse, or the notes would
// describe arguments the parse does not produce.
void NoteUnbalancedQuotes(const char* pszWhere, const std::string& strText, std::vector<std::string>& notes) {
  // The same walk as XCmdLine::Parse.
  size_t i = 0;
  const size_t n = strText.size();
  auto IsBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  while (i < n) {
    while (i < n && IsBlank(strText[i])) ++i;
    if (i >= n) break;
    if (strText[i] == '"') {
      const size_t uClose = strText.find('"', i + 1);
      if (uClose == std::string::npos) {
        // Quotes at most 60 characters of the swallowed text, with line breaks turned into spaces
        // so that the note stays on one line. The dots are added only when more than 60 characters
        // followed the quote.
        std::string strRest = strText.substr(i + 1, 60);
        for (char& c : strRest)
          if (IsBlank(c)) c = ' ';
        notes.push_back(std::string("An unbalanced double quote in ") + pszWhere +
                        " takes the rest of the text as one argument: \"" + strRest +
                        (n - i - 1 > 60 ? "...\"" : "\""));
        return;
      }
      // The next argument may start directly behind the closing quote, with no blank between: "a
      // b"c is walked as two arguments.
      i = uClose + 1;
    } else {
      while (i < n && !IsBlank(strText[i])) ++i;
    }
  }
}

// Joins the arguments, finds the configuration's name, reads the user's copy or the shipped file,
// and puts the final text together. It returns false only when the shipped file was needed and
// could not be used; strFile, strPath, eError and strContentWhy then say why, and strText is
// empty. A null pszUserFolder means that no copy is looked for.
bool BuildCommandLineText(int argc, const char* const* argv, CommandLineBuild& rBuild, const char* pszUserFolder) {
  rBuild = CommandLineBuild();
  std::string strJoined;
  // Starts at 1 to leave out the program's own name. The arguments are joined with blanks and
  // split again later, so one with a blank inside stays whole only if its text carries its own
  // double quotes.
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    strJoined += argv[i];
    strJoined += ' ';
  }
  strJoined += '\n';
  std::string strUserArgs;
  bool bKeepUserArgs = false;
  std::string strWorking = strJoined;
  // Without "/CONFIG:" the default file is read and the user's arguments are kept to be added
  // behind it. With it, the named file stands alone. The search is case-sensitive, so
  // "/config:x.cfg" still leads to Default.cfg.
  if (strJoined.find("/CONFIG:") == std::string::npos) {
    strUserArgs = strJoined;
    bKeepUserArgs = true;
    strWorking = "/CONFIG:Default.cfg\n";
  }
  XCmdLine temp;
  temp.Parse(strWorking.c_str());
  char* pszValue = temp.Extract("/CONFIG:");
  std::string strText2 = strWorking;
  if (pszValue != nullptr) {
    const std::string strName = pszValue;
    // Extract hands over a buffer that the caller owns, so it is copied into strName and then
    // released with free, not delete.
    std::free(pszValue);
    // The name and path are set before any reading, because ConfigErrorMessage needs both after a
    // failure. A non-empty strFile also tells BuildCommandLine that there is a source to record.
    rBuild.strFile = strName;
    rBuild.strPath = sys::AbsoluteHostPath(ResolveConfigPath(strName).c_str());
    std::string strFile;
    // The user's own copy, which the game writes its settings back to, is
    // read over the shipped file; a copy that cannot be used is passed over
    // for the shipped one, never the end of the start.
    if (pszUserFolder != nullptr) rBuild.strCopyPath = UserConfigCopyPath(pszUserFolder, strName);
    // A user folder that is the data folder holds no copy: the data folder
    // is only read.
    if (!rBuild.strCopyPath.empty() && sys::AbsoluteHostPath(rBuild.strCopyPath.c_str()) == rBuild.strPath) {
      rBuild.notes.push_back("The user's folder is the data folder: settings chosen in the game are not written to " +
                             rBuild.strPath);
      rBuild.strCopyPath.clear();
    }
    if (!rBuild.strCopyPath.empty()) {
      std::error_code error;
      // symlink_status looks at the link itself, so a link that leads nowhere counts as present
      // and gets a note that it cannot be used. Only a copy that is really absent is passed over
      // in silence.
      if (std::filesystem::symlink_status(rBuild.strCopyPath, error).type() != std::filesystem::file_type::not_found) {
        sys::DataFileError eCopyError = sys::DataFileError::kNone;
        std::string strCopyWhy;
        // A copy with nothing but blanks is refused although it was read without error. eCopyError
        // is then still kNone, which is how the note below comes to say "it is empty".
        if (ReadOptionsText(rBuild.strCopyPath, strFile, eCopyError, strCopyWhy) && !IsBlankText(strFile)) {
          rBuild.bFromCopy = true;
          rBuild.infos.push_back("The configuration is read from the user's copy " + rBuild.strCopyPath +
                                 " (in place of " + rBuild.strPath + ")");
        } else {
          if (strCopyWhy.empty())
            strCopyWhy =
                eCopyError == sys::DataFileError::kNone ? "it is empty" : sys::DescribeDataFileError(eCopyError);
          rBuild.notes.push_back("The user's copy of the configuration " + rBuild.strCopyPath + " cannot be used (" +
                                 strCopyWhy + "): the shipped " + rBuild.strPath + " is read instead");
          strFile.clear();
        }
      }
    }
    if (!rBuild.bFromCopy) {
      sys::DataFileError eError = sys::DataFileError::kNone;
      if (!ReadOptionsText(rBuild.strPath, strFile, eError, rBuild.strContentWhy)) {
        rBuild.eError = eError;
        rBuild.strText.clear();
        return false;
      }
      // A blank shipped file is no failure, unlike a blank copy: there is nothing further to fall
      // back on, and the start goes on with a note.
      if (IsBlankText(strFile))
        rBuild.notes.push_back("The configuration file " + strName + " (" + rBuild.strPath +
                               ") is empty: only the command line's options are used");
    }
    strText2 = strFile;
    rBuild.strConfigText = strFile;
    // Checked apart from the arguments so that the note can name the file. A quote left open here
    // can reach into the user's arguments too, since they are joined on behind this text.
    NoteUnbalancedQuotes(strName.c_str(), strFile, rBuild.notes);
  }
  if (bKeepUserArgs) {
    NoteUnbalancedQuotes("the arguments", strUserArgs, rBuild.notes);
  } else {
    // The named file replaces the command line: every other argument the
    // user gave goes unused, and says so.
    XCmdLine user;
    user.Parse(strJoined.c_str());
    bool bFirstConfig = true;
    for (uint32_t i = 0; i < user.GetArgCount(); ++i) {
      const char* pszArg = user.GetArg(i).c_str();
      // Skips only the first argument that holds "/CONFIG:", the one that named the file. A second
      // one is reported as unused like the rest.
      if (bFirstConfig && std::strstr(pszArg, "/CONFIG:") != nullptr) {
        bFirstConfig = false;
        continue;
      }
      rBuild.notes.push_back(std::string("The argument \"") + pszArg + "\" is not used: /CONFIG:" + rBuild.strFile +
                             " replaces the whole command line");
    }
  }
  // The user's arguments come last, so a reader that lets later arguments win, as DecodeRunMode
  // does, prefers them to the file's. The line break keeps the file's last option apart from the
  // first argument when the file does not end in one: "/W:800" and "/H:600" would otherwise run
  // together.
  rBuild.strText = bKeepUserArgs ? strText2 + "\n" + strUserArgs : strText2;
  return true;
}

// Shorter form for callers that need only the text and the name of the file that failed. strText
// is overwritten in both cases and is empty on failure; strMissing is written only on failure,
// whatever the reason was.
bool BuildCommandLineText(int argc, const char* const* argv, std::string& strText, std::string& strMissing) {
  CommandLineBuild build;
  const bool bOk = BuildCommandLineText(argc, argv, build);
  strText = build.strText;
  if (!bOk) strMissing = build.strFile;
  return bOk;
}

// The content reason is tested before the general case because ReadOptionsText reports damaged
// text as kUnreadable, which alone would hide the offending byte. The path tried and the data
// folder are added in every case.
std::string ConfigErrorMessage(const CommandLineBuild& rBuild) {
  std::string strMessage;
  if (rBuild.eError == sys::DataFileError::kNotFound) {
    strMessage = MissingConfigMessage(rBuild.strFile.c_str());
  } else if (!rBuild.strContentWhy.empty()) {
    strMessage = "Error - configuration file (" + rBuild.strFile + ") cannot be used: " + rBuild.strContentWhy + ".\n";
  } else {
    strMessage = "Error - configuration file (" + rBuild.strFile + ") cannot be used: " +
                 sys::DescribeDataFileError(rBuild.eError) +
                 (rBuild.eError == sys::DataFileError::kTooLarge
                      ? " (at most " + std::to_string(kMaxConfigSize) + " bytes)"
                      : std::string()) +
                 ".\n";
  }
  strMessage += "Tried " + rBuild.strPath + ". Relative names are found in the data folder " +
                sys::AbsoluteHostPath(GetDataRoot().c_str()) +
                "; set ZARNS_DATA_ROOT to the folder that holds the game's data.";
  return strMessage;
}

// Accepts 1 to 16384 with nothing behind the digits, so "800px" fails. A number too large for long
// is clamped by strtol and then fails the range test. iOut keeps its old value on failure.
bool ParsePixelSize(const char* pszValue, int32_t& iOut) {
  if (!pszValue || !*pszValue) return false;
  char* pEnd = nullptr;
  const long lValue = std::strtol(pszValue, &pEnd, 10);
  if (pEnd == pszValue || *pEnd != '\0' || lValue < 1 || lValue > 16384) return false;
  iOut = static_cast<int32_t>(lValue);
  return true;
}

bool ParseSeconds(const char* pszValue, double& dOut) {
  if (!pszValue || !*pszValue) return false;
  char* pEnd = nullptr;
  const double dSeconds = std::strtod(pszValue, &pEnd);
  // Written as negated comparisons so that "nan" is refused: every comparison with it is false.
  // The upper bound also turns away "inf".
  if (pEnd == pszValue || *pEnd != '\0' || !(dSeconds > 0.0) || !(dSeconds < 1e7)) return false;
  dOut = dSeconds;
  return true;
}

// Reads numbers from 1 to 100000000 separated by single commas, and returns them sorted without
// repeats: "600,300,300" gives 300, 600. The list is cleared first and may hold the values read so
// far when the answer is false, so callers must not use it then.
bool ParseTickList(const char* pszValue, std::vector<uint32_t>& rTicks) {
  rTicks.clear();
  if (!pszValue || !*pszValue) return false;
  const char* p = pszValue;
  while (true) {
    // Digits only: strtoul would take a sign or spaces.
    if (*p < '0' || *p > '9') return false;
    uint64_t uTick = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      uTick = uTick * 10 + static_cast<uint64_t>(*p - '0');
      // Tested after each digit, so a long row of digits stops early and uTick cannot overflow.
      if (uTick > 100000000u) return false;
    }
    // The limit counts values as written, before repeats are removed.
    if (uTick == 0 || rTicks.size() == kMaxScreenshotTicks) return false;
    rTicks.push_back(static_cast<uint32_t>(uTick));
    if (*p == '\0') break;
    // Steps over the comma. After a trailing one, as in "300,", the digit test at the top of the
    // loop meets the end of the text and refuses the list.
    if (*p++ != ',') return false;
  }
  std::sort(rTicks.begin(), rTicks.end());
  rTicks.erase(std::unique(rTicks.begin(), rTicks.end()), rTicks.end());
  return true;
}

bool ParseFrameCount(const char* pszValue, uint32_t& uOut) {
  std::vector<uint32_t> values;
  // The comma test is needed because repeats are merged: "30,30" comes back as one value. A null
  // pszValue is already refused by ParseTickList, so strchr does not see it.
  if (!ParseTickList(pszValue, values) || values.size() != 1 || std::strchr(pszValue, ',') != nullptr) return false;
  uOut = values[0];
  return true;
}

// True when no argument starts with one of the listed options. Those with a colon match with any
// value; the two without match anything that begins with them.
bool DrawsOnlyTheLandPasses(const XCmdLine& cmdLine) {
  static const char* const s_apszDrawing[] = {"/SCREENSHOTTICKS:", "/SCREENSHOTFRAMES:", "/SCREENSHOTAFTER:",
                                              "/KEYSCRIPT:",       "/DRAWHEADLESS",      "/TEXDEBUG"};
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i)
    for (const char* pszDrawing : s_apszDrawing)
      if (std::strncmp(cmdLine.GetArg(i).c_str(), pszDrawing, std::strlen(pszDrawing)) == 0) return false;
  return true;
}

// Covers values that are only ignored: each bad one adds a note and the run goes on. Values that
// must stop the start belong in FindRefusedArgument.
void CheckArguments(const XCmdLine& cmdLine, std::vector<std::string>& notes) {
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const char* pszArg = cmdLine.GetArg(i).c_str();
    int32_t iSize = 0;
    double dSeconds = 0.0;
    if ((std::strncmp(pszArg, "/W:", 3) == 0 || std::strncmp(pszArg, "/H:", 3) == 0) &&
        !ParsePixelSize(pszArg + 3, iSize)) {
      notes.push_back(std::string("The argument \"") + pszArg +
                      "\" is ignored: its value must be a whole number of pixels from 1 to 16384");
    } else if (std::strncmp(pszArg, "/QUITAFTER:", 11) == 0 && !ParseSeconds(pszArg + 11, dSeconds)) {
      notes.push_back(std::string("The argument \"") + pszArg +
                      "\" is ignored: its value must be a number of seconds above 0");
    }
  }
}

// Returns true with a message for the first argument that cannot be used, in command-line order.
// The conflicts around /UNSEENFRAMES are looked at only once every single value has passed.
bool FindRefusedArgument(const XCmdLine& cmdLine, std::string& strMessage) {
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const char* pszArg = cmdLine.GetArg(i).c_str();
    double dSeconds = 0.0;
    if (std::strncmp(pszArg, "/SCREENSHOTAFTER:", 17) == 0 && !ParseSeconds(pszArg + 17, dSeconds)) {
      strMessage = std::string("The argument \"") + pszArg +
                   "\" cannot be used: its value must be a number of seconds above 0 and below 10000000 "
                   "(for example /SCREENSHOTAFTER:20)";
      return true;
    }
    uint32_t uFrames = 0;
    if (std::strncmp(pszArg, "/DRAWNBEFORESHOTS:", 18) == 0 && !ParseFrameCount(pszArg + 18, uFrames)) {
      strMessage = std::string("The argument \"") + pszArg +
                   "\" cannot be used: its value must be a number of frames from 1 to 100000000 "
                   "(for example /DRAWNBEFORESHOTS:30)";
      return true;
    }
    // The options whose value is a list of ticks or frames.
    static constexpr struct {
      const char* pszPrefix;
      const char* pszWhat;
      const char* pszExample;
    } kLists[] = {
        {"/SCREENSHOTTICKS:", "logic ticks of the match", "300,600"},
        {"/TOGGLEFULLSCREENTICKS:", "logic ticks of the match", "600"},
        {"/SCREENSHOTFRAMES:", "frames of the run", "40,80"},
    };
    std::vector<uint32_t> ticks;
    for (const auto& list : kLists) {
      const size_t uPrefix = std::strlen(list.pszPrefix);
      // Moves on both when the option is a different one and when its list parses; only a matching
      // option with a bad list reaches the message.
      if (std::strncmp(pszArg, list.pszPrefix, uPrefix) != 0 || ParseTickList(pszArg + uPrefix, ticks)) continue;
      strMessage = std::string("The argument \"") + pszArg + "\" cannot be used: its value must be " + list.pszWhat +
                   " from 1 to 100000000, separated by commas, at most " + std::to_string(kMaxScreenshotTicks) +
                   " of them (for example " + list.pszPrefix + list.pszExample + ")";
      return true;
    }
  }
  return FindRefusedUnseenFrames(cmdLine, strMessage);
}

// Works in two passes, first finding the option and then its conflicts, so the order of the
// arguments does not matter. Without /UNSEENFRAMES nothing is refused here.
bool FindRefusedUnseenFrames(const XCmdLine& cmdLine, std::string& strMessage) {
  constexpr const char* kUnseen = "/UNSEENFRAMES";
  bool bUnseen = false;
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const std::string strArg = cmdLine.GetArg(i).c_str();
    if (strArg.rfind(kUnseen, 0) != 0) continue;
    // The prefix matched but the text is longer, as in "/UNSEENFRAMES:1", which is refused instead
    // of being taken for the plain option.
    if (strArg != kUnseen) {
      strMessage = "The argument \"" + strArg + "\" cannot be used: /UNSEENFRAMES takes no value";
      return true;
    }
    bUnseen = true;
  }
  if (!bUnseen) return false;
  // Each of these chooses the frames' clock or which frames are drawn
  // another way.
  static constexpr struct {
    const char* pszPrefix;
    const char* pszWhy;
  } kOthers[] = {
      {"/FIXEDSTEP", "it runs one logic tick a frame as fast as the frames go"},
      {"/SCREENSHOTTICKS:", "its pictures run one logic tick a frame as fast as the frames go"},
      {"/SCREENSHOTFRAMES:", "its pictures run one logic tick a frame as fast as the frames go"},
      {"/DRAWNBEFORESHOTS:", "it chooses which frames are drawn"},
      {"/UNDRAWNAFTERSHOTS", "it chooses which frames are drawn"},
  };
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const std::string strArg = cmdLine.GetArg(i).c_str();
    for (const auto& other : kOthers) {
      if (strArg.rfind(other.pszPrefix, 0) != 0) continue;
      strMessage =
          "The argument \"" + strArg + "\" cannot be used with /UNSEENFRAMES: " + other.pszWhy +
          ", where /UNSEENFRAMES runs the window on the wall clock and draws only a picture asked for";
      return true;
    }
  }
  return false;
}

namespace {
// Made on first use, so it is ready whichever caller comes first. GetConfigSource hands out this
// same object, so a reference kept from it sees later changes.
ConfigSource& TheConfigSource() {
  static ConfigSource s_Source;
  return s_Source;
}
}  // namespace

const ConfigSource& GetConfigSource() { return TheConfigSource(); }
void ClearConfigSource() { TheConfigSource() = ConfigSource(); }

// Leaves cmdLine parsed and set as the current command line on failure too, only empty then; the
// caller must look at the result to know whether to go on.
bool BuildCommandLine(int argc, const char* const* argv, XCmdLine& cmdLine, std::string* pError) {
  CommandLineBuild build;
  std::string strUserFolder;
  const bool bUserFolder = sys::GetUserDataFolder("zarns", strUserFolder);
  const bool bOk = BuildCommandLineText(argc, argv, build, bUserFolder ? strUserFolder.c_str() : nullptr);
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  for (const std::string& strInfo : build.infos) pLog->Log20("QtShell_Main", "%s", strInfo.c_str());
  for (const std::string& strNote : build.notes) pLog->Log30("QtShell_Main", "%s", strNote.c_str());
  // Cleared before the result is looked at, so a failed build does not leave the source of an
  // earlier one behind.
  ClearConfigSource();
  if (bOk && !build.strFile.empty()) {
    ConfigSource& rSource = TheConfigSource();
    rSource.bSet = true;
    // strReadPath names the file whose text was really used, while strCopyPath is where settings
    // may be written. They differ when the shipped file was read but a copy has a place to go.
    rSource.strReadPath = build.bFromCopy ? build.strCopyPath : build.strPath;
    rSource.strText = build.strConfigText;
    rSource.strCopyPath = build.strCopyPath;
    if (build.strCopyPath.empty())
      pLog->Log30("QtShell_Main",
                  "The user has no data folder (neither XDG_DATA_HOME nor HOME names one): settings chosen in the "
                  "game are kept for this run only");
  }
  if (!bOk) {
    const std::string strMessage = ConfigErrorMessage(build);
    pLog->Log50("QtShell_Main", "%s", strMessage.c_str());
    if (pError != nullptr) *pError = MissingConfigMessage(build.strFile.c_str());
    cmdLine.Parse(nullptr);  // empty, and current all the same
  } else {
    cmdLine.Parse(build.strText.c_str());
  }
  QebHelp::SetCommandLine(&cmdLine);
  return bOk;
}

}  // namespace QtShell

// Only the first call decodes the arguments. While an instance exists, a later call gets it back
// and its cmdLine is not read.
QtShell_CmdLine* QtShell_CmdLine::Create(const XCmdLine& cmdLine) {
  QEB_ASSERT(s_pTheInstance == NULL);
  if (s_pTheInstance == nullptr) s_pTheInstance = new QtShell_CmdLine(cmdLine);
  return s_pTheInstance;
}

// Resetting the pointer lets Create build a new instance from other arguments. Calling this with
// no instance does nothing; pointers from an earlier Create are invalid afterwards.
void QtShell_CmdLine::DestroyInstance() {
  delete s_pTheInstance;
  s_pTheInstance = nullptr;
}

// The command line is decoded even when a test has set the mode, so an invalid /RUNMODE is still
// logged before the test's mode replaces the result.
QtShell_CmdLine::QtShell_CmdLine(const XCmdLine& cmdLine) : m_RunMode(DecodeRunMode(cmdLine)) {
  if (!s_bTestRunMode) return;
  m_RunMode = s_eTestRunMode;
  QtShell_Logging::GetInstance()->Log20("QtShell_CmdLine", "The run mode is %d, set by a test", m_RunMode);
}

// Takes effect when the next instance is made; one that already exists keeps its mode. It stays in
// force until ClearTestRunMode.
void QtShell_CmdLine::SetTestRunMode(RunMode eMode) {
  s_bTestRunMode = true;
  s_eTestRunMode = eMode;
}

void QtShell_CmdLine::ClearTestRunMode() { s_bTestRunMode = false; }

// Goes through all arguments, so the last valid /RUNMODE wins, and an invalid one is logged and
// leaves the mode as it was. Name and value ignore case: "/runmode:user_editor" gives USER_EDITOR.
// With no valid one the answer is eStart.
QtShell_CmdLine::RunMode QtShell_CmdLine::DecodeRunMode(const XCmdLine& cmdLine, RunMode eStart) {
  RunMode eMode = eStart;
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const std::string strArg = cmdLine.GetArg(i).c_str();
    const size_t uColon = strArg.find(':');
    const std::string strName = strArg.substr(0, uColon);
    if (!QtShell::EqualsIgnoreCase(strName, "/RUNMODE")) continue;
    // Without a colon the whole argument is the name and the value is empty, so a bare "/RUNMODE"
    // is reported as invalid.
    const std::string strValue = uColon == std::string::npos ? std::string() : strArg.substr(uColon + 1);
    if (QtShell::EqualsIgnoreCase(strValue, "GAME_ONLY")) {
      eMode = GAME_ONLY;
    } else if (QtShell::EqualsIgnoreCase(strValue, "USER_EDITOR")) {
      eMode = USER_EDITOR;
    } else {
      QtShell_Logging::GetInstance()->Log40("QtShell_CmdLine", "Invalid runmode provided: \"%s\"", strValue.c_str());
    }
  }
  return eMode;
}
