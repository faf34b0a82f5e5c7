// The build's content step: every tool that makes a file of the data folder
// (the boot bundles with the content tool's meshes, each file alone, the GUI and language
// files, the painted textures and the first level baked with them, the
// particle sheet, the clips, the UI archive with its legal, loading and
// level pages, weapon icons and UI art) run as the build runs it, with the
// run build's tools (this tree's), cold (into an empty scratch folder) and
// kept to two processors, two tools at a time as a two-job build runs them,
// each tool after the ones whose files it reads.
// BM_ContentStepColdOnTwoCores: "wall_s" from the first tool's start to the
// last one's end, "cpu_s" the CPU time of every tool (user and system, their
// threads included), "<tool>_cpu_s" each tool's share and "made_mb" what
// they wrote (of 2^20 bytes).
//
// BM_ContentStepRemadeByOneSource asks this tree's own build graph (ninja's
// query tool, and the depfiles in which the bundle and icon tools name the
// sources each made file read) which made files of the data folder one
// changed source of data/ makes the build remake, through every step that
// reads another step's file (a painted texture remakes the baked level
// too): "sources"
// (those that feed the content step), "remaking_one" (those that remake one
// made file at most: their bundle or their page), "most_remade" (the most
// one source remakes; the label names it) and "mean_remade"; with
// ZARNS_BENCH_LIST set, each source that remakes more than one is listed.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One tool run: its program and arguments, and the steps it waits for.
struct DataStepJob {
  std::string strName;
  std::vector<std::string> args;
  std::vector<std::string> after;
  pid_t pid = -1;
  bool bDone = false;
  double dCpuSeconds = 0.0;
  int iStatus = -1;
};

// The first two processors this process may use.
cpu_set_t DataStepTwoCores() {
  cpu_set_t allowed, two;
  CPU_ZERO(&allowed);
  CPU_ZERO(&two);
  if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return allowed;
  for (int i = 0, iTaken = 0; i < CPU_SETSIZE && iTaken < 2; ++i)
    if (CPU_ISSET(i, &allowed)) {
      CPU_SET(i, &two);
      ++iTaken;
    }
  return two;
}

pid_t DataStepStart(const DataStepJob& job, const cpu_set_t& cores) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::sched_setaffinity(0, sizeof(cores), &cores);
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  // A tool's progress lines are not the figures.
  std::freopen("/dev/null", "w", stdout);
  std::vector<char*> argv;
  for (const std::string& strArg : job.args) argv.push_back(const_cast<char*>(strArg.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Runs the jobs, at most two at a time, each once the ones it waits for
// have ended; false (with the failed tool) when one fails.
bool DataStepRun(std::vector<DataStepJob>& jobs, std::string& strFailed) {
  const cpu_set_t cores = DataStepTwoCores();
  size_t uRunning = 0, uDone = 0;
  auto Ready = [&](const DataStepJob& job) {
    if (job.pid > 0 || job.bDone) return false;
    for (const std::string& strAfter : job.after)
      for (const DataStepJob& other : jobs)
        if (other.strName == strAfter && !other.bDone) return false;
    return true;
  };
  while (uDone < jobs.size()) {
    for (DataStepJob& job : jobs)
      if (uRunning < 2 && Ready(job)) {
        job.pid = DataStepStart(job, cores);
        if (job.pid < 0) {
          strFailed = job.strName + " could not be started";
          return false;
        }
        ++uRunning;
      }
    int iStatus = 0;
    rusage usage{};
    const pid_t pid = ::wait4(-1, &iStatus, 0, &usage);
    if (pid < 0) {
      strFailed = "a tool was lost";
      return false;
    }
    for (DataStepJob& job : jobs) {
      if (job.pid != pid) continue;
      job.pid = -1;
      job.bDone = true;
      job.iStatus = iStatus;
      job.dCpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
      --uRunning;
      ++uDone;
      if (!WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0) strFailed = job.strName;
    }
  }
  return strFailed.empty();
}

uint64_t DataStepBytes(const fs::path& folder) {
  uint64_t uBytes = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error) && !it->is_symlink(error)) uBytes += it->file_size(error);
  return uBytes;
}

// The build's content step into the output folder (the UI archive's pages
// gathered in the stage folder), as tools/CMakeLists.txt runs it.
std::vector<DataStepJob> DataStepJobs(const fs::path& out, const fs::path& stage) {
  const std::string strSource = test_support::SourceDataFolder();
  const std::string strOut = out.string();
  std::vector<DataStepJob> jobs = {
      {"guidata", {ZARNS_GUIDATA_PROGRAM, strSource + "/Gui/GuiSource.txt", strOut + "/DataPC"}, {}},
      {"textures", {ZARNS_TEXTURES_PROGRAM, strSource, strOut}, {}},
      {"bakedworld",
       {ZARNS_BAKEDWORLD_PROGRAM, strSource + "/Missions/FirstWorld.txt",
        strSource + "/Scripts/MatchSpecs/FirstMatch.txt", strOut + "/Missions/FirstWorld.bkw",
        strOut + "/Worlds/Textures"},
       {"textures"}},
      {"particlesheet",
       {ZARNS_PARTICLESHEET_PROGRAM, strSource + "/Particles/ParticleSheet.txt",
        strOut + "/Particles/ParticleSheet.png"},
       {}},
      {"legal_page",
       {ZARNS_LEGAL_PAGE_PROGRAM, (stage / "uidata/textures/legal_page.png").string(),
        (stage / "uidata/textures/loading_page.png").string(),
        (stage / "uidata/textures/ailevels_page.png").string()},
       {}},
      {"icons", {ZARNS_ICONS_PROGRAM, strSource, stage.string()}, {"legal_page"}},
      {"wad", {ZARNS_WAD_PROGRAM, stage.string(), strOut + "/wads/uidata_0.wad"}, {"icons"}},
  };
  std::error_code error;
  // A boot file each, as the build makes them (with its depfile).
  for (fs::directory_iterator it(fs::path(strSource) / "Bundles", error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() != ".txt") continue;
    const std::string strFile = it->path().stem().string();
    jobs.push_back(
        {"bundle_" + strFile,
         {ZARNS_BUNDLES_PROGRAM, "--one", strFile, (stage.parent_path() / "deps" / (strFile + ".d")).string(),
          strSource, strOut + "/DataPC/Bundles"},
         {}});
  }
  for (fs::directory_iterator it(fs::path(strSource) / "Movies", error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() != ".txt") continue;
    const std::string strClip = it->path().stem().string();
    jobs.push_back({"movie_" + strClip,
                    {ZARNS_MOVIE_PROGRAM, it->path().string(), strOut + "/DataPC/Movies/" + strClip + ".wmv",
                     ZARNS_MOVIE_FACE},
                    {}});
  }
  return jobs;
}

// The output folder as the build's is before its tools run: the baked level
// reads the world's source pictures beside the painted ones, the UI
// archive's sources stand in its stage folder.
bool DataStepPrepare(const fs::path& out, const fs::path& stage) {
  const fs::path source = test_support::SourceDataFolder();
  std::error_code error;
  for (const char* pszFolder :
       {"DataPC/Bundles", "DataPC/Movies", "Missions", "Worlds/Textures", "Particles", "wads"})
    fs::create_directories(out / pszFolder, error);
  for (fs::directory_iterator it(source / "Worlds/Textures", error), end; !error && it != end;
       it.increment(error))
    fs::create_symlink(it->path(), out / "Worlds/Textures" / it->path().filename(), error);
  fs::copy(source / "UIArchives/uidata_0", stage, fs::copy_options::recursive, error);
  fs::create_directories(stage / "uidata/textures", error);
  return !error;
}

void BM_ContentStepColdOnTwoCores(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / ("zarns_bench_datastep_" + std::to_string(::getpid()));
  std::map<std::string, double> toolCpu;
  double dWall = 0.0, dCpu = 0.0, dMade = 0.0;
  for (auto _ : state) {
    std::error_code error;
    fs::remove_all(root, error);
    const fs::path out = root / "data", stage = root / "wadsource";
    if (!DataStepPrepare(out, stage)) {
      state.SkipWithError("the scratch folder could not be made");
      return;
    }
    std::vector<DataStepJob> jobs = DataStepJobs(out, stage);
    std::string strFailed;
    const Clock::time_point start = Clock::now();
    const bool bRan = DataStepRun(jobs, strFailed);
    dWall = std::chrono::duration<double>(Clock::now() - start).count();
    if (!bRan) {
      fs::remove_all(root, error);
      state.SkipWithError(("the content step failed: " + strFailed).c_str());
      return;
    }
    state.SetIterationTime(dWall);
    dCpu = 0.0;
    toolCpu.clear();
    for (const DataStepJob& job : jobs) {
      dCpu += job.dCpuSeconds;
      toolCpu[job.strName.rfind("movie_", 0) == 0    ? "movies"
              : job.strName.rfind("bundle_", 0) == 0 ? "bundles"
                                                     : job.strName] += job.dCpuSeconds;
    }
    dMade = static_cast<double>(DataStepBytes(out)) / (1024.0 * 1024.0);
    fs::remove_all(root, error);
  }
  state.counters["wall_s"] = dWall;
  state.counters["cpu_s"] = dCpu;
  state.counters["made_mb"] = dMade;
  for (const auto& [strTool, dSeconds] : toolCpu) state.counters[strTool + "_cpu_s"] = dSeconds;
}
BENCHMARK(BM_ContentStepColdOnTwoCores)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Runs one of ninja's tools on this build tree with the arguments (each
// quoted for the shell); the lines it wrote, none when it failed.
std::vector<std::string> DataStepNinja(const std::string& strTool, const std::vector<std::string>& args) {
  const fs::path list = fs::temp_directory_path() / ("zarns_bench_ninja_" + std::to_string(::getpid()));
  std::string strCommand = std::string("'") + ZARNS_NINJA + "' -C '" + ZARNS_BUILD_TREE + "' -t " + strTool;
  for (const std::string& strArg : args) strCommand += " '" + strArg + "'";
  strCommand += " > '" + list.string() + "' 2>/dev/null";
  std::vector<std::string> lines;
  if (std::system(strCommand.c_str()) == 0) {
    std::ifstream in(list);
    for (std::string strLine; std::getline(in, strLine);) lines.push_back(strLine);
  }
  std::error_code error;
  fs::remove(list, error);
  return lines;
}

// Ninja's query of the nodes given: for each, the nodes built from it
// (its "outputs:" lines). Empty when ninja cannot be run.
std::map<std::string, std::vector<std::string>> DataStepQuery(const std::vector<std::string>& nodes) {
  std::map<std::string, std::vector<std::string>> outputs;
  std::istringstream in([&] {
    std::string strText;
    for (const std::string& strLine : DataStepNinja("query", nodes)) strText += strLine + "\n";
    return strText;
  }());
  std::string strLine, strNode;
  bool bOutputs = false;
  while (std::getline(in, strLine)) {
    if (!strLine.empty() && strLine[0] != ' ') {
      strNode = strLine.substr(0, strLine.size() - (strLine.back() == ':' ? 1 : 0));
      outputs[strNode];
      bOutputs = false;
    } else if (strLine == "  outputs:") {
      bOutputs = true;
    } else if (strLine.rfind("  ", 0) == 0 && strLine.rfind("    ", 0) != 0) {
      bOutputs = false;
    } else if (bOutputs) {
      outputs[strNode].push_back(strLine.substr(strLine.find_first_not_of(' ')));
    }
  }
  return outputs;
}

// The sources the build read from the steps' depfiles (this tree's own
// copies, CMakeFiles/d/*.d: "<made>: <source> ..."), made file by made
// file.
std::map<std::string, std::vector<std::string>> DataStepDepfiles(const fs::path& tree) {
  std::map<std::string, std::vector<std::string>> sources;
  std::error_code error;
  for (fs::directory_iterator it(tree / "CMakeFiles" / "d", error), end; !error && it != end;
       it.increment(error)) {
    std::ifstream in(it->path());
    std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Words split at blanks that no backslash escapes; a line's closing
    // backslash goes on.
    std::vector<std::string> words(1);
    for (size_t i = 0; i < strText.size(); ++i) {
      const char c = strText[i];
      if (c == '\\' && i + 1 < strText.size() && strText[i + 1] != '\n') {
        words.back() += strText[++i];
      } else if (c == ' ' || c == '\n' || c == '\\' || c == '\t') {
        if (!words.back().empty()) words.emplace_back();
      } else {
        words.back() += c;
      }
    }
    if (words.back().empty()) words.pop_back();
    if (words.empty() || words.front().back() != ':') continue;
    const std::string strMade = words.front().substr(0, words.front().size() - 1);
    sources[strMade].insert(sources[strMade].end(), words.begin() + 1, words.end());
  }
  return sources;
}

void BM_ContentStepRemadeByOneSource(benchmark::State& state) {
  const fs::path tree = ZARNS_BUILD_TREE;
  const fs::path data = tree / "data";
  const fs::path source = test_support::SourceDataFolder();
  // A node of the build's data folder, as an absolute path.
  auto Absolute = [&](const std::string& strNode) {
    return fs::path(strNode).is_absolute() ? fs::path(strNode).lexically_normal()
                                           : (tree / strNode).lexically_normal();
  };
  // A made file: below the data folder and no link to a source.
  auto IsMade = [&](const fs::path& path) {
    const std::string strRelative = path.lexically_relative(data).generic_string();
    std::error_code error;
    return !strRelative.empty() && strRelative.rfind("..", 0) != 0 && !fs::is_symlink(path, error);
  };
  std::map<std::string, std::set<std::string>> remade;
  for (auto _ : state) {
    // The sources of data/ the data folder's target is made from (as ninja
    // names them: quoted when they hold a space).
    std::vector<std::string> sources;
    for (std::string strInput : DataStepNinja("inputs", {"zarns_data"})) {
      if (strInput.size() > 1 && strInput.front() == '\'' && strInput.back() == '\'')
        strInput = strInput.substr(1, strInput.size() - 2);
      const std::string strRelative = Absolute(strInput).lexically_relative(source).generic_string();
      if (!strRelative.empty() && strRelative.rfind("..", 0) != 0) sources.push_back(strInput);
    }
    auto direct = sources.empty() ? decltype(DataStepQuery(sources))() : DataStepQuery(sources);
    if (direct.empty()) {
      state.SkipWithError("ninja's query of this build tree could not be run");
      return;
    }
    // The sources each step named in its depfile, beside the build's own.
    for (const auto& [strMade, read] : DataStepDepfiles(tree))
      for (const std::string& strRead : read) {
        const std::string strRelative = Absolute(strRead).lexically_relative(source).generic_string();
        if (strRelative.empty() || strRelative.rfind("..", 0) == 0) continue;
        std::vector<std::string>& outputs = direct[Absolute(strRead).string()];
        if (std::find(outputs.begin(), outputs.end(), strMade) == outputs.end()) outputs.push_back(strMade);
      }
    // The made files each made file is read by, asked as often as new ones
    // come up.
    std::map<std::string, std::set<std::string>> madeFrom;
    std::set<std::string> asked;
    std::vector<std::string> next;
    auto MadeOf = [&](const std::vector<std::string>& outputs) {
      std::set<std::string> made;
      for (const std::string& strOutput : outputs)
        if (const fs::path path = Absolute(strOutput); IsMade(path)) made.insert(path.string());
      return made;
    };
    for (const auto& [strSource, outputs] : direct)
      for (const std::string& strMade : MadeOf(outputs))
        if (asked.insert(strMade).second) next.push_back(strMade);
    while (!next.empty()) {
      const auto round = DataStepQuery(next);
      next.clear();
      for (const auto& [strNode, outputs] : round) {
        const std::set<std::string> made = MadeOf(outputs);
        madeFrom[Absolute(strNode).string()] = made;
        for (const std::string& strMade : made)
          if (asked.insert(strMade).second) next.push_back(strMade);
      }
    }
    remade.clear();
    for (const auto& [strSource, outputs] : direct) {
      std::set<std::string> all;
      const std::set<std::string> first = MadeOf(outputs);
      std::vector<std::string> walk(first.begin(), first.end());
      while (!walk.empty()) {
        const std::string strMade = walk.back();
        walk.pop_back();
        if (!all.insert(strMade).second) continue;
        for (const std::string& strFurther : madeFrom[strMade]) walk.push_back(strFurther);
      }
      if (!all.empty())
        remade[Absolute(strSource).lexically_relative(source).generic_string()].insert(all.begin(),
                                                                                       all.end());
    }
  }
  double dOne = 0.0, dTotal = 0.0, dMost = 0.0;
  std::string strMost;
  // ZARNS_BENCH_LIST set: each source that remakes more than one made file,
  // with how many, on the error stream.
  const bool bList = std::getenv("ZARNS_BENCH_LIST") != nullptr;
  for (const auto& [strSource, made] : remade) {
    if (bList && made.size() > 1) std::fprintf(stderr, "%zu  data/%s\n", made.size(), strSource.c_str());
    dTotal += static_cast<double>(made.size());
    if (made.size() <= 1) dOne += 1.0;
    if (static_cast<double>(made.size()) > dMost) {
      dMost = static_cast<double>(made.size());
      strMost = strSource;
    }
  }
  state.counters["sources"] = static_cast<double>(remade.size());
  state.counters["remaking_one"] = dOne;
  state.counters["most_remade"] = dMost;
  state.counters["mean_remade"] = remade.empty() ? 0.0 : dTotal / static_cast<double>(remade.size());
  state.SetLabel("most: data/" + strMost);
}
BENCHMARK(BM_ContentStepRemadeByOneSource)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
