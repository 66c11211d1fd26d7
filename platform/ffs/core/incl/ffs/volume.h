// A small log-structured flash file system for a NOR volume of erase blocks.
//
// Everything the volume holds is a log of records appended to its blocks:
// a node record names a file or directory (parent, name, mode, size), a data
// record carries bytes of a file at an offset, a delete record ends a node.
// Records carry a sequence number that orders them logically; the cleaner
// copies live records verbatim (same sequence number) into another block
// before the old block is marked obsolete and erased, so a copy and its
// original replay identically. A write call that needs several records is one
// transaction: its records are applied only when the last one is in flash.
// Each record is protected by a CRC, so a record cut by a power loss is never
// taken for data. Together: at any power cut every file is either as before
// or as after the operation that was running, and the tree stays consistent.
//
// The volume reaches flash only through a FlashDriver (the five flash hooks
// of the handset's porting layer, or a RAM image in tests and tools).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace norfs {

// Error numbers of the file system (as its callers' translation table expects).
enum Errno : int {
  kOk = 0,
  kEPERM = 1,
  kENOENT = 2,
  kEIO = 5,
  kENXIO = 6,  // no file system on the volume (blank, or its format unreadable)
  kEBADF = 9,
  kENOMEM = 12,
  kEACCES = 13,
  kEBUSY = 16,
  kEEXIST = 17,
  kEXDEV = 18,
  kENOTDIR = 20,
  kEISDIR = 21,
  kEINVAL = 22,
  kEMFILE = 24,
  kEFBIG = 27,
  kENOSPC = 28,
  kENAMETOOLONG = 38,
  kENOTEMPTY = 41,
  kEFLASHREAD = 43,
};

// Open flags (the file system's own values).
inline constexpr unsigned kOWrOnly = 0x01;
inline constexpr unsigned kORdWr = 0x02;
inline constexpr unsigned kOAppend = 0x04;
inline constexpr unsigned kOCreat = 0x08;
inline constexpr unsigned kOExcl = 0x10;
inline constexpr unsigned kOTrunc = 0x20;

// Mode bits (POSIX octal permission bits, set-id bits and the directory bit).
inline constexpr std::uint16_t kModeDir = 0x4000;
inline constexpr std::uint16_t kModePerm = 0x0FFF;

struct Geometry {
  std::uint32_t base = 0x6A0000;
  std::uint32_t block_size = 0x10000;
  std::uint32_t page_size = 256;
  std::uint32_t num_blocks = 14;
  std::uint32_t size() const { return block_size * num_blocks; }
};

// The flash operations the volume needs; each returns 0 on success, -1 on a
// failure (page_erased: 1 erased, 0 not).
class FlashDriver {
 public:
  virtual ~FlashDriver() = default;
  virtual int write_byte(std::uint32_t addr, std::uint8_t value) = 0;
  virtual int write_page(const std::uint8_t* src, std::uint32_t addr) = 0;
  virtual int read_page(std::uint8_t* dst, std::uint32_t addr) = 0;
  virtual int erase_block(std::uint32_t addr) = 0;
  virtual int page_erased(std::uint32_t addr) = 0;
};

struct Stat {
  std::uint32_t ino = 0;
  std::uint16_t mode = 0;
  std::uint32_t size = 0;
  std::uint32_t mtime = 0;
  std::uint32_t nlink = 1;
};

// Volume status, in pages ("sectors").
struct VolStat {
  std::uint32_t sector_size = 0;
  std::uint32_t num_sectors = 0;
  std::uint32_t used_sectors = 0;        // pages holding live records
  std::uint32_t avail_sectors = 0;       // pages a writer can still get (cleaning included)
  std::uint32_t sectors_to_recycle = 0;  // pages of dead records
  std::uint32_t wear_count = 0;          // highest erase count of a block
};

// One finding of the check.
struct Finding {
  bool error;  // false: information (e.g. a record cut by a power loss)
  std::string text;
};

// The on-flash layout, shared with the check tool.
namespace layout {
inline constexpr std::uint32_t kBlockMagic = 0x46465342;   // "FFSB"
inline constexpr std::uint32_t kRecordMagic = 0x46465352;  // "FFSR"
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::uint32_t kBlockHeaderSize = 20;
inline constexpr std::uint32_t kObsoleteOffset = 12;  // byte programmed to 0x00 before an erase
inline constexpr std::uint32_t kRecordHeaderSize = 44;
inline constexpr std::uint32_t kMaxData = 16384;  // bytes of one data record
inline constexpr std::uint32_t kMaxName = 255;
inline constexpr std::uint8_t kTypeNode = 1;
inline constexpr std::uint8_t kTypeData = 2;
inline constexpr std::uint8_t kTypeDelete = 3;
inline constexpr std::uint8_t kFlagMore = 0x01;  // more records of this transaction follow
inline constexpr std::uint32_t kRootIno = 1;
}  // namespace layout

std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0);

class Volume {
 public:
  Volume(FlashDriver& flash, Geometry g = {});
  Volume(const Volume&) = delete;
  Volume& operator=(const Volume&) = delete;

  // Time stamp source for modification times (default: 0).
  void set_clock(std::function<std::uint32_t()> now) { now_ = std::move(now); }

  // Volume. Results: 0 or a negative error number.
  int format();
  int mount();
  int unmount();  // refused with -kEBUSY while files or directories are open
  bool mounted() const { return mounted_; }
  int vstat(VolStat* out) const;
  // One cleaning step: 1 more blocks are worth cleaning, 0 nothing left, or -error.
  int vclean();
  int need_recycle() const;

  // Paths are '/'-separated; relative to `start` (an inode number; root is 1)
  // unless they begin with '/', which means the volume root.
  int open(std::uint32_t start, const std::string& path, unsigned flags, std::uint16_t mode);
  int close(int fd);
  int read(int fd, std::uint8_t* buf, std::uint32_t n);
  int write(int fd, const std::uint8_t* buf, std::uint32_t n);
  int lseek(int fd, std::int32_t off, int whence);
  int ftruncate(int fd, std::uint32_t len);
  int fstat(int fd, Stat* st) const;
  int fino(int fd) const;  // inode number of an open file, or -error

  int mkdir(std::uint32_t start, const std::string& path, std::uint16_t mode);
  int rmdir(std::uint32_t start, const std::string& path);
  int unlink(std::uint32_t start, const std::string& path);
  int remove(std::uint32_t start, const std::string& path);  // file or empty directory
  // Renames; an existing target file is replaced in the same record (atomic).
  int rename(std::uint32_t start, const std::string& from, const std::string& to);
  int truncate(std::uint32_t start, const std::string& path, std::uint32_t len);
  int chmod(std::uint32_t start, const std::string& path, std::uint16_t mode);
  int stat(std::uint32_t start, const std::string& path, Stat* st) const;
  // The inode of a directory path (for change of directory), or -error.
  int lookup_dir(std::uint32_t start, const std::string& path) const;
  // Absolute path of a directory inode (for getcwd), empty when unknown.
  std::string path_of(std::uint32_t ino) const;

  int opendir(std::uint32_t start, const std::string& path);
  // Next entry name (".", ".." first); false at the end or on a bad handle.
  bool readdir(int dh, std::string* name);
  int rewinddir(int dh);
  int closedir(int dh);

  // Check of the mounted volume: tree, names, sizes, readable data.
  std::vector<Finding> check();
  // Every node as "path size" lines, directories ending with '/'.
  std::vector<std::string> list() const;

  // Bytes handed to write() and bytes of records appended (for the benchmark).
  std::uint64_t user_bytes() const { return user_bytes_; }
  std::uint64_t record_bytes() const { return record_bytes_; }

 private:
  struct Extent {
    std::uint32_t off, len, addr;  // file offset, length, flash address of the bytes
  };
  struct Node {
    std::uint32_t ino = 0, parent = 0;
    std::string name;
    std::uint16_t mode = 0;
    std::uint32_t size = 0, mtime = 0, node_seq = 0, node_addr = 0;
    std::vector<Extent> ext;
    bool dir() const { return mode & kModeDir; }
  };
  struct Rec {
    std::uint32_t addr = 0, len = 0;  // whole record
    std::uint32_t seq = 0, txn = 0, ino = 0, a = 0, size = 0, aux = 0, victim = 0, mtime = 0;
    std::uint8_t type = 0, flags = 0;
    std::string name;
  };
  struct Block {
    enum class State { kFree, kDirty, kValid } state = State::kFree;
    std::uint32_t erase_count = 0, block_seq = 0;
    std::uint32_t tail = 0;  // append offset within the block
    bool closed = true;
    bool erased_known = false;  // erased by this volume since mounting (no check needed)
  };
  struct Fd {
    bool used = false;
    std::uint32_t ino = 0, pos = 0;
    unsigned flags = 0;
  };
  struct Dh {
    bool used = false;
    std::uint32_t ino = 0, index = 0;
  };

  // Flash access.
  int read_bytes(std::uint32_t addr, std::uint8_t* dst, std::uint32_t n) const;
  int program(std::uint32_t addr, const std::uint8_t* src, std::uint32_t n);
  int erase(std::uint32_t b);
  std::uint32_t block_addr(std::uint32_t b) const { return g_.base + b * g_.block_size; }
  std::uint32_t block_of(std::uint32_t addr) const { return (addr - g_.base) / g_.block_size; }

  // Log.
  int scan_block(std::uint32_t b, std::vector<Rec>* out, std::vector<Finding>* notes);
  void replay(std::vector<Rec> recs);
  void apply(const Rec& r);
  int append(Rec& r, const std::uint8_t* payload, std::uint32_t n, bool for_cleaning = false);
  int open_block(bool for_cleaning);
  int prepare_free(std::uint32_t b);
  int clean_block(std::uint32_t b);
  int pick_victim() const;
  // Where each inode's records lie: built once per liveness pass.
  struct InoIndex {
    std::map<std::uint32_t, std::set<std::uint32_t>> blocks;  // blocks holding non-delete records
    struct Data {
      std::uint32_t seq, end, block;
    };
    std::map<std::uint32_t, std::vector<Data>> data;  // data records: sequence, end offset, block
  };
  bool rec_live(const Rec& r, const InoIndex& ix) const;
  InoIndex index_inodes() const;
  std::vector<std::uint32_t> dead_per_block() const;
  std::uint32_t dead_bytes(std::uint32_t b) const { return dead_per_block()[b]; }
  std::uint32_t free_blocks() const;
  std::uint32_t capacity() const { return g_.block_size - g_.page_size; }

  // Tree.
  int resolve(std::uint32_t start, const std::string& path, std::uint32_t* parent, std::string* leaf,
              std::uint32_t* ino) const;
  const Node* find_child(std::uint32_t dir, const std::string& name) const;
  int write_node(const Node& n, std::uint32_t victim, bool more = false, std::uint32_t txn = 0);
  int write_delete(std::uint32_t ino);
  static void cut_extents(Node& n, std::uint32_t off, std::uint32_t len);
  static void trim_extents(Node& n, std::uint32_t size);
  bool is_open(std::uint32_t ino) const;

  FlashDriver& flash_;
  Geometry g_;
  std::function<std::uint32_t()> now_;
  bool mounted_ = false;
  std::vector<Block> blocks_;
  std::vector<Rec> recs_;                           // every valid record in flash
  std::set<std::uint32_t> canonical_;               // addresses of the records the state is built from
  std::map<std::uint32_t, std::uint32_t> pending_;  // seq -> address of an uncommitted transaction's records
  std::map<std::uint32_t, Node> nodes_;
  std::uint32_t next_seq_ = 1, next_ino_ = 2, next_block_seq_ = 1;
  int active_ = -1;
  std::vector<Fd> fds_;
  std::vector<Dh> dhs_;
  mutable std::vector<std::uint8_t> page_;  // read cache of one page
  mutable std::uint32_t page_addr_ = 0xFFFFFFFF;
  std::uint64_t user_bytes_ = 0, record_bytes_ = 0;
  std::vector<Finding> mount_notes_;
};

// An in-memory NOR volume image with the rules of NOR flash (programming only
// clears bits, erase sets a whole block), operation counting and power cuts:
// for tests, the benchmark and the check tool.
class RamFlash : public FlashDriver {
 public:
  explicit RamFlash(Geometry g = {});
  int write_byte(std::uint32_t addr, std::uint8_t value) override;
  int write_page(const std::uint8_t* src, std::uint32_t addr) override;
  int read_page(std::uint8_t* dst, std::uint32_t addr) override;
  int erase_block(std::uint32_t addr) override;
  int page_erased(std::uint32_t addr) override;

  std::vector<std::uint8_t>& image() { return mem_; }
  const Geometry& geometry() const { return g_; }

  // The nth modifying operation from now (1-based) is cut: a page write
  // programs its first half and half the bits of the word after it, a byte
  // write clears half its bits, an erase erases the first half of the block;
  // afterwards the flash is unpowered (further modifications are ignored and
  // fail) until power_on().
  void cut_at(std::uint64_t nth) { cut_at_ = ops_ + nth; }
  void power_on() {
    powered_ = true;
    cut_at_ = 0;
  }
  bool powered() const { return powered_; }
  std::uint64_t ops() const { return ops_; }
  // Reads fail (for a transient-failure test) while set.
  void fail_reads(bool on) { fail_reads_ = on; }

  // Operation statistics and a busy-time model (word program 10 us, block
  // erase 700 ms, as the handset's NOR flash).
  struct Stats {
    std::uint64_t page_writes = 0, byte_writes = 0, erases = 0, words_programmed = 0;
    double busy_us() const { return words_programmed * 10.0 + erases * 700000.0; }
  } stats;

 private:
  bool modify_allowed(bool* cut);
  Geometry g_;
  std::vector<std::uint8_t> mem_;
  std::uint64_t ops_ = 0, cut_at_ = 0;
  bool powered_ = true, fail_reads_ = false;
};

}  // namespace norfs
