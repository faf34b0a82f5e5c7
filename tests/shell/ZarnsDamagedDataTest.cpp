// The program itself on copies of its data folder with one file damaged
// each way a disk or a person can damage it: empty, cut short, overwritten,
// 2 GiB, a folder or a FIFO in its place. Each run ends by itself without a
// hang, says once which file it could not use (its host path) and why, goes
// on with its fallback or stops with a non-zero exit, and leaves the data
// folder and the user's folder as they were, but for the files a run writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/ZarnsProcessSupport.h"

namespace zarns_damaged_data {

namespace fs = std::filesystem;
using zarnstest::RandomBytes;
using zarnstest::RunResult;
using zarnstest::ScratchData;

// A folder's entries: kind, size and a hash of the bytes (files above
// 64 MiB, the sparse 2 GiB ones, by size and modification time alone).
std::map<std::string, std::string> Fingerprint(const fs::path& root) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string strRel = it->path().lexically_relative(root).string();
    struct stat info;
    if (::lstat(it->path().c_str(), &info) != 0) {
      entries[strRel] = "gone";
      continue;
    }
    std::string strValue = std::to_string(info.st_mode) + ":" + std::to_string(info.st_size);
    if (S_ISREG(info.st_mode) && info.st_size <= (64 << 20)) {
      std::ifstream file(it->path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << file.rdbuf();
      strValue += ":" + std::to_string(std::hash<std::string>()(bytes.str()));
    } else if (S_ISREG(info.st_mode)) {
      strValue += ":" + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    }
    entries[strRel] = strValue;
  }
  return entries;
}

// What a run may leave in the user's folder: the settings file and what
// the libraries below the program cache. Anything else is a file the run
// was not meant to write.
bool IsWrittenByARun(const std::string& strRel) {
  // (Players' saves go in their own folders under "users".)
  static const char* const kPrefixes[] = {".config/Zarns/Zarns PQX.conf", ".config/pulse", ".cache",
                                          ".local/share/zarns/Replays", ".local/share/zarns/VUZ_Info.txt",
                                          ".local/share/zarns/users/"};
  for (const char* pszPrefix : kPrefixes)
    if (strRel.rfind(pszPrefix, 0) == 0) return true;
  // The folders on the way to them.
  for (const char* pszPrefix : kPrefixes)
    if (std::string(pszPrefix).rfind(strRel + "/", 0) == 0) return true;
  return false;
}


enum class Damage { kEmpty, kTruncated, kRandom, kHuge, kFolder, kFifo };

// A run that goes on with its fallback plays until a line of its log says
// it has got past the file, then is asked to stop (SIGTERM, the program's
// own way out): as far on a loaded machine as on a quiet one, and no
// further. The boot has read its data, fonts, texts and bundles by the time
// the level's round runs; the sounds and the land and water programs are
// read as the level loads and its frames draw, so those runs go on into
// the first turn.
constexpr const char* kBooted = "BaseRoundLogic: round running";
constexpr const char* kIntoTheMatch = "AIMan: turn started";
// The ceiling of a run that never gets to its line (a quiet machine's
// seconds, stretched by the load factor): it quits by itself then, and
// the test says it did not get there.
constexpr double kQuitSeconds = 60.0;
// And the wait's limit, past which a run that still has not ended hangs.
constexpr double kHangSeconds = 180.0;

const char* DamageName(Damage eDamage) {
  switch (eDamage) {
    case Damage::kEmpty:
      return "empty";
    case Damage::kTruncated:
      return "cut in half";
    case Damage::kRandom:
      return "overwritten with random bytes";
    case Damage::kHuge:
      return "2 GiB";
    case Damage::kFolder:
      return "a folder";
    case Damage::kFifo:
      return "a FIFO";
  }
  return "";
}

void ApplyDamage(const ScratchData& data, const std::string& strRel, Damage eDamage) {
  const fs::path path = data.Data() / strRel;
  switch (eDamage) {
    case Damage::kEmpty:
      data.Write(strRel, "");
      break;
    case Damage::kTruncated: {
      const std::string str = data.Read(strRel);
      data.Write(strRel, str.substr(0, str.size() / 2));
      break;
    }
    case Damage::kRandom:
      data.Write(strRel, RandomBytes(4000, 0x5eed));
      break;
    case Damage::kHuge:
      // Sparse: it takes no room on the disk, but its size is what a
      // reader sees.
      data.Write(strRel, "");
      fs::resize_file(path, 2ull << 30);
      break;
    case Damage::kFolder:
      data.MakeFolder(strRel);
      break;
    case Damage::kFifo:
      data.MakeFifo(strRel);
      break;
  }
}

struct Row {
  const char* pszFile;
  Damage eDamage;
  int iExit;
  // The one line that names the file: "{host}" stands for its host path.
  std::string strSays;
  // The line after which the run has read what it reads of the file, when
  // it is asked to stop (a run that exits by itself never gets there): the
  // boot reads most files before the round runs.
  const char* pszUntil = kBooted;
  // Whether the run draws every frame (a headless run draws none that
  // nobody sees): only the frames read the water's program, as a window's
  // do; what the other rows damage is read whether or not a frame is drawn.
  bool bDrawn = false;
};

constexpr const char* kConfig = "Default.cfg";
constexpr const char* kGui = "DataPC/FrontEnd.gui";
constexpr const char* kText = "DataPC/Language/AllTextEng.bin";
constexpr const char* kNds = "UIData/system/nds.jsn";
constexpr const char* kSound = "Audio/PC/Zarns/Ambience/Surf.loop.wav";
constexpr const char* kProject = "Audio/PC/Zarns.fev";
constexpr const char* kFont = "UIData/ui_fonts/blitzkrieg nf.ttf";
constexpr const char* kShader = "Shaders/System/WSWaterF.frag";
constexpr const char* kBundle = "DataPC/Bundles/Core.bdl";

std::vector<Row> Rows() {
  const std::string strNds = "The NDS database uidata:/system/nds.jsn ({host}) cannot be used: ";
  const std::string strSound = "XAudioOutput: the sound file {host} cannot be used (";
  const std::string strFont = "FM_Font :: Initialise --> [Blitzkrieg NF]: uidata:/ui_fonts/blitzkrieg nf.ttf "
                              "({host}) cannot be used (";
  const std::string strShader =
      "WS_ShaderProgram::LoadSource --> Root.System.WSWaterF.Frag (bootCommon:/Shaders/System/WSWaterF.frag "
      "({host})) cannot be used: ";
  const std::string strGui = "GUI data: bootData:/FrontEnd.gui ({host}) refused: ";
  const std::string strText = "Text library: bootData:/Language/AllTextEng.bin ({host}) refused: ";
  const std::string strBundle = "Unusable file: bootBundles:/Core.bdl ({host}): not a regular file";
  return {
      {kConfig, Damage::kEmpty, 0,
       "The configuration file Default.cfg ({host}) is empty: only the command line's options are used"},
      {kConfig, Damage::kRandom, 1,
       "Error - configuration file (Default.cfg) cannot be used: it is not a text of options (a control byte"},
      {kGui, Damage::kEmpty, 0,
       strGui + "shorter than its 9-byte header; the front end's items go without their descriptions"},
      {kGui, Damage::kHuge, 0, strGui + "is larger than the 64 MiB the game reads"},
      // The front end cannot be drawn without its GUI data: the run stops.
      {kGui, Damage::kFifo, 2, "Unusable file: bootData:/FrontEnd.gui ({host}): not a regular file"},
      {kText, Damage::kEmpty, 0, strText + "shorter than its 8-byte header; every text shows its key"},
      {kText, Damage::kHuge, 0, strText + "is larger than the 64 MiB the game reads"},
      {kNds, Damage::kFifo, 0, strNds + "it is not a regular file; the UI's data fields stay empty"},
      {kNds, Damage::kFolder, 0, strNds + "it is not a regular file; the UI's data fields stay empty"},
      {kNds, Damage::kHuge, 0, strNds + "it is larger than the 16 MiB a database may be"},
      // The game's sounds are named by the event project: the boot stops.
      {kProject, Damage::kRandom, 2, "the event project {host} cannot be used: it is not JSON"},
      {kProject, Damage::kFifo, 2, "the event project {host} cannot be used: not a regular file"},
      {kSound, Damage::kFifo, 0, strSound + "not a regular file): the event Zarns/Ambience/Surf plays nothing", kIntoTheMatch},
      {kSound, Damage::kFolder, 0, strSound + "not a regular file): the event Zarns/Ambience/Surf plays nothing", kIntoTheMatch},
      {kSound, Damage::kHuge, 0, strSound + "too large): the event Zarns/Ambience/Surf plays nothing", kIntoTheMatch},
      {kSound, Damage::kRandom, 0, strSound + "not a RIFF WAVE file): the event Zarns/Ambience/Surf plays nothing", kIntoTheMatch},
      {kFont, Damage::kRandom, 0, strFont + "it is not a font FreeType can draw (damaged or cut short)): drawn with "},
      {kFont, Damage::kTruncated, 0,
       strFont + "it is not a font FreeType can draw (damaged or cut short)): drawn with "},
      {kFont, Damage::kHuge, 0, strFont + "it is empty or larger than the 32 MiB a font may be): drawn with "},
      {kFont, Damage::kFifo, 0, strFont + "it is not a regular file): drawn with "},
      {kShader, Damage::kRandom, 0, strShader + "it is not a program text (a control byte at byte ", kIntoTheMatch,
       true},
      {kShader, Damage::kTruncated, 0, strShader, kIntoTheMatch, true},
      {kShader, Damage::kEmpty, 0, strShader + "it cannot be read or is empty; what uses it draws without it",
       kIntoTheMatch, true},
      {kShader, Damage::kHuge, 0, strShader + "it is larger than 1 MiB; what uses it draws without it", kIntoTheMatch,
       true},
      {kShader, Damage::kFolder, 0, strShader + "it is not a regular file; what uses it draws without it",
       kIntoTheMatch, true},
      {kBundle, Damage::kFifo, 2, strBundle},
      {kBundle, Damage::kFolder, 2, strBundle},
      // A boot bundle that is there but does not load: the boot goes on.
      {kBundle, Damage::kHuge, 0, "The boot bundle bootBundles:/Core.bdl did not load (0x80004005); its file: {host}"},
  };
}

size_t CountOf(const std::string& strText, const std::string& strPart) {
  size_t uCount = 0;
  for (size_t uAt = strText.find(strPart); uAt != std::string::npos; uAt = strText.find(strPart, uAt + 1)) ++uCount;
  return uCount;
}

TEST(ZarnsDamagedDataTest, EachDamagedFileIsNamedOnceWithItsHostPathAndNeverHangsTheRun) {
  std::vector<Row> rows = Rows();
  // A few runs at a time, each on a linked copy of its own with its own
  // user's folder; the runs that wait for the round go together.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return (a.pszUntil == kIntoTheMatch) < (b.pszUntil == kIntoTheMatch);
  });
  constexpr size_t kAtOnce = 5;
  for (size_t uFirst = 0; uFirst < rows.size(); uFirst += kAtOnce) {
    const size_t uEnd = std::min(rows.size(), uFirst + kAtOnce);
    std::vector<std::unique_ptr<ScratchData>> copies;
    std::vector<std::map<std::string, std::string>> dataBefore, homeBefore;
    for (size_t i = uFirst; i < uEnd; ++i) {
      copies.push_back(std::make_unique<ScratchData>("damaged" + std::to_string(i), ScratchData::Copy::kHardLinks));
      const ScratchData& copy = *copies.back();
      ApplyDamage(copy, rows[i].pszFile, rows[i].eDamage);
      // A file of the user's that no run may touch.
      fs::create_directories(copy.Root() / "home/.local/share/zarns");
      std::ofstream(copy.Root() / "home/.local/share/zarns/Notes.txt") << "the user's own\n";
      dataBefore.push_back(Fingerprint(copy.Data()));
      homeBefore.push_back(Fingerprint(copy.Root() / "home"));
    }
    // The runs of a batch go side by side, each watched on a thread of its
    // own; a row whose file only the frames read draws every frame, in a
    // small view (what it reports is the file, not a picture).
    std::vector<RunResult> results(uEnd - uFirst);
    std::vector<char> reached(uEnd - uFirst, 0);
    std::vector<std::thread> watches;
    for (size_t k = 0; k < uEnd - uFirst; ++k)
      watches.emplace_back([&, k] {
        const ScratchData& copy = *copies[k];
        const char* pszUntil = rows[uFirst + k].pszUntil;
        std::vector<std::string> args = {"/QUITAFTER:" + shelltest::ScaledSeconds(kQuitSeconds)};
        if (rows[uFirst + k].bDrawn)
          args.insert(args.end(), {"/DRAWHEADLESS", zarnstest::kSmallViewWidth, zarnstest::kSmallViewHeight});
        results[k] = copy.RunUntil(args,
                                   {"HOME=" + (copy.Root() / "home").string(), "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                    "XDG_CACHE_HOME"},
                                   kHangSeconds, [&reached, k, pszUntil](const std::string& strOutput) {
                                     reached[k] = reached[k] || strOutput.find(pszUntil) != std::string::npos;
                                     return reached[k] != 0;
                                   });
      });
    for (std::thread& watch : watches) watch.join();
    for (size_t i = uFirst; i < uEnd; ++i) {
      const Row& row = rows[i];
      const ScratchData& copy = *copies[i - uFirst];
      SCOPED_TRACE(std::string(row.pszFile) + " " + DamageName(row.eDamage));
      const RunResult& run = results[i - uFirst];
      EXPECT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
      // A run that goes on gets past the file, and stops when asked (its
      // answer to SIGTERM after a clean shutdown); the others end by
      // themselves with their code.
      if (row.iExit == 0) {
        EXPECT_TRUE(reached[i - uFirst]) << row.pszUntil << " never came\n" << run.strOutput;
        EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
      } else {
        EXPECT_EQ(run.iExitCode, row.iExit) << run.strOutput;
      }
      std::string strSays = row.strSays;
      const size_t uHost = strSays.find("{host}");
      if (uHost != std::string::npos) strSays.replace(uHost, 6, (copy.Data() / row.pszFile).string());
      EXPECT_EQ(CountOf(run.strOutput, strSays), 1u) << strSays << "\n" << run.strOutput;
      // "Missing" is no word for a file that is there.
      EXPECT_EQ(run.strOutput.find(std::string("Missing file: ")), std::string::npos) << run.strOutput;
      EXPECT_TRUE(Fingerprint(copy.Data()) == dataBefore[i - uFirst]) << "the data folder changed";
      const auto homeAfter = Fingerprint(copy.Root() / "home");
      for (const auto& [strRel, strValue] : homeBefore[i - uFirst]) {
        const auto it = homeAfter.find(strRel);
        EXPECT_TRUE(it != homeAfter.end() && it->second == strValue) << "the user's " << strRel << " changed";
      }
      for (const auto& entry : homeAfter)
        EXPECT_TRUE(homeBefore[i - uFirst].count(entry.first) != 0 || IsWrittenByARun(entry.first))
            << "the run wrote " << entry.first << " in the user's folder";
    }
  }
}

// The user's Qt settings file, where the windows keep their places: Qt
// decodes its values as it reads them, and a damaged list in it took the
// program down; a FIFO in its place held Qt's open. Such a file is set
// aside whole (it is the user's) and the run goes on from no settings.
TEST(ZarnsDamagedDataTest, ADamagedSettingsFileIsSetAsideAndTheRunGoesOn) {
  const std::string strVariant = "[a]\nb=@Variant(\\0\\0\\0\\xbool\\0\\0\\x18QList)\n";
  struct Row {
    const char* pszCase;
    bool bFifo;
    std::string strBytes;
    const char* pszWhy;
  };
  const Row kRows[] = {
      {"a list that claims more entries than there are", false, strVariant,
       "it holds a value this program never writes (@Variant)"},
      {"a FIFO", true, "", "it is not a regular file"},
  };
  std::vector<std::unique_ptr<ScratchData>> copies;
  for (const Row& row : kRows) {
    copies.push_back(std::make_unique<ScratchData>("settings" + std::to_string(copies.size()),
                                                   ScratchData::Copy::kHardLinks));
    const fs::path config = copies.back()->Root() / "home/.config/Zarns";
    fs::create_directories(config);
    if (row.bFifo)
      ASSERT_EQ(::mkfifo((config / "Zarns PQX.conf").c_str(), 0600), 0);
    else
      std::ofstream(config / "Zarns PQX.conf", std::ios::binary) << row.strBytes;
  }
  // Side by side, each until its round runs: the settings are read as Qt
  // starts, and the run goes on from there.
  std::vector<RunResult> results(std::size(kRows));
  std::vector<char> reached(std::size(kRows), 0);
  std::vector<std::thread> watches;
  for (size_t i = 0; i < std::size(kRows); ++i)
    watches.emplace_back([&, i] {
      results[i] = copies[i]->RunUntil({"/QUITAFTER:" + shelltest::ScaledSeconds(kQuitSeconds)},
                                       {"HOME=" + (copies[i]->Root() / "home").string(), "XDG_CONFIG_HOME"}, 90.0,
                                       [&reached, i](const std::string& strOutput) {
                                         reached[i] = reached[i] || strOutput.find(kBooted) != std::string::npos;
                                         return reached[i] != 0;
                                       });
    });
  for (std::thread& watch : watches) watch.join();
  for (size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(kRows[i].pszCase);
    const RunResult& run = results[i];
    EXPECT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
    EXPECT_TRUE(reached[i]) << kBooted << " never came\n" << run.strOutput;
    EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
    const fs::path file = copies[i]->Root() / "home/.config/Zarns/Zarns PQX.conf";
    const std::string strSays = "The settings file " + file.string() + " cannot be used (" + kRows[i].pszWhy +
                                "): it is kept as " + file.string() + ".damaged";
    EXPECT_EQ(CountOf(run.strOutput, strSays), 1u) << strSays << "\n" << run.strOutput;
    if (!kRows[i].bFifo) {
      std::ifstream aside(file.string() + ".damaged", std::ios::binary);
      std::ostringstream bytes;
      bytes << aside.rdbuf();
      EXPECT_EQ(bytes.str(), kRows[i].strBytes) << "the user's file was not kept whole";
    } else {
      EXPECT_TRUE(fs::is_fifo(file.string() + ".damaged"));
    }
  }
}

// Every data file the program opens goes through the data door
// (sys/base/SysFile): regular files only, opened without blocking, under a
// size cap. Its open carries O_NONBLOCK and O_NOCTTY; a reader of its own
// (a plain fopen, a stream) would show a bare O_RDONLY in the trace of the
// program's opens.
TEST(ZarnsDamagedDataTest, EveryDataFileTheProgramReadsIsOpenedThroughTheDataDoor) {
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed: no trace of the opens";
  ScratchData copy("door", ScratchData::Copy::kHardLinks);
  const std::string strTrace = (copy.Root() / "opens.txt").string();
  // The program under strace: the run starts the binary that
  // ZARNS_BINARY names, so it names strace for this run, with the program
  // as strace's argument.
  const char* pszBinary = std::getenv("ZARNS_BINARY");
  ASSERT_NE(pszBinary, nullptr);
  const std::string strProgram = pszBinary;
  const std::string strStrace = "/usr/bin/strace";
  ASSERT_TRUE(fs::exists(strStrace));
  ::setenv("ZARNS_BINARY", strStrace.c_str(), 1);
  const ScratchData::Started started =
      copy.Start({"-f", "-qq", "-e", "trace=open,openat,creat", "-o", strTrace, strProgram,
                  "/QUITAFTER:" + shelltest::ScaledSeconds(20.0)},
                 {"HOME=" + (copy.Root() / "home").string()});
  ::setenv("ZARNS_BINARY", strProgram.c_str(), 1);
  const RunResult run = copy.Wait(started, 120.0);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_EQ(run.iExitCode, 0) << run.strOutput;
  // The match was under way: its sounds and land passes had been read.
  ASSERT_NE(run.strOutput.find("BaseMatchLogic: match starts"), std::string::npos) << run.strOutput;
  std::ifstream trace(strTrace);
  const std::string strData = copy.Data().string() + "/";
  std::string strLine;
  std::set<std::string> outside;
  size_t uDataOpens = 0;
  while (std::getline(trace, strLine)) {
    const size_t uQuote = strLine.find('"');
    if (uQuote == std::string::npos) continue;
    const size_t uEnd = strLine.find('"', uQuote + 1);
    if (uEnd == std::string::npos) continue;
    std::string strPath = strLine.substr(uQuote + 1, uEnd - uQuote - 1);
    // Relative paths are the program's working folder's: none are data.
    if (strPath.rfind(strData, 0) != 0) continue;
    const std::string strFlags = strLine.substr(uEnd + 1);
    // Folders are listed, not read, and writes have a door of their own.
    if (strFlags.find("O_DIRECTORY") != std::string::npos || strFlags.find("O_WRONLY") != std::string::npos ||
        strFlags.find("O_RDWR") != std::string::npos)
      continue;
    ++uDataOpens;
    if (strFlags.find("O_NONBLOCK") == std::string::npos || strFlags.find("O_NOCTTY") == std::string::npos)
      outside.insert(strPath.substr(strData.size()) + strFlags);
  }
  EXPECT_GT(uDataOpens, 100u) << "the trace holds too few opens of data files to tell";
  for (const std::string& strOpen : outside) ADD_FAILURE() << "opened outside the data door: " << strOpen;
}

}  // namespace zarns_damaged_data
