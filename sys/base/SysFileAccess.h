// Access checks on file-system paths.
#pragma once

namespace sys {

// True when the calling process may write the path (an existing file or
// folder); false for null, "" or a path that does not exist. Does not block.
bool IsPathWritable(const char* pszPath) noexcept;

}  // namespace sys
