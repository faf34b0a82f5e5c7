// Where each file of the build's data folder goes in the final build: into
// the data archive (DataPC/data.zip) under the name the game's data aliases
// look for it, or beside the archive as a loose file when the game reads it
// through an alias no archive serves or by its host path.
//
// The archive's names follow the aliases the game binds to it: the
// platform folder keeps its name ("DataPC/Bundles/..." for "bundles:/"),
// and everything else of the data folder is the common folder
// ("commondata/Missions/..." for "common:/Missions/", where the loading
// screen's "level:/" points). Loose stay the audio ("audio:/"), the UI's
// folder and its archives ("uidata:/", "wadsystem:/", the fonts the UI reads
// by path), the scripts ("bootScripts:/", served by the script archive when
// there is one) and the files at the folder's top (configuration the program
// reads through "root:/" or by path). The shell's start-up files
// ("WSBundles:/", the match bundle among them) are packed: the shell serves
// that alias from the archive before the game mounts its own aliases.
#pragma once

#include <string>

class DataZipLayout {
 public:
  enum class Place { kArchive, kLoose, kLeftOut };

  // The place of a file given by its path relative to the data folder
  // ('/'-separated); for kArchive, strEntry receives its archive name.
  // kLeftOut: the archive itself, and names no archive may hold (empty,
  // absolute, with a ".." part).
  static Place PlaceOf(const std::string& strRelative, std::string& strEntry);

  // The archive's place below the final folder, as the game opens it
  // ("zips:/data.zip", "zips" being "DataPC/").
  static constexpr const char* kArchivePath = "DataPC/data.zip";
};
