// Loading the authored scheme data for the scheme tests.
#pragma once

#include <string>

namespace matchspec_test {

// Makes "scripts:" name the source tree's data folder (once per process).
void MountDataFolder();

// Points "scripts:" at another folder (the data folder when empty).
void MountScriptsAt(const std::string& folder);

// A fresh temporary folder for one test's files.
std::string MakeTempFolder(const char* pszName);
void WriteTextFile(const std::string& path, const std::string& text);

// Loads the value maps from data/Scripts/SchemeOptions.txt (unloading any
// loaded before).
void LoadValueMaps();

}  // namespace matchspec_test
