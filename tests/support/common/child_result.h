// A run in a child process that hands one plain record back to the parent
// through a pipe: for benchmarks and tests whose run ends the process (a
// handset that exits, a hook that stops it) or must not leave its state behind.
#pragma once

#include <functional>
#include <type_traits>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace child_result {

// Forks; the child runs `child` with the pipe's writing end, where it writes
// one T and then exits (0 for a good run). The parent gets that T, or a
// value-initialised one when the child wrote none or did not exit with 0.
template <class T>
T run(const std::function<void(int fd)>& child) {
  static_assert(std::is_trivially_copyable_v<T>);
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    child(fds[1]);
    _exit(1);  // a child that returns did not end its run
  }
  close(fds[1]);
  T r{};
  const bool got = read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return r;
}

}  // namespace child_result
