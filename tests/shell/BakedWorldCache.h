// The baked worlds a test program has made with the baked-world tool, kept
// by what they were made from: a data folder whose every file (but the
// baked world itself) holds the same bytes as one baked before, with the
// same tool, gets a copy of that bake instead of a second run of the tool
// (about a second of CPU each in the sanitised build; many tests bake the
// same edited first match). The copies live in a folder of the test's
// working folder that is the program's own (its process id), made at its
// first use and removed when the program ends, so a bake of an earlier build
// or of another program is never taken.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace shelltest {

class BakedWorldCache {
 public:
  // What a bake of the folder's world into `out` with the tool would be
  // made from: the tool (path, size, time), then every regular file below
  // the folder but `out`, by its path in the folder and its bytes. Empty
  // when a file cannot be read.
  static std::string KeyOf(const std::filesystem::path& tool, const std::filesystem::path& folder,
                           const std::filesystem::path& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    struct stat toolStat = {};
    if (::stat(tool.c_str(), &toolStat) != 0) return std::string();
    std::vector<fs::path> files;
    const fs::path skipped = out.lexically_normal();
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, ec),
         end;
         !ec && it != end; it.increment(ec)) {
      std::error_code ecFile;
      if (it->is_regular_file(ecFile) && it->path().lexically_normal() != skipped)
        files.push_back(it->path());
    }
    if (ec) return std::string();
    std::sort(files.begin(), files.end());
    std::string strKey = tool.string() + "\n" + std::to_string(toolStat.st_size) + " " +
                         std::to_string(toolStat.st_mtim.tv_sec) + "." +
                         std::to_string(toolStat.st_mtim.tv_nsec) + "\n";
    // Read a block at a time into one buffer: the data folder is tens of
    // megabytes, and a bake is about a second.
    std::vector<char> block(1 << 20);
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      if (!in) return std::string();
      uint64_t uSize = 0;
      std::string strHashes;
      while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const size_t uRead = static_cast<size_t>(in.gcount());
        if (uRead == 0) break;
        uSize += uRead;
        strHashes +=
            std::to_string(std::hash<std::string_view>{}(std::string_view(block.data(), uRead))) + ",";
      }
      if (in.bad()) return std::string();
      strKey +=
          fs::relative(file, folder, ec).string() + " " + std::to_string(uSize) + " " + strHashes + "\n";
    }
    return strKey;
  }

  // The bake made from the same key before: copied to `out` (a new file,
  // never written through a link to another folder's). False when there
  // is none.
  static bool CopyEarlierBake(const std::string& strKey, const std::filesystem::path& out) {
    if (strKey.empty()) return false;
    std::filesystem::path kept;
    {
      const std::lock_guard<std::mutex> lock(Mutex());
      const auto it = Kept().find(strKey);
      if (it == Kept().end()) return false;
      kept = it->second;
    }
    std::error_code ec;
    std::filesystem::remove(out, ec);
    return std::filesystem::copy_file(kept, out, ec) && !ec;
  }

  // Keeps a copy of the bake just made into `out` under its key.
  static void Keep(const std::string& strKey, const std::filesystem::path& out) {
    if (strKey.empty() || ::getpid() != s_ProgramPid) return;
    const std::lock_guard<std::mutex> lock(Mutex());
    if (Kept().count(strKey) != 0) return;
    std::error_code ec;
    const std::filesystem::path kept = Folder().path / (std::to_string(Kept().size()) + ".bkw");
    std::filesystem::remove(kept, ec);
    if (std::filesystem::copy_file(out, kept, ec) && !ec) Kept()[strKey] = kept;
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::map<std::string, std::filesystem::path>& Kept() {
    static std::map<std::string, std::filesystem::path> kept;
    return kept;
  }
  // The program's own process: a child it forks (a death test's) takes
  // the program's bakes but keeps none of its own, since it may end without
  // the teardown that removes them.
  static inline const pid_t s_ProgramPid = ::getpid();
  struct OwnFolder {
    std::filesystem::path path = std::filesystem::absolute("baked_world_cache_" + std::to_string(::getpid()));
    OwnFolder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
      std::filesystem::create_directories(path, ec);
    }
    ~OwnFolder() {
      std::error_code ec;
      if (::getpid() == s_ProgramPid) std::filesystem::remove_all(path, ec);
    }
  };
  // Made at the program's first bake (under the lock).
  static const OwnFolder& Folder() {
    static const OwnFolder folder;
    return folder;
  }
};

}  // namespace shelltest
