// The program's replays as files on disk, run as the program itself: a
// replay that cannot be read stops the run before any match, one that cannot
// be written says where and why and keeps the previous one, a killed save
// leaves nothing behind at the next start, and a run cut short by a signal
// ends with 128 + the signal and its recording whole.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/netplay/ReplayFile.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace ZarnsReplayFileTestDetail {

namespace fs = std::filesystem;
using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr const char* kMatchStarts = "BaseMatchLogic: match starts";
constexpr const char* kNoMatchOptions = "GameOptions = { AutoExec = false; }\n";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& strBytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << strBytes;
}

// A small replay as the program writes one: for a previous file that must
// survive byte for byte.
std::string SmallReplay(const char* pszText) {
  ReplayFile file;
  file.AddString(pszText);
  const std::vector<uint8_t> bytes = file.ToBytes();
  return std::string(bytes.begin(), bytes.end());
}

// A tmpfs mounted over a folder of the scratch copy for one test, detached
// at its end. Mounting needs root: without it the test says so and skips.
class TmpfsMount {
 public:
  TmpfsMount(const fs::path& folder, const char* pszOptions, unsigned long uFlags) : m_Folder(folder) {
    fs::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", uFlags, pszOptions) == 0)
      m_bMounted = true;
    else
      m_strWhy = std::strerror(errno);
  }
  ~TmpfsMount() {
    if (m_bMounted) ::umount2(m_Folder.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  bool IsMounted() const { return m_bMounted; }
  const std::string& Why() const { return m_strWhy; }

 private:
  fs::path m_Folder;
  bool m_bMounted = false;
  std::string m_strWhy;
};

// Fills the file system that holds the folder: a write there fails at once.
void FillUp(const fs::path& folder) {
  std::ofstream filler(folder / "filler", std::ios::binary);
  const std::string block(4096, 'f');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
  }
}

TEST(ZarnsReplayFileTest, AReplayThatCannotBeReadStopsTheRunBeforeAnyMatch) {
  // A header that claims far more chunks than the file holds.
  std::string strBadTable = SmallReplay("x");
  strBadTable[16] = '\xe8';
  strBadTable[17] = '\x03';
  const struct Row {
    const char* pszCase;
    enum Kind { kBytes, kFolder, kFifo, kHuge, kMissing } eKind;
    std::string strBytes;
    const char* pszSays;
  } rows[] = {
      {"empty", Row::kBytes, "", "it is empty"},
      {"truncated", Row::kBytes, SmallReplay("x").substr(0, 10), "it is truncated: 10 bytes"},
      {"corrupted", Row::kBytes, std::string(64, '\x5a'), "it is not a replay file"},
      {"bad table", Row::kBytes, strBadTable, "it is truncated or damaged: its table names 1000 chunks"},
      {"2 GiB", Row::kHuge, "", "it is too large"},
      {"a folder", Row::kFolder, "", "it is not a regular file"},
      {"a FIFO", Row::kFifo, "", "it is not a regular file"},
      {"missing", Row::kMissing, "", "it is not found"},
  };
  std::vector<std::unique_ptr<ScratchData>> copies;
  std::vector<ScratchData::Started> runs;
  for (const Row& row : rows) {
    copies.push_back(
        std::make_unique<ScratchData>(std::string("replayread") + std::to_string(copies.size())));
    const fs::path folder = copies.back()->Root() / "replays";
    fs::create_directories(folder);
    const fs::path file = folder / "bad.pqxr";
    switch (row.eKind) {
      case Row::kBytes:
        WriteBytes(file, row.strBytes);
        break;
      case Row::kFolder:
        fs::create_directory(file);
        break;
      case Row::kFifo:
        ::mkfifo(file.c_str(), 0600);
        break;
      case Row::kHuge:
        WriteBytes(file, SmallReplay("x"));
        fs::resize_file(file, 2ull * 1024ull * 1024ull * 1024ull);  // sparse
        break;
      case Row::kMissing:
        break;
    }
    runs.push_back(copies.back()->Start({"/REPLAYFOLDER:" + folder.string(), "/REPLAYPLAYBACK:bad"}));
  }
  for (size_t i = 0; i < copies.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.pszCase);
    bool bStarted = false;
    const RunResult run = copies[i]->Wait(runs[i], 120.0, [&](pid_t pid, const std::string& str) {
      if (!bStarted && str.find(kMatchStarts) != std::string::npos) {
        ::kill(pid, SIGTERM);
        bStarted = true;
      }
    });
    const std::string strFile = (copies[i]->Root() / "replays" / "bad.pqxr").string();
    EXPECT_FALSE(run.bHung) << run.strOutput;
    EXPECT_FALSE(bStarted) << "a match was played in place of the replay\n" << run.strOutput;
    EXPECT_EQ(run.iExitCode, 2) << run.strOutput;
    const std::string strSays = "the replay '" + strFile + "' cannot be read: " + row.pszSays;
    EXPECT_NE(run.strOutput.find(strSays), std::string::npos) << strSays << "\n" << run.strOutput;
    EXPECT_NE(run.strOutput.find("The match cannot be played"), std::string::npos) << run.strOutput;
  }
}

// SIGTERM and SIGINT during a recorded match: one line names the signal,
// the game shuts down as it does at its end, the exit code is 128 + the
// signal, and the replay on disk is whole. The replay of the first then
// plays, saying so at its start and what it compared at its end.
TEST(ZarnsReplayFileTest, ASignalEndsTheRunWithItsNumberAndTheRecordingWhole) {
  const struct {
    int iSignal;
    const char* pszName;
  } kStops[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
  std::vector<std::unique_ptr<ScratchData>> copies;
  std::vector<ScratchData::Started> runs;
  for (const auto& row : kStops) {
    copies.push_back(std::make_unique<ScratchData>(std::string("replaysignal") + row.pszName));
    const fs::path folder = copies.back()->Root() / "replays";
    runs.push_back(copies.back()->Start({"/REPLAYFOLDER:" + folder.string(), "/REPLAYRECORD:cut"}));
  }
  for (size_t i = 0; i < copies.size(); ++i) {
    SCOPED_TRACE(kStops[i].pszName);
    const fs::path file = copies[i]->Root() / "replays" / "cut.pqxr";
    bool bSent = false;
    const RunResult run = copies[i]->Wait(runs[i], 120.0, [&](pid_t pid, const std::string& str) {
      // Once the recording is on disk.
      if (!bSent && str.find(kMatchStarts) != std::string::npos && fs::exists(file)) {
        ::kill(pid, kStops[i].iSignal);
        bSent = true;
      }
    });
    ASSERT_TRUE(bSent) << run.strOutput;
    EXPECT_FALSE(run.bHung) << run.strOutput;
    EXPECT_EQ(run.iExitCode, 128 + kStops[i].iSignal) << run.strOutput;
    const std::string strLine = std::string(kStops[i].pszName) + " received: asking the game to exit";
    EXPECT_NE(run.strOutput.find(strLine), std::string::npos) << run.strOutput;
    EXPECT_NE(run.strOutput.find("Clean shutdown"), std::string::npos) << run.strOutput;
    const std::string strBytes = ReadBytes(file);
    ReplayFile replay;
    std::string strWhy;
    EXPECT_EQ(replay.ParseBytes(reinterpret_cast<const uint8_t*>(strBytes.data()), strBytes.size(), &strWhy),
              S_OK)
        << strWhy;
    EXPECT_EQ(replay.CountChunks(ReplayFile::kChunk_MatchSpec), 1u);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  }

  const ScratchData& recorded = *copies[0];
  const fs::path folder = recorded.Root() / "replays";
  bool bSent = false;
  const RunResult play = recorded.Run({"/REPLAYFOLDER:" + folder.string(), "/REPLAYPLAYBACK:cut"}, {}, 120.0,
                                      [&](pid_t pid, const std::string& str) {
                                        if (!bSent && str.find(kMatchStarts) != std::string::npos) {
                                          ::kill(pid, SIGTERM);
                                          bSent = true;
                                        }
                                      });
  EXPECT_TRUE(bSent) << play.strOutput;
  const size_t uStart = play.strOutput.find("playing the recording '" + (folder / "cut.pqxr").string() + "'");
  EXPECT_NE(uStart, std::string::npos) << play.strOutput;
  const size_t uEnd = play.strOutput.find("the playback compared ");
  EXPECT_NE(uEnd, std::string::npos) << play.strOutput;
  EXPECT_LT(uStart, uEnd);
}

// A replay folder on a full disk: the save says which file and why, leaves
// no temporary, the previous replay stays byte for byte, and the run that
// asked for the recording ends non-zero.
TEST(ZarnsReplayFileTest, AReplayThatCannotBeWrittenKeepsThePreviousOneAndFailsTheRun) {
  ScratchData data("replayfull");
  const fs::path folder = data.Root() / "replays";
  TmpfsMount disk(folder, "size=64k", 0);
  if (!disk.IsMounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << disk.Why();
  const std::string strPrevious = SmallReplay("the previous recording");
  WriteBytes(folder / "rec.pqxr", strPrevious);
  FillUp(folder);
  // The run ends by itself, not by a signal: its exit code is the failed
  // recording's own. It asks to exit in the match's first turn, once the
  // picture of tick 1800 is written ("/QUITAFTERSHOTS", only the two frames
  // before it drawn): the recording has begun, and the rest of the match
  // would only make it longer.
  const RunResult run = data.Run({"/REPLAYFOLDER:" + folder.string(), "/REPLAYRECORD:rec", "/SCREENSHOTTICKS:1800",
                                  "/DRAWNBEFORESHOTS:2", "/QUITAFTERSHOTS"},
                                 {}, 120.0);
  ASSERT_NE(run.strOutput.find("could not be saved"), std::string::npos)
      << "the recording did not start before the run's end\n"
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("asking the game to exit (/QUITAFTERSHOTS)"), std::string::npos) << run.strOutput;
  EXPECT_FALSE(run.bHung) << run.strOutput;
  const std::string strFile = (folder / "rec.pqxr").string();
  const std::string strSays = "the replay '" + strFile + "' could not be saved: cannot write '" + strFile +
                              ".tmp': No space left on device";
  EXPECT_NE(run.strOutput.find(strSays), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("Not done as asked: the replay '" + strFile + "'"), std::string::npos)
      << run.strOutput;
  EXPECT_EQ(run.iExitCode, 3) << run.strOutput;
  EXPECT_FALSE(fs::exists(strFile + ".tmp"));
  EXPECT_EQ(ReadBytes(strFile), strPrevious);
  EXPECT_EQ(run.strOutput.find("Missing or Corrupt file"), std::string::npos) << run.strOutput;
}

// A read-only home: the replay folder cannot be made, and the match's start
// says so with the path and the reason, never "Missing or Corrupt file".
TEST(ZarnsReplayFileTest, AReadOnlyHomeIsNamedAtTheStartOfTheRecording) {
  ScratchData data("replayrohome");
  const fs::path home = data.Root() / "home";
  TmpfsMount disk(home, "size=64k", MS_RDONLY);
  if (!disk.IsMounted()) GTEST_SKIP() << "a read-only tmpfs cannot be mounted here: " << disk.Why();
  bool bSent = false;
  const RunResult run = data.Run({"/REPLAYRECORD:rec"}, {"HOME=" + home.string(), "XDG_DATA_HOME"}, 120.0,
                                 [&](pid_t pid, const std::string& str) {
                                   if (!bSent && str.find("could not be saved") != std::string::npos) {
                                     ::kill(pid, SIGTERM);
                                     bSent = true;
                                   }
                                 });
  ASSERT_TRUE(bSent) << run.strOutput;
  const std::string strFolder = (home / ".local" / "share" / "zarns" / "Replays").string();
  EXPECT_NE(run.strOutput.find("the replay folder '" + strFolder + "' cannot be made"), std::string::npos)
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("Read-only file system"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Missing or Corrupt file"), std::string::npos) << run.strOutput;
  EXPECT_NE(run.iExitCode, 0) << run.strOutput;
}

// A save killed mid-write leaves its temporary beside the replay; the next
// start removes it (and only temporaries of replays, never through a link).
TEST(ZarnsReplayFileTest, TheNextStartRemovesTheTemporaryOfAKilledSave) {
  ScratchData data("replaystale");
  data.Write("Scripts/GameOptions.txt", kNoMatchOptions);
  const fs::path folder = data.Root() / "replays";
  fs::create_directories(folder);
  const std::string strPrevious = SmallReplay("the previous recording");
  WriteBytes(folder / "rec.pqxr", strPrevious);
  WriteBytes(folder / "rec.pqxr.tmp", SmallReplay("half of the next").substr(0, 20));
  WriteBytes(folder / "notes.txt.tmp", "someone else's");
  WriteBytes(data.Root() / "elsewhere.pqxr", "not ours");
  fs::create_symlink(data.Root() / "elsewhere.pqxr", folder / "link.pqxr.tmp");
  const RunResult run =
      data.Run({"/RUNMODE:GAME_ONLY", "/QUITAFTER:0.5", "/REPLAYFOLDER:" + folder.string()}, {}, 120.0);
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  EXPECT_FALSE(fs::exists(folder / "rec.pqxr.tmp"));
  EXPECT_NE(run.strOutput.find("removed '" + (folder / "rec.pqxr.tmp").string() + "'"), std::string::npos)
      << run.strOutput;
  EXPECT_EQ(ReadBytes(folder / "rec.pqxr"), strPrevious);
  EXPECT_EQ(ReadBytes(folder / "notes.txt.tmp"), "someone else's");
  EXPECT_TRUE(fs::is_symlink(folder / "link.pqxr.tmp"));
  EXPECT_EQ(ReadBytes(data.Root() / "elsewhere.pqxr"), "not ours");
}

// The folder the program is started from is not its own: the info log goes
// to the user's data folder, and a symlink planted in the start folder is
// neither followed nor emptied.
TEST(ZarnsReplayFileTest, TheStartFolderIsLeftAsItWas) {
  ScratchData data("startfolder");
  const fs::path start = data.Root() / "start";
  fs::create_directories(start);
  WriteBytes(data.Root() / "victim.txt", "precious");
  fs::create_symlink(data.Root() / "victim.txt", start / "VUZ_Info.txt");
  const auto before = zarnstest::SnapshotFolder(start);
  const fs::path previous = fs::current_path();
  fs::current_path(start);  // the child starts here
  // The front end's boot opens the UI's info log; the match after it is
  // not needed.
  const ScratchData::Started started = data.Start({}, {"XDG_DATA_HOME=" + (data.Root() / "user").string()});
  fs::current_path(previous);
  bool bSent = false;
  const RunResult run = data.Wait(started, 120.0, [&](pid_t pid, const std::string& str) {
    if (!bSent && str.find(kMatchStarts) != std::string::npos) {
      ::kill(pid, SIGTERM);
      bSent = true;
    }
  });
  EXPECT_TRUE(bSent) << run.strOutput;
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  EXPECT_EQ(ReadBytes(data.Root() / "victim.txt"), "precious");
  EXPECT_TRUE(zarnstest::SnapshotFolder(start) == before) << "the start folder changed";
  // The log is the user's: opened (emptied) in their folder at the UI's start.
  EXPECT_TRUE(fs::is_regular_file(data.Root() / "user" / "zarns" / "VUZ_Info.txt")) << run.strOutput;
}

}  // namespace ZarnsReplayFileTestDetail
