#include "board/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

bool replace_host_file(const std::filesystem::path& path, const std::string& content, std::string* error) {
  const std::filesystem::path target = host_file_target(path);
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // A name of its own beside the target: whatever stands at "NAME.new" (a
  // directory, another run's file) is neither used nor harmed.
  std::string tmpl = (dir / (target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return fail(error, std::string("cannot create a file beside it (") + std::strerror(errno) + ")");
  auto give_up = [&](const char* what, int e) {
    ::close(fd);
    ::unlink(name.data());
    return fail(error, std::string(what) + " (" + std::strerror(e) + ")");
  };
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0)
    return give_up("cannot keep its mode", errno);
  for (std::size_t done = 0; done < content.size();) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return give_up("cannot write", n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(name.data());
    return fail(error, std::string("cannot write (") + std::strerror(e) + ")");
  }
  if (::rename(name.data(), target.c_str()) != 0) {
    int e = errno;
    ::unlink(name.data());
    return fail(error, std::string("cannot replace it (") + std::strerror(e) + ")");
  }
  return true;
}

}  // namespace board
