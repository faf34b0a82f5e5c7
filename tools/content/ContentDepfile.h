// A make-style depfile for a build step of our tools: the file it made and
// every source it read, so that the build remakes the file only when one of
// those sources changes (ninja reads it through the step's DEPFILE).
#pragma once

#include <string>
#include <vector>

namespace Content {

// The depfile's text: "<made>:" and each source, absolute, one a line; a
// space, '#' or backslash in a path escaped with a backslash.
std::string DepfileText(const std::string& strMade, const std::vector<std::string>& sources);
// Writes that text to the depfile unless it holds it already (its folder
// made); false when it cannot be written.
bool WriteDepfile(const std::string& strDepfile, const std::string& strMade,
                  const std::vector<std::string>& sources);

}  // namespace Content
