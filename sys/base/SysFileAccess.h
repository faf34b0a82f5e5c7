// Access checks on file-system paths.
#pragma once

#include <string>

namespace sys {

// True when the calling process may write the path (an existing file or
// folder); false for null, "" or a path that does not exist. Does not block.
bool IsPathWritable(const char* pszPath) noexcept;

// The real path of pszPath (every symlink, "." and ".." resolved) when it
// exists and lies inside the real path of the folder pszRoot, or is it;
// false otherwise (strReal untouched). A symlink below the root that points
// out of it is refused. Does not open the file.
bool ResolveInsideRoot(const char* pszRoot, const char* pszPath, std::string& strReal);

}  // namespace sys
