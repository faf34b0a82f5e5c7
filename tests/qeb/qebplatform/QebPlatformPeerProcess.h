// The second process of the two-process tests: a peer program started with
// its arguments, no input, and its standard output and errors appended to a
// log file.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>

extern char** environ;

namespace peerprocess {

// argv ends with nullptr; 0 when the program could not be started.
inline pid_t SpawnLogged(const char* pszProgram, const char* const* argv, const std::string& strLog) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, strLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, strLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t process = 0;
  if (posix_spawn(&process, pszProgram, &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) process = 0;
  posix_spawn_file_actions_destroy(&actions);
  return process;
}

}  // namespace peerprocess
