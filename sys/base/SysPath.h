// Paths below a data root.
//
// The data names its folders and files in mixed letter case and refers to
// them in any case, as the original's file system allowed. Lookups below a
// root therefore ignore ASCII letter case. Paths that come from data or
// from outside can never leave their root: "..", absolute paths and drive
// letters are refused.
#pragma once

#include <string>
#include <string_view>

namespace sys {

// Turns a relative path from data into the canonical form "a/b/c":
// backslashes become slashes, empty and "." components are dropped.
// Refuses (returns false) absolute paths, drive letters ("C:"), "..",
// and NUL bytes.
bool NormaliseRelativePath(std::string_view in, std::string& out);

// Finds an existing file or folder below root whose relative path matches
// rel ignoring ASCII letter case. An exact component wins; among several
// case-insensitive matches the smallest name in byte order wins, so the
// answer never depends on directory order. Returns false when rel is
// refused or nothing matches.
bool ResolveCaseInsensitive(const std::string& root, std::string_view rel, std::string& out);

// For a file about to be created: leading components that exist are
// matched as above, the rest are kept as written. False when rel is refused.
bool ResolveForWrite(const std::string& root, std::string_view rel, std::string& out);

// ASCII-only case folding, never by locale.
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept;

}  // namespace sys
