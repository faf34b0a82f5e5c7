// Equipment data for the equipment tests: "scripts:" pointed at a folder
// (the source tree's data folder, or a test's own files).
#pragma once

#include <string>

namespace equiptest {

// The source tree's data folder.
std::string DataFolder();
// Makes "scripts:" name the folder (the data folder when empty).
void MountScripts(const std::string& folder = std::string());
// Writes a text file below the folder, making its folders.
void WriteFile(const std::string& folder, const std::string& rel, const std::string& text);

}  // namespace equiptest
