// Loads a baked world into the world system in the game's order: chunk 3
// (world information), the baked world's theme is handed on, chunk 1
// (terrain, land state, buildings), chunk 4 (runtime scene graph), 5
// (environment), 6 (event system); then the water and the destruction
// manager's theme textures are refreshed. Chunk 2 (the compiled match
// set-up) belongs to the match set-up. Main thread, while the random
// generator is idle.
#pragma once

#include <string>

class BakedFile;

class BakedWorldLoader {
 public:
  // False with the reason in strWhy when a section is missing or refused.
  // With the file's storage path the world system may read the landscape's
  // cells again from it (after a lost render context); without one it
  // cannot.
  static bool Load(BakedFile& file, std::string& strWhy, const char* pszPath = nullptr);
  // The path of the world last loaded with its path ("" when none).
  static const std::string& GetCellSourcePath();
  // Opens the storage path ("worlds:/x.bkw") and loads it.
  static bool LoadPath(const char* pszPath, std::string& strWhy);
};
