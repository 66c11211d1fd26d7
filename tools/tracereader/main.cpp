// tracereader: reads the handset's trace port (live over TCP or a serial
// device, or from a capture file), checks every frame and prints one line per
// record. It can also send trace-control commands to the handset.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tracecodec/command.h"
#include "tracecodec/playback.h"
#include "tracecodec/stream.h"

namespace {

// The signal handlers do nothing but set this flag; the read loop tests it on each turn. The type
// is one a handler may write at any moment.
volatile std::sig_atomic_t g_stop = 0;

// The caller picks the stream: standard output when help was asked for, standard error after a
// wrong command line.
void usage(std::FILE* f) {
  std::fputs(
      "usage: tracereader [options] [CAPTURE]\n"
      "Reads the handset's trace port and prints one line per record.\n"
      "\n"
      "Input (one of):\n"
      "  CAPTURE, -f FILE        raw bytes of the trace port from a file ('-' = stdin)\n"
      "  -c, --connect [HOST:]PORT  the live trace port over TCP (handset --trace tcp:PORT)\n"
      "  -d, --device PATH       a serial device or pseudo-terminal (handset --trace pty)\n"
      "  --playback FILE         a layer-1 playback area (up to 32,768 bytes): its records\n"
      "  --playback-image IMAGE  the layer-1 playback area a blocking error saved in a flash image\n"
      "\n"
      "Filters (repeat or separate with commas):\n"
      "  -p, --process NAME|NUM  only records concerning these processes (MMI, 51, TD_SC, ...)\n"
      "  -k, --kind KIND         only these kinds: rx tx timer appl error lost version config proc\n"
      "                          postmortem other\n"
      "\n"
      "Commands to the handset (live input only):\n"
      "  -s, --send CMD          send a trace-control command after connecting (repeatable)\n"
      "  -i, --interactive       also read commands from standard input, one per line\n"
      "  commands: version | sys-on PROC IN OUT [MAXIN [MAXOUT]] | sys-off PROC | appl-on PROC [MAXWORDS]\n"
      "            appl-off PROC | select PROC include|exclude OP... | all-on IN OUT | off\n"
      "            proc-start PROC... | proc-end | raw OP [HEX]   (levels: 0 off 1 header 2 body 3 cut)\n"
      "\n"
      "Output:\n"
      "  -w, --write FILE        also save the raw bytes received (a capture for later)\n"
      "      --color, --no-color colours (default: when writing to a terminal)\n"
      "      --no-hex            leave message bodies out\n"
      "      --quit-after N      stop after N frames (live input)\n"
      "  -q, --quiet             no summary at the end\n",
      f);
}

// Empty items are dropped, so "MMI,,51" gives two names and an empty string gives none.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

// Returns a connected descriptor that the caller must close, or -1 after printing the reason
// itself.
int connect_tcp(const std::string& where) {
  std::string host = "127.0.0.1", port = where;
  // The last colon splits host from port, so "::1:5000" gives host "::1" and port "5000". Without
  // a colon the whole text is the port and the host stays the loopback address.
  if (auto c = where.rfind(':'); c != std::string::npos) {
    host = where.substr(0, c);
    port = where.substr(c + 1);
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (int e = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &res); e != 0) {
    std::fprintf(stderr, "tracereader: %s: %s\n", where.c_str(), ::gai_strerror(e));
    return -1;
  }
  int fd = -1;
  // Tries the resolved addresses in turn and stops at the first that accepts. A failed socket is
  // closed and fd set back to -1, so after the loop fd is either connected or negative.
  for (addrinfo* a = res; a; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(res);
  if (fd < 0) std::fprintf(stderr, "tracereader: cannot connect to %s: %s\n", where.c_str(), std::strerror(errno));
  return fd;
}

// A write may take just part of the bytes, so it is repeated from where the last one ended. False
// means that a part of the frame may already be out.
bool write_all(int fd, const std::vector<std::uint8_t>& b) {
  std::size_t done = 0;
  while (done < b.size()) {
    ssize_t n = ::write(fd, b.data() + done, b.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Frame counts are compared with the reader's 64-bit counters; a limit beyond
// 2^32 frames (terabytes of trace) is surely a typing error.
constexpr unsigned long kMaxQuitAfter = 0xFFFFFFFFul;

// A positive decimal count, digits only.
bool parse_count(const std::string& text, unsigned long* out) {
  // At most ten digits, enough for the limit 4294967295, so strtoull cannot overflow. The digit
  // test also refuses signs and spaces, which strtoull would accept.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  // Zero is refused because the caller uses 0 for "no limit". On failure *out is left as it was.
  if (v == 0 || v > kMaxQuitAfter) return false;
  *out = static_cast<unsigned long>(v);
  return true;
}

// Reads the playback area from a file (whole) or from a flash image (the dump
// region), prints its records and how they end. 0, or 1 for an unreadable or
// damaged area.
int print_playback(const std::string& path, bool image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tracereader: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  std::vector<std::uint8_t> area(tracecodec::kPlaybackAreaSize);
  if (image) {
    in.seekg(static_cast<std::streamoff>(tracecodec::kPlaybackDumpOffset));
    in.read(reinterpret_cast<char*>(area.data()), static_cast<std::streamsize>(area.size()));
    // The image must reach at least to 0x790000 + 32768 = 0x798000 bytes; a failed seek or a short
    // read ends here.
    if (!in || in.gcount() != static_cast<std::streamsize>(area.size())) {
      std::fprintf(stderr, "tracereader: %s: too short for a flash image with a playback dump\n", path.c_str());
      return 1;
    }
  } else {
    in.read(reinterpret_cast<char*>(area.data()), static_cast<std::streamsize>(area.size()));
    // A shorter file is allowed, and the buffer is cut to the bytes read so that the decoder does
    // not see the zeros behind them.
    area.resize(static_cast<std::size_t>(in.gcount()));
    // Looks for one byte beyond the area. A file of exactly 32768 bytes meets its end here, and
    // after a short read the stream has already failed, so peek reports the end as well.
    if (in.peek() != std::ifstream::traits_type::eof()) {
      std::fprintf(stderr, "tracereader: %s: longer than a playback area (%zu bytes)\n", path.c_str(),
                   tracecodec::kPlaybackAreaSize);
      return 1;
    }
  }
  tracecodec::PlaybackDecode d = tracecodec::decode_playback(area);
  if (!d.header) std::printf("(no header record at the start)\n");
  for (const auto& r : d.records) std::printf("%s\n", tracecodec::format_playback_record(r).c_str());
  std::printf("%s\n", tracecodec::format_playback_end(d).c_str());
  // Only a corrupt end counts as failure; a terminator, a crash marker or the plain end of the
  // area gives 0.
  return d.end == tracecodec::PlaybackEnd::kCorrupt ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, connect, device, capture, playback, playback_image;
  std::vector<std::string> sends;
  tracecodec::Filter filter;
  tracecodec::FormatOptions fmt;
  // The default depends on standard output being a terminal. It is set before the options are
  // read, so --color and --no-color override it, and the later of the two wins.
  fmt.color = ::isatty(1);
  bool interactive = false, quiet = false;
  unsigned long quit_after = 0;

  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. A missing value ends the program with status 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "tracereader: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "-h" || a == "--help") {
      usage(stdout);
      return 0;
    } else if (a == "-f" || a == "--file") {
      file = value();
    } else if (a == "--playback") {
      playback = value();
    } else if (a == "--playback-image") {
      playback_image = value();
    } else if (a == "-c" || a == "--connect") {
      connect = value();
    } else if (a == "-d" || a == "--device") {
      device = value();
    } else if (a == "-p" || a == "--process") {
      // Repeated options and comma lists add to the same set: "-p MMI,51 -p TD_SC" adds three
      // entries, or fewer if two of them mean the same process.
      for (const auto& p : split(value())) {
        auto n = tracecodec::process_from_name(p);
        if (!n) {
          std::fprintf(stderr, "tracereader: unknown process '%s'\n", p.c_str());
          return 2;
        }
        filter.processes.insert(*n);
      }
    } else if (a == "-k" || a == "--kind") {
      for (const auto& k : split(value())) {
        auto n = tracecodec::kind_from_name(k);
        if (!n) {
          std::fprintf(stderr, "tracereader: unknown kind '%s'\n", k.c_str());
          return 2;
        }
        filter.kinds.insert(*n);
      }
    } else if (a == "-s" || a == "--send") {
      sends.push_back(value());
    } else if (a == "-i" || a == "--interactive") {
      interactive = true;
    } else if (a == "-w" || a == "--write") {
      capture = value();
    } else if (a == "--color") {
      fmt.color = true;
    } else if (a == "--no-color") {
      fmt.color = false;
    } else if (a == "--no-hex") {
      fmt.hex_body = false;
    } else if (a == "--quit-after") {
      std::string v = value();
      if (!parse_count(v, &quit_after)) {
        std::fprintf(stderr, "tracereader: --quit-after: '%s' is not a number of frames (1 to %lu)\n", v.c_str(),
                     kMaxQuitAfter);
        return 2;
      }
    } else if (a == "-q" || a == "--quiet") {
      // A lone "-" is not an option: it falls through to the last branch and names standard input
      // as the file.
      quiet = true;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::fprintf(stderr, "tracereader: unknown option %s\n", a.c_str());
      usage(stderr);
      return 2;
    } else {
      file = a;
    }
  }
  // Each comparison counts as 0 or 1, so the sum is the number of input kinds given. From here on
  // exactly one of the five strings is non-empty, and the code below relies on that.
  int sources = !file.empty() + !connect.empty() + !device.empty() + !playback.empty() + !playback_image.empty();
  if (sources != 1) {
    std::fprintf(
        stderr,
        "tracereader: give exactly one input (a capture file, --connect, --device, --playback or --playback-image)\n");
    usage(stderr);
    return 2;
  }
  // Playback areas are decoded in one go and need neither the trace log nor the read loop.
  if (!playback.empty() || !playback_image.empty()) {
    if (!sends.empty()) {
      std::fprintf(stderr, "tracereader: commands need a live input (--connect or --device)\n");
      return 2;
    }
    return playback.empty() ? print_playback(playback_image, true) : print_playback(playback, false);
  }
  // Check the commands before touching the handset.
  std::vector<std::vector<std::uint8_t>> frames;
  // All commands are built into frames first, so a mistake in the last one stops the program
  // before the first one is sent.
  for (const auto& s : sends) {
    std::string err;
    auto m = tracecodec::build_command(s, &err);
    if (!m) {
      std::fprintf(stderr, "tracereader: %s\n", err.c_str());
      return 2;
    }
    frames.push_back(tracecodec::command_frame(*m));
  }
  if (!sends.empty() && !file.empty()) {
    std::fprintf(stderr, "tracereader: commands need a live input (--connect or --device)\n");
    return 2;
  }

  tracecodec::TraceLog log([](const std::string& line) { std::printf("%s\n", line.c_str()); }, fmt, filter);
  std::ofstream cap;
  if (!capture.empty()) {
    // Opened before the input, so an unwritable capture path ends the program before it connects
    // to the handset.
    cap.open(capture, std::ios::binary);
    if (!cap) {
      std::fprintf(stderr, "tracereader: cannot write %s\n", capture.c_str());
      return 1;
    }
  }
  std::signal(SIGINT, [](int) { g_stop = 1; });
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  // With SIGPIPE ignored, writing to a closed connection makes write fail with an error, which
  // write_all returns as false, instead of killing the program.
  std::signal(SIGPIPE, SIG_IGN);

  int fd = -1;
  bool live = file.empty();
  if (!file.empty()) {
    fd = file == "-" ? 0 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  } else if (!connect.empty()) {
    fd = connect_tcp(connect);
  } else {
    // Opened for writing too, because commands go out on the same descriptor. O_NOCTTY keeps a
    // serial line from becoming the controlling terminal, whose hangup or interrupt character
    // could signal this process.
    fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  if (fd < 0) {
    // connect_tcp has already printed its own message, so only the two open calls are reported
    // here.
    if (connect.empty())
      std::fprintf(stderr, "tracereader: cannot open %s: %s\n", (file.empty() ? device : file).c_str(),
                   std::strerror(errno));
    return 1;
  }
  // Commands go out in the order given, before any trace is read. A failed one is reported, and
  // reading starts all the same.
  for (const auto& f : frames)
    if (!write_all(fd, f)) std::fprintf(stderr, "tracereader: sending a command failed: %s\n", std::strerror(errno));

  std::uint8_t buf[8192];
  std::string pending_line;
  int silent = 0;
  while (!g_stop) {
    // poll skips a negative descriptor, so standard input is watched only for live input with -i.
    // The entry is rebuilt on each turn, so clearing interactive takes effect at once.
    pollfd fds[2] = {{fd, POLLIN, 0}, {live && interactive ? 0 : -1, POLLIN, 0}};
    // The 200 ms limit also bounds how long a stop signal can go unnoticed if it arrives just
    // before the call.
    int r = ::poll(fds, 2, 200);
    if (r < 0 && errno == EINTR) continue;
    // Ten timeouts of 200 ms make the 2 s. Testing for equality calls idle() once per silence, not
    // again on every later timeout.
    if (r == 0 && ++silent == 10) log.idle();  // 2 s without a byte: give up a cut-off frame
    if (r <= 0) continue;
    // Input on either descriptor restarts the count, typed commands included.
    silent = 0;
    if (fds[1].revents & POLLIN) {
      ssize_t n = ::read(0, buf, sizeof buf);
      if (n <= 0) {
        // The end of standard input only stops the reading of commands; the trace goes on.
        interactive = false;
      } else {
        // One read may hold part of a line or several lines. After "ver" and then "sion\noff", the
        // command "version" is handled and "off" waits for its newline.
        pending_line.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending_line.find('\n')) != std::string::npos;) {
          std::string cmd = pending_line.substr(0, nl);
          pending_line.erase(0, nl + 1);
          // Blank lines are skipped here, so they do not reach build_command.
          if (cmd.find_first_not_of(" \t\r") == std::string::npos) continue;
          std::string err;
          if (auto m = tracecodec::build_command(cmd, &err)) {
            write_all(fd, tracecodec::command_frame(*m));
            std::fprintf(stderr, "-> %s\n", cmd.c_str());
          } else {
            // A mistyped command is only reported here, unlike one given with --send, which ends
            // the program.
            std::fprintf(stderr, "tracereader: %s\n", err.c_str());
          }
        }
      }
    }
    // A hangup or error must lead to a read as well: it fetches bytes that are still waiting and
    // then returns 0 or less, which ends the loop.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      if (cap) cap.write(reinterpret_cast<char*>(buf), n);
      log.feed(std::span(buf, static_cast<std::size_t>(n)));
      // Flushed after each read so that lines appear at once when the output goes to a pipe or a
      // file.
      std::fflush(stdout);
      // The limit is tested after a whole read of up to 8192 bytes, so more than N frames may have
      // been printed by then.
      if (quit_after && log.stats().frames >= quit_after) break;
    }
  }
  // The loop does not record why it ended, so both reasons for stopping early are tested again.
  bool stopped_early = g_stop || (quit_after && log.stats().frames >= quit_after);
  // Must come before finish(), which would otherwise report the frame still arriving as cut off
  // and so affect the exit status.
  if (stopped_early) log.abandon();
  log.finish();
  std::fflush(stdout);
  if (!quiet) std::fprintf(stderr, "%s\n", log.summary().c_str());
  // Descriptor 0 is standard input, which was not opened here and is left open.
  if (fd > 0) ::close(fd);
  // Lets a script see damage in the stream even when --quiet suppresses the summary.
  return log.stats().corrupt ? 1 : 0;
}
