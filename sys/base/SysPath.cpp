/*
 * Splits a relative path into checked components and walks them down from a root folder, matching
 * each against what is on disk. The three path functions all begin with SplitComponents, so a
 * refused path fails before the disk is touched, and they set out only on success. The lookup of
 * an existing path fails at the first component without a match, while the one for writing stops
 * matching there and keeps the rest as written.
 */
#include "sys/base/SysPath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace sys {

namespace {

char FoldAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Empty input succeeds with no components, which the resolvers then answer with the root itself.
// On failure parts may already hold the components before the refused one.
bool SplitComponents(std::string_view in, std::vector<std::string>& parts) {
  if (in.empty()) return true;
  if (in.front() == '/' || in.front() == '\\') return false;
  std::string cur;
  auto flush = [&]() -> bool {
    if (cur.empty() || cur == ".") {
      cur.clear();
      return true;
    }
    if (cur == "..") return false;
    // A drive letter or an alias-like root ("C:", "data:") can only lead a
    // path, and "./C:..." must not smuggle one in.
    if (parts.empty() && cur.size() >= 2 && cur[1] == ':') return false;
    parts.push_back(cur);
    cur.clear();
    return true;
  };
  for (char c : in) {
    if (c == '\0') return false;
    if (c == '/' || c == '\\') {
      if (!flush()) return false;
    } else {
      cur.push_back(c);
    }
  }
  // The last component has no separator after it and is checked only here: "a/.." is refused at
  // this point.
  return flush();
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Matches one component inside dir. Returns false when nothing matches.
bool MatchComponent(const std::string& dir, const std::string& name, std::string& found) {
  std::string exact = dir + "/" + name;
  // Probing the exact name first lets it win over other spellings and spares the folder scan.
  if (Exists(exact)) {
    found = name;
    return true;
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = ::readdir(d)) {
    std::string_view cand(e->d_name);
    if (cand == "." || cand == "..") continue;
    // readdir promises no order, so the smallest match is kept: with "Data" and "DATA" on disk,
    // "data" finds "DATA".
    if (EqualsNoCase(cand, name) && (!any || cand < std::string_view(found))) {
      found.assign(cand);
      any = true;
    }
  }
  ::closedir(d);
  return any;
}

}  // namespace

// Bytes outside A-Z compare as they are, so accented letters in UTF-8 must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool NormaliseRelativePath(std::string_view in, std::string& out) {
  std::vector<std::string> parts;
  if (!SplitComponents(in, parts)) return false;
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) joined.push_back('/');
    joined += parts[i];
  }
  out = std::move(joined);
  return true;
}

bool ResolveCaseInsensitive(const std::string& root, std::string_view rel, std::string& out) {
  std::vector<std::string> parts;
  if (!SplitComponents(rel, parts)) return false;
  std::string path = root.empty() ? std::string(".") : root;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  for (const std::string& part : parts) {
    std::string found;
    if (!MatchComponent(path, part, found)) return false;
    path += "/" + found;
  }
  // With no components the loop has checked nothing, so the root itself must still be shown to
  // exist.
  if (!Exists(path)) return false;
  out = std::move(path);
  return true;
}

bool ResolveForWrite(const std::string& root, std::string_view rel, std::string& out) {
  std::vector<std::string> parts;
  if (!SplitComponents(rel, parts)) return false;
  std::string path = root.empty() ? std::string(".") : root;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  bool matching = true;
  for (const std::string& part : parts) {
    std::string found;
    if (matching && MatchComponent(path, part, found)) {
      path += "/" + found;
    } else {
      // Nothing can exist below a missing component, so the lookups stop: with only "Data" on
      // disk, "data/New/x" becomes "Data/New/x".
      matching = false;
      path += "/" + part;
    }
  }
  out = std::move(path);
  return true;
}

}  // namespace sys
