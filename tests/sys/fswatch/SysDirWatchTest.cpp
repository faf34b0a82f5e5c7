/*
 * Drives a recursive directory watch with real file operations and waits for the matching report
 * after each one. The steps build on one another: the file written first is later renamed and then
 * removed, and a folder made on the way gets a file of its own.
 */
#include "sys/fswatch/SysDirWatch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Reads until a change of the path with the action arrives (bounded).
bool WaitFor(sys::SysDirWatch& w, const std::string& path, uint32_t action) {
  // Changes that do not match are skipped, and those behind a match are dropped with this local
  // list. A test therefore has to wait for one step before it starts the next.
  std::vector<sys::SysDirChange> changes;
  for (int i = 0; i < 50; ++i) {
    w.Read(changes, 100);
    for (const sys::SysDirChange& c : changes)
      if (c.sPath == path && c.uAction == action) return true;
  }
  return false;
}

TEST(SysDirWatchTest, ReportsWritesRenamesAndNewSubDirectories) {
  // The process id keeps test runs at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("qeb_watch_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "old");
  sys::SysDirWatch w;
  ASSERT_TRUE(w.IsOpen());
  EXPECT_FALSE(w.Add((root / "missing").string(), true));
  ASSERT_TRUE(w.Add(root.string(), true));
  std::ofstream(root / "a.txt") << "x";
  EXPECT_TRUE(WaitFor(w, (root / "a.txt").string(), sys::kDirAdded));
  // "old" existed before Add, so this report shows that the watch covers sub-directories already
  // present.
  std::ofstream(root / "old" / "b.txt") << "y";
  EXPECT_TRUE(WaitFor(w, (root / "old" / "b.txt").string(), sys::kDirModified));
  fs::create_directories(root / "new");
  EXPECT_TRUE(WaitFor(w, (root / "new").string(), sys::kDirAdded));
  // Nobody calls Add for "new"; the watch has to take it in by itself once it appears.
  std::ofstream(root / "new" / "c.txt") << "z";
  EXPECT_TRUE(WaitFor(w, (root / "new" / "c.txt").string(), sys::kDirModified));
  fs::rename(root / "a.txt", root / "d.txt");
  EXPECT_TRUE(WaitFor(w, (root / "d.txt").string(), sys::kDirRenamedTo));
  fs::remove(root / "d.txt");
  EXPECT_TRUE(WaitFor(w, (root / "d.txt").string(), sys::kDirRemoved));
  fs::remove_all(root);
}

}  // namespace
