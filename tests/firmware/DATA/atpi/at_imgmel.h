// The user interface's image and melody module as the PC tool's file commands meet it: a
// stand-in that keeps its files in a directory of the host (one per test) and answers each
// request the parser sends to process 51 in the record layouts of atpi.h. Directories are the
// directory's sub-directories; a file's id is its place in the sorted listing of its
// directory (from 1). Paths never leave the directory: the stand-in refuses what would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "at_pc.h"
#include "atpi.h"
#include "power_rig.h"
#include "rtkconf.h"

namespace at_imgmel {

using at_pc::Bytes;
namespace fs = std::filesystem;

inline constexpr std::uint16_t k_NotFound = 604, k_Ready = ATP_FS_READY, k_Ok = ATP_FS_OK;

inline Bytes u16le(std::uint16_t v) {
  Bytes b(2);
  std::memcpy(b.data(), &v, 2);
  return b;
}
inline Bytes u32le(std::uint32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
inline Bytes text(const std::string& s, std::size_t size) {
  Bytes b(size, 0);
  std::memcpy(b.data(), s.data(), std::min(s.size(), size - 1));
  return b;
}
inline void add(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }
inline std::string field(const Bytes& b, std::size_t at, std::size_t size) {
  std::string s;
  for (std::size_t i = at; i < at + size && i < b.size() && b[i] != 0; ++i) s.push_back(static_cast<char>(b[i]));
  return s;
}

inline Bytes file_bytes(std::size_t n, std::uint32_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    b[i] = static_cast<std::uint8_t>(seed >> 16);
  }
  return b;
}

class Module {
 public:
  explicit Module(const std::string& name)
      : root_(fs::temp_directory_path() / ("imgmel_" + name + "_" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~Module() { fs::remove_all(root_); }

  void put(const std::string& rel, const Bytes& b) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  void erase(const std::string& rel) { fs::remove(root_ / rel); }
  bool has(const std::string& rel) const { return fs::exists(root_ / rel); }
  Bytes get(const std::string& rel) const {
    std::ifstream in(root_ / rel, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> names(const std::string& rel = "") const {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(root_ / rel))
      if (e.is_regular_file()) v.push_back(e.path().filename().string());
    return v;
  }
  // The requests the module received, in order (operation types).
  std::vector<std::uint16_t> requests;
  Bytes last_fssl;  // the last FSSL request as it came

  // Answers every request sent to process 51 since the last call; whether there was one.
  bool serve(power_rig::Rig& rig) {
    std::vector<power_rig::Received> todo;
    for (const power_rig::Received& r : rig.log_since(seen_))
      if (r.process == PROCESS_MMI && is_request(r.type)) todo.push_back(r);
    seen_ = rig.log_end();
    for (const power_rig::Received& r : todo) {
      const Bytes q = r.full.size() >= 4 ? Bytes(r.full.begin() + 4, r.full.end()) : Bytes{};
      rig.send(PROCESS_MMI, PROCESS_ATPCTM, static_cast<std::uint16_t>(r.type + 1), respond(r.type, q));
      rig.settle();
      seen_ = rig.log_end();
    }
    return !todo.empty();
  }
  bool serve(at_pc::AtLine& pc) { return serve(pc.rig); }
  // Whether a request to process 51 is the module's.
  static bool is_request(std::uint16_t type) {
    return type >= APPI_IMGMEL_READ_FSIF_REQ && type <= APPI_IMGMEL_EXEC_FSSL_REQ && (type & 7) == 0;
  }
  // The answer body (its operation type is the request's + 1) to a request whose body after the
  // 12-octet header is `q`, the rest of that header first; the request is noted.
  Bytes respond(std::uint16_t type, const Bytes& q) {
    requests.push_back(type);
    Bytes a = answer(type, q);
    a.insert(a.begin(), 4, 0);  // the rest of the 12-octet header
    return a;
  }

 private:
  fs::path root_;
  std::size_t seen_ = 0;
  std::string cwd_;
  std::size_t listed_ = 0;  // files of the listing already given
  Bytes read_;              // the contents of the last FSFR, valid until the next request

  bool inside(const std::string& rel) const {
    const fs::path p = (root_ / rel).lexically_normal();
    const std::string r = root_.lexically_normal().string(), s = p.string();
    return s.compare(0, r.size(), r) == 0;
  }
  std::vector<fs::path> files(const std::string& rel) const {
    std::vector<fs::path> v;
    if (!inside(rel) || !fs::is_directory(root_ / rel)) return v;
    for (const auto& e : fs::directory_iterator(root_ / rel))
      if (e.is_regular_file()) v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
  }
  static Bytes dates() {
    Bytes b;
    for (const char* d : {"2026/12/01,10:00:00", "2026/12/02,11:00:00", "2026/12/03,12:00:00"})
      add(b, text(d, ATP_FS_DATE_SIZE));
    return b;
  }
  Bytes file_entry(std::uint16_t id, const fs::path& p) const {
    Bytes e;
    add(e, u16le(id));
    add(e, text(p.filename().string(), ATP_FS_NAME_SIZE));
    add(e, u16le(3));  // type
    add(e, text("pic", ATP_FS_COMMENT_SIZE));
    e.push_back(1);  // attribute
    e.push_back(0);  // duplicates
    add(e, u32le(static_cast<std::uint32_t>(fs::file_size(p))));
    e.push_back(0);  // lock
    add(e, dates());
    return e;
  }

  Bytes answer(std::uint16_t op, const Bytes& q) {
    Bytes a;
    switch (op) {
      case APPI_IMGMEL_READ_FSIF_REQ:
        add(a, u16le(1));
        add(a, u32le(300000));
        add(a, u32le(512));
        add(a, u16le(49));
        add(a, u16le(9));
        add(a, text("\\:*?<>|", ATP_FS_FORBIDDEN_SIZE));
        for (std::uint8_t v : {0, 0, 1, 1, static_cast<int>('/'), 4}) a.push_back(v);
        add(a, u16le(60));
        add(a, u16le(9));
        add(a, text("\\:*?<>|", ATP_FS_FORBIDDEN_SIZE));
        add(a, u16le(k_Ok));
        return a;
      case APPI_IMGMEL_READ_FSCD_REQ:
        add(a, text(cwd_, ATP_FS_PATH_SIZE));
        add(a, u16le(k_Ok));
        return a;
      case APPI_IMGMEL_EXEC_FSCD_REQ: {
        const std::string p = field(q, 0, ATP_FS_PATH_SIZE);
        if (!inside(p) || !fs::is_directory(root_ / p)) return u16le(k_NotFound);
        cwd_ = p;
        return u16le(k_Ok);
      }
      case APPI_IMGMEL_EXEC_FSCI_REQ: {
        const std::string p = field(q, 0, ATP_FS_FSCI_PATH_SIZE);
        a.push_back(2);
        add(a, text(p, ATP_FS_DIR_NAME_SIZE));
        add(a, u16le(static_cast<std::uint16_t>(files(p).size())));
        add(a, text("dir", ATP_FS_COMMENT_SIZE));
        add(a, u16le(7));
        add(a, u32le(200000));
        add(a, u16le(100));
        add(a, text("jpg,png,mid", ATP_FS_TYPES_SIZE));
        add(a, u16le(49));
        a.push_back(1);
        a.push_back(0);
        add(a, dates());
        add(a, u16le(inside(p) && fs::is_directory(root_ / p) ? k_Ok : k_NotFound));
        return a;
      }
      case APPI_IMGMEL_EXEC_FSDI_REQ: {
        const std::string p = field(q, 0, ATP_FS_PATH_SIZE);
        std::vector<std::string> dirs;
        if (inside(p) && fs::is_directory(root_ / p))
          for (const auto& e : fs::directory_iterator(root_ / p))
            if (e.is_directory()) dirs.push_back(e.path().filename().string());
        std::sort(dirs.begin(), dirs.end());
        Bytes entries;
        for (std::size_t i = 0; i < ATP_FS_BATCH; ++i) {
          Bytes e;
          if (i < dirs.size()) {
            add(e, text(dirs[i], ATP_FS_DIR_NAME_SIZE));
            add(e, text("d", ATP_FS_COMMENT_SIZE));
            add(e, u16le(static_cast<std::uint16_t>(files(p + "/" + dirs[i]).size())));
            add(e, u16le(1));
            e.push_back(0);
            add(e, text("2026/12/01,10:00:00", ATP_FS_DATE_SIZE));
          } else {
            e.assign(ATP_FS_FSDI_ENTRY, 0);
          }
          add(entries, e);
        }
        add(a, entries);
        a.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(dirs.size(), ATP_FS_BATCH)));
        add(a, u16le(k_Ok));
        return a;
      }
      case APPI_IMGMEL_EXEC_FSDL_REQ: {
        const std::string p = field(q, 0, ATP_FS_PATH_SIZE);
        if (q.size() > ATP_FS_PATH_SIZE && q[ATP_FS_PATH_SIZE] == 1) listed_ = 0;
        const std::vector<fs::path> all = files(p);
        const std::size_t n = std::min<std::size_t>(ATP_FS_BATCH, all.size() - std::min(listed_, all.size()));
        a.push_back(static_cast<std::uint8_t>(n));
        a.push_back(listed_ + n >= all.size() ? 1 : 0);
        for (std::size_t i = 0; i < ATP_FS_BATCH; ++i) {
          if (i < n)
            add(a, file_entry(static_cast<std::uint16_t>(listed_ + i + 1), all[listed_ + i]));
          else
            add(a, Bytes(ATP_FS_FSDL_ENTRY, 0));
        }
        listed_ += n;
        add(a, u16le(k_Ok));
        return a;
      }
      case APPI_IMGMEL_EXEC_FSFE_REQ: {
        const std::string name = cwd_path(field(q, 2, ATP_FS_NAME_SIZE));
        if (!inside(name) || !fs::remove(root_ / name)) return u16le(k_NotFound);
        return u16le(k_Ok);
      }
      case APPI_IMGMEL_EXEC_FSFR_REQ: {
        const std::string name = cwd_path(field(q, 2, ATP_FS_NAME_SIZE));
        const bool ok = inside(name) && fs::is_regular_file(root_ / name);
        read_ = ok ? get(name) : Bytes{};
        add(a, Bytes(q.begin(), q.begin() + std::min<std::size_t>(q.size(), 2 + ATP_FS_NAME_SIZE)));
        add(a, u16le(3));
        add(a, text("pic", ATP_FS_COMMENT_SIZE));
        a.push_back(1);
        a.push_back(0);
        add(a, u32le(static_cast<std::uint32_t>(read_.size())));
        a.push_back(0);
        add(a, dates());
        add(a, u32le(512));
        const std::uint8_t* data = read_.empty() ? nullptr : read_.data();
        Bytes ptr(sizeof data);
        std::memcpy(ptr.data(), &data, sizeof data);
        add(a, ptr);
        add(a, u16le(ok ? k_Ok : k_NotFound));
        return a;
      }
      case APPI_IMGMEL_EXEC_FSFW_REQ: {
        const std::string name = cwd_path(field(q, 2, ATP_FS_NAME_SIZE));
        const std::size_t at = 2 + ATP_FS_NAME_SIZE + 2 + ATP_FS_COMMENT_SIZE;
        std::uint32_t size = 0;
        const std::uint8_t* data = nullptr;
        std::memcpy(&size, q.data() + at, 4);
        std::memcpy(&data, q.data() + at + 4, sizeof data);
        if (!inside(name)) return u16le(k_NotFound);
        if (data == nullptr) return u16le(k_Ready);
        put(name, Bytes(data, data + size));
        return u16le(k_Ok);
      }
      case APPI_IMGMEL_EXEC_FSSL_REQ:
        last_fssl = q;
        return u16le(k_Ok);
      default:
        return u16le(k_NotFound);
    }
  }
  std::string cwd_path(const std::string& name) const { return cwd_.empty() ? name : cwd_ + "/" + name; }
};

// The PC's side: what it sends, with the module answering meanwhile, until the line is quiet
// (120 ms without a new octet from the handset once its own have gone out).
struct Pc {
  at_pc::AtLine& line;
  Module& module;
  std::string talk(const std::string& bytes) {
    at_pc::g_pc.clear();
    if (!bytes.empty()) board::sys().uart0.feed(Bytes(bytes.begin(), bytes.end()));
    // 10 bits an octet at 115,200 bit/s: the PC's write takes this long on the line.
    const std::size_t on_the_line_us = bytes.size() * 10 * 1000000 / 115200;
    for (std::size_t us = 0; us + 40000 <= on_the_line_us; us += 40000) {
      line.rig.run_for(board::from_ms(40));
      module.serve(line);
    }
    std::size_t quiet = 0, seen = 0;
    while (quiet < 3) {
      line.rig.run_for(board::from_ms(40));
      const bool served = module.serve(line);
      quiet = served || at_pc::g_pc.size() != seen ? 0 : quiet + 1;
      seen = at_pc::g_pc.size();
    }
    return at_pc::g_pc;
  }
  // A command line: what came after its echo.
  std::string command(const std::string& l) {
    const std::string a = talk(l + "\r"), echo = l + "\r";
    EXPECT_EQ(a.substr(0, echo.size()), echo) << "the echo of " << l;
    return a.size() >= echo.size() ? a.substr(echo.size()) : a;
  }
};

}  // namespace at_imgmel
