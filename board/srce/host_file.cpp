#include "board/host_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace board {

namespace {

std::string kind_of(mode_t m) {
  if (S_ISDIR(m)) return "is a directory";
  if (S_ISFIFO(m)) return "is a FIFO";
  if (S_ISCHR(m) || S_ISBLK(m)) return "is a device";
  if (S_ISSOCK(m)) return "is a socket";
  return "is not a regular file";
}

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

std::string size_text(std::size_t n) {
  if (n >= (1u << 20) && n % (1u << 20) == 0) return std::to_string(n >> 20) + " MiB";
  if (n >= 1024 && n % 1024 == 0) return std::to_string(n >> 10) + " KiB";
  return std::to_string(n) + " bytes";
}

}  // namespace

std::string printable(const std::string& text, std::size_t max) {
  std::string o;
  for (std::size_t i = 0; i < text.size() && i < max; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      o += static_cast<char>(c);
    } else {
      char b[5];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      o += b;
    }
  }
  if (text.size() > max) o += "...";
  return o;
}

bool read_host_file(const std::filesystem::path& path, std::size_t limit, std::string* content, std::string* error) {
  // Non-blocking: opening a FIFO must not wait for a writer. The descriptor is
  // checked before a byte is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(error, std::string("cannot read (") + std::strerror(errno) + ")");
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::string why = S_ISREG(st.st_mode) ? std::string("cannot read (") + std::strerror(errno) + ")"
                                          : kind_of(st.st_mode) + ", not a file";
    ::close(fd);
    return fail(error, why);
  }
  if (static_cast<unsigned long long>(st.st_size) > limit) {
    ::close(fd);
    return fail(error, "is larger than " + size_text(limit));
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  // A file that grows while it is read stops at the limit all the same.
  std::vector<char> buf(64 * 1024);
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      return fail(error, std::string("cannot read (") + std::strerror(e) + ")");
    }
    if (n == 0) break;
    out.append(buf.data(), static_cast<std::size_t>(n));
    if (out.size() > limit) {
      ::close(fd);
      return fail(error, "is larger than " + size_text(limit));
    }
  }
  ::close(fd);
  *content = std::move(out);
  return true;
}

std::FILE* open_host_output(const std::filesystem::path& path, bool append, std::string* error) {
  int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : 0);
  // An existing FIFO, device or directory is refused before it is opened: an
  // open for writing waits for a FIFO's reader, and a device takes what comes.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    fail(error, kind_of(st.st_mode) + ", not a file");
    return nullptr;
  }
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    fail(error, std::string("cannot write (") + std::strerror(errno) + ")");
    return nullptr;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(error, kind_of(st.st_mode) + ", not a file");
    return nullptr;
  }
  if (!append && ::ftruncate(fd, 0) != 0) {
    int e = errno;
    ::close(fd);
    fail(error, std::string("cannot write (") + std::strerror(e) + ")");
    return nullptr;
  }
  // Writes to a regular file do not block: the descriptor goes back to blocking
  // mode so that stdio never sees EAGAIN.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, append ? "ab" : "wb");
  if (!f) {
    ::close(fd);
    fail(error, std::string("cannot write (") + std::strerror(errno) + ")");
  }
  return f;
}

std::filesystem::path host_file_target(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path p = path;
  // A chain of links is followed one link at a time (a relative link is read
  // from its own directory); a loop ends at the bound and is refused later.
  for (int i = 0; i < 40 && std::filesystem::is_symlink(p, ec); ++i) {
    std::filesystem::path to = std::filesystem::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p;
}

bool check_replaceable(const std::filesystem::path& path, std::string* error) {
  const std::filesystem::path target = host_file_target(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return fail(error, std::string("cannot use (") + std::strerror(errno) + ")");
  if (!S_ISREG(st.st_mode)) return fail(error, kind_of(st.st_mode) + ", not a file");
  if (::access(target.c_str(), R_OK | W_OK) != 0)
    return fail(error, std::string("cannot be written (") + std::strerror(errno) + ")");
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return fail(error, "its directory " + dir.string() + " cannot be written (" + std::strerror(errno) + ")");
  return true;
}

namespace {

// The temporaries of replace_host_file(): "NAME.writing-" and mkstemp's six characters.
constexpr const char kTemporaryTag[] = ".writing-";
constexpr std::size_t kTemporaryUnique = 6;

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The locks of this process (descriptors holding a flock), and those a restart
// handed over that no lock_host_file() has taken again yet.
std::mutex g_lock_mutex;
std::vector<int> g_held;
std::vector<int> g_inherited;

// The held lock on the file `st` describes: its place in g_held, or -1.
int held_index(const struct stat& st) {
  for (std::size_t i = 0; i < g_held.size(); ++i) {
    struct stat h {};
    if (::fstat(g_held[i], &h) == 0 && same_file(h, st)) return static_cast<int>(i);
  }
  return -1;
}

// Writes `content` whole into a new temporary beside `target` (its mode taken
// from the target), closed and checked; `name` is its path. With `lock_fd`,
// the temporary is locked first through a descriptor of its own, left open
// there. On failure nothing is left behind.
bool write_temporary(const std::filesystem::path& target, const std::string& content, std::string* name, int* lock_fd,
                     std::string* error) {
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // A name of its own beside the target: whatever stands at "NAME.new" (a
  // directory, another run's file) is neither used nor harmed.
  std::string tmpl = (dir / (target.filename().string() + kTemporaryTag + std::string(kTemporaryUnique, 'X'))).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) return fail(error, std::string("cannot create a file beside it (") + std::strerror(errno) + ")");
  *name = buf.data();
  int locked = -1;
  auto give_up = [&](const char* what, int e) {
    if (fd >= 0) ::close(fd);
    if (locked >= 0) ::close(locked);
    ::unlink(name->c_str());
    return fail(error, std::string(what) + " (" + std::strerror(e) + ")");
  };
  if (lock_fd) {
    locked = ::open(name->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (locked < 0 || ::flock(locked, LOCK_EX | LOCK_NB) != 0) return give_up("cannot lock a file beside it", errno);
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0)
    return give_up("cannot keep its mode", errno);
  for (std::size_t done = 0; done < content.size();) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return give_up("cannot write", n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return give_up("cannot write", errno);
  if (lock_fd) *lock_fd = locked;
  return true;
}

}  // namespace

bool replace_host_file(const std::filesystem::path& path, const std::string& content, std::string* error) {
  const std::filesystem::path target = host_file_target(path);
  std::lock_guard<std::mutex> guard(g_lock_mutex);
  // The lock this process holds on the target moves to its replacement, taken
  // before the rename: another process never finds the name unlocked.
  struct stat before {};
  const int lock_at = ::stat(target.c_str(), &before) == 0 ? held_index(before) : -1;
  std::string name;
  int lock_fd = -1;
  if (!write_temporary(target, content, &name, lock_at >= 0 ? &lock_fd : nullptr, error)) return false;
  if (::rename(name.c_str(), target.c_str()) != 0) {
    int e = errno;
    ::unlink(name.c_str());
    if (lock_fd >= 0) ::close(lock_fd);
    return fail(error, std::string("cannot replace it (") + std::strerror(e) + ")");
  }
  if (lock_at >= 0) {
    ::close(g_held[static_cast<std::size_t>(lock_at)]);
    g_held[static_cast<std::size_t>(lock_at)] = lock_fd;
  }
  return true;
}

bool check_replacement_fits(const std::filesystem::path& path, const std::string& content, std::string* error) {
  std::string name;
  if (!write_temporary(host_file_target(path), content, &name, nullptr, error)) return false;
  ::unlink(name.c_str());
  return true;
}

std::size_t remove_replacement_leftovers(const std::filesystem::path& path) {
  const std::filesystem::path target = host_file_target(path);
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  const std::string prefix = target.filename().string() + kTemporaryTag;
  std::size_t removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + kTemporaryUnique || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool unique = true;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
      unique = unique && std::isalnum(static_cast<unsigned char>(name[i])) != 0;
    // Only a regular file of that name: a link or a directory is someone else's.
    struct stat st {};
    if (!unique || ::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

bool lock_host_file(const std::filesystem::path& path, std::string* error) {
  const std::filesystem::path target = host_file_target(path);
  std::lock_guard<std::mutex> guard(g_lock_mutex);
  // A few rounds: the owner may replace the file between the open and the lock.
  for (int round = 0; round < 100; ++round) {
    struct stat now {};
    if (::stat(target.c_str(), &now) != 0)
      return fail(error, std::string("cannot be locked (") + std::strerror(errno) + ")");
    if (!S_ISREG(now.st_mode) && !S_ISDIR(now.st_mode)) return fail(error, kind_of(now.st_mode) + ", not a file");
    if (held_index(now) >= 0) return true;
    // The earlier life of a restarted program holds it already.
    for (auto it = g_inherited.begin(); it != g_inherited.end(); ++it) {
      struct stat st {};
      if (::fstat(*it, &st) == 0 && same_file(st, now)) {
        g_held.push_back(*it);
        g_inherited.erase(it);
        return true;
      }
    }
    int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(error, std::string("cannot be locked (") + std::strerror(errno) + ")");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
      ::close(fd);
      return fail(error, kind_of(st.st_mode) + ", not a file");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int e = errno;
      ::close(fd);
      if (e == EINTR) continue;
      if (e == EWOULDBLOCK) return fail(error, "is locked by another process");
      return fail(error, std::string("cannot be locked (") + std::strerror(e) + ")");
    }
    // The lock counts only on the file the name still names.
    struct stat again {};
    if (::stat(target.c_str(), &again) == 0 && same_file(again, st)) {
      g_held.push_back(fd);
      return true;
    }
    ::close(fd);
  }
  return fail(error, "cannot be locked (it was replaced at every try)");
}

std::vector<int> host_lock_descriptors() {
  std::lock_guard<std::mutex> guard(g_lock_mutex);
  return g_held;
}

void adopt_host_locks(const std::vector<int>& descriptors) {
  std::lock_guard<std::mutex> guard(g_lock_mutex);
  for (int fd : descriptors) {
    if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) continue;
    if (std::find(g_inherited.begin(), g_inherited.end(), fd) != g_inherited.end()) continue;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    g_inherited.push_back(fd);
  }
}

}  // namespace board
