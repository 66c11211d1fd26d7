// Fuzz target: a NAND chip image (a formatted volume with files, its pages
// changed by the input) is mounted and then checked, listed and read, or
// written; nothing read from the chip may crash the stack or keep it looping.
// Input: one byte choosing what follows the mount (the check, the listing with
// its reads, or a write: one each, so an input costs one mount and one of them),
// then records of a 2-byte page choice and up to 528 bytes XORed into that page
// (choices below 0x8000 pick one of the volume's written pages, others any page
// of the chip).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/nand_flash.h"
#include "fdm.h"
#include "nffs.h"
#include "nftl.h"

namespace {

void power_on(board::NandFlash& chip) {
  chip.power_on();
  fdm_PowerOnReset();
  ftl_PowerOnReset();
  nffs_PowerOnReset();
}

void put(const char* path, const std::string& data) {
  int fid;
  if (nffs_OpenFile(path, "wb", &fid) != FFS_SUCCESS) return;
  u32 done;
  nffs_WriteFile(fid, data.data(), static_cast<u32>(data.size()), &done);
  nffs_CloseFile(fid);
}

struct Bench {
  board::NandFlash chip;
  board::NandFlash::Image base;
  std::vector<unsigned> written;  // pages of the base image that are not blank
  Bench() {
    board::the_board().bus.map(board::map::kNandBase, board::map::kNandSize, &chip, "nand");
    power_on(chip);
    nffs_FormatVol(0);
    nffs_MountVol(0);
    nffs_CreateDir("/app");
    nffs_CreateDir("/app/sms");
    put("/app/tfsVersionCode.tfs", "TFS3.0_R318_0001");
    put("/app/sms/a.dat", std::string(20000, 'a'));
    for (int i = 0; i < 12; ++i)
      put(("/app/f" + std::to_string(i)).c_str(), std::string(static_cast<std::size_t>(i * 5), 'x'));
    nffs_UmountVol(0);
    base = chip.image();
    for (unsigned b = 0; b < board::NandFlash::kBlocks; ++b)
      if (!base.blocks[b].empty())
        for (unsigned p = 0; p < board::NandFlash::kPagesPerBlock; ++p) {
          const auto page = chip.page(b * board::NandFlash::kPagesPerBlock + p);
          for (auto v : page)
            if (v != 0xFF) {
              written.push_back(b * board::NandFlash::kPagesPerBlock + p);
              break;
            }
        }
  }
};

void walk(const std::string& dir, unsigned depth, unsigned& budget) {
  int h;
  if (depth > 8 || nffs_OpenDir(dir.c_str(), &h) != FFS_SUCCESS) return;
  char name[44];
  TFS_FILE_INFO info{};
  std::vector<std::pair<std::string, bool>> entries;
  while (budget > 0 && nffs_ReadDir(h, name, &info) == FFS_SUCCESS) {
    --budget;
    name[43] = 0;
    entries.push_back({dir + "/" + name, info.type == NFFS_STATUS_DIR});
  }
  nffs_CloseDir(h);
  for (const auto& [path, is_dir] : entries) {
    if (is_dir) {
      walk(path, depth + 1, budget);
      continue;
    }
    int fid;
    if (nffs_OpenFile(path.c_str(), "rb", &fid) != FFS_SUCCESS) continue;
    std::uint8_t buf[4096];
    u32 got = 0;
    nffs_ReadFile(fid, buf, sizeof buf, &got);
    nffs_CloseFile(fid);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bench bench;
  if (size < 1) return 0;
  board::NandFlash& chip = bench.chip;
  chip.set_image(bench.base);
  const unsigned action = data[0] % 3;
  std::size_t i = 1;
  while (i + 2 <= size) {
    const unsigned choice = static_cast<unsigned>(data[i] << 8 | data[i + 1]);
    i += 2;
    const unsigned page = choice < 0x8000 ? bench.written[choice % bench.written.size()]
                                          : (choice & 0x7FFF) * 2 % board::NandFlash::kPages;
    auto bytes = chip.page(page);
    const std::size_t n = size - i < bytes.size() ? size - i : bytes.size();
    for (std::size_t k = 0; k < n; ++k) bytes[k] ^= data[i + k];
    chip.poke_page(page, bytes.data());
    i += n;
  }
  power_on(chip);
  if (nffs_MountVol(0) != FFS_SUCCESS) return 0;
  if (action == 0) {
    u32 repairs = 0;
    nffs_Check(0, &repairs);
  } else if (action == 1) {
    unsigned budget = 40;
    walk("", 0, budget);
  } else {
    put("/fuzz", std::string(600, 'f'));  // more than one page, a few clusters
  }
  return 0;
}
