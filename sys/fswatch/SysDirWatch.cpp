/*
 * Keeps one inotify watch per directory and turns the kernel's events into (action, path) records.
 * m_Watches maps each watch descriptor to its directory, because an event carries just the
 * descriptor and a bare name. Add fills the map through AddTree; Read looks events up in it, adds
 * watches for new sub-directories and removes entries whose watch has ended.
 */
#include "sys/fswatch/SysDirWatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sys {
namespace {

constexpr uint32_t kMask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE;

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& dir, const char* name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

SysDirWatch::SysDirWatch() : m_iFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

SysDirWatch::~SysDirWatch() {
  if (m_iFd >= 0) ::close(m_iFd);
}

void SysDirWatch::AddTree(const std::string& sDirectory, bool bSubTree) {
  // The watch is set before the directory is listed, so a child made in between shows up in the
  // listing or as an event.
  int wd = ::inotify_add_watch(m_iFd, sDirectory.c_str(), kMask | IN_ONLYDIR);
  if (wd < 0) return;
  // A directory that is already watched gets the same descriptor back, so its entry is replaced
  // and not doubled.
  m_Watches[wd] = Watch{sDirectory, bSubTree};
  if (!bSubTree) return;
  DIR* d = ::opendir(sDirectory.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    std::string child = Join(sDirectory, e->d_name);
    struct stat st {};
    if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) AddTree(child, true);  // links are not followed
  }
  ::closedir(d);
}

bool SysDirWatch::Add(const std::string& sDirectory, bool bSubTree) {
  if (m_iFd < 0 || !IsDirectory(sDirectory)) return false;
  size_t before = m_Watches.size();
  AddTree(sDirectory, bSubTree);
  return m_Watches.size() > before;
}

bool SysDirWatch::Read(std::vector<SysDirChange>& rOut, int iTimeoutMs) {
  if (m_iFd < 0) return false;
  pollfd p{};
  p.fd = m_iFd;
  p.events = POLLIN;
  int r = ::poll(&p, 1, iTimeoutMs);
  // A timeout or a signal counts as success with nothing appended.
  if (r <= 0) return r == 0 || errno == EINTR;
  alignas(inotify_event) char buffer[16384];
  bool bOk = true;
  for (;;) {
    ssize_t n = ::read(m_iFd, buffer, sizeof(buffer));
    // The descriptor does not block, so read fails once the queue is empty, and that ends the
    // loop.
    if (n <= 0) break;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
      // Moves on before the checks below, so their "continue" lands on the next event. Records
      // vary in size: a 16-byte header with a 16-byte padded name takes 32 bytes.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {
        // The result turns false, but the events that did arrive are still delivered.
        bOk = false;
        continue;
      }
      if (e->mask & IN_IGNORED) {
        // The kernel sends this when a watch ends, for example because its directory was deleted.
        m_Watches.erase(e->wd);
        continue;
      }
      auto it = m_Watches.find(e->wd);
      // An event without a name concerns the watched directory itself.
      if (it == m_Watches.end() || e->len == 0) continue;
      const std::string path = Join(it->second.sPath, e->name);
      uint32_t action = 0;
      if (e->mask & IN_CREATE) action = kDirAdded;
      else if (e->mask & IN_DELETE) action = kDirRemoved;
      else if (e->mask & (IN_MODIFY | IN_CLOSE_WRITE)) action = kDirModified;
      else if (e->mask & IN_MOVED_FROM) action = kDirRenamedFrom;
      else if (e->mask & IN_MOVED_TO) action = kDirRenamedTo;
      // inotify does not descend by itself, so a directory made or moved in below a watched tree
      // needs watches of its own.
      if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO)) && it->second.bSubTree) AddTree(path, true);
      if (action) rOut.push_back(SysDirChange{action, path});
    }
  }
  return bOk;
}

}  // namespace sys
