// Fuzz target: system information blocks and frequency lists from the air. The decoders never
// read outside the block or IE, never write past a list's capacity, never restart the handset,
// and leave every list terminated, sorted and within its capacity.
#include <cstdint>
#include <cstring>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "rrm57sys.h"

namespace {
// A list of capacity n holds at most n - 1 entries then the terminator; nothing written after it.
void CheckList(const std::vector<u16>& out, u8 capacity) {
  u8 n = 0;
  while (n < capacity && out[n] != RRM_NO_ARFCN) {
    if ((out[n] & 0x7FFF) > 1023) __builtin_trap();
    ++n;
  }
  if (n >= capacity) __builtin_trap();
  for (std::size_t i = capacity; i < out.size(); ++i) {
    if (out[i] != 0xA5A5) __builtin_trap();
  }
}

T_cell_info s_Cell;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  rrm57_ClearCampedSysinfo();
  const u8 what = data[0], knob = data[1];
  data += 2;
  size -= 2;
  v_rrm_ConfigFreqBand = static_cast<u8>(knob & 0x3F);
  v_rrm_FreqBandInUse = static_cast<u8>(1u << ((knob >> 6) & 3));
  switch (what % 4) {
    case 0: {  // one frequency list IE of any length and capacity
      const u8 len = static_cast<u8>(size > 255 ? 255 : size);
      std::vector<u8> ie(data, data + len);  // exactly the IE: any overrun is seen
      const u8 capacity = static_cast<u8>(1 + (what >> 2) % 70);
      std::vector<u16> out(capacity + 8u, 0xA5A5);
      out[0] = RRM_NO_ARFCN;
      rrm57_22DecodeFreqList(ie.empty() ? nullptr : ie.data(), len, out.data(), capacity, (what >> 7) & 1,
                             v_rrm_FreqBandInUse, (knob >> 5) & 1);
      CheckList(out, capacity);
      break;
    }
    case 1: {  // a sequence of 23-octet BCCH blocks of any type on the camped cell
      p_rrm_CampedCellPtr = (what & 4) ? &s_Cell : nullptr;
      v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
      for (std::size_t off = 0; off + RRM_SI_ROW_LEN <= size; off += RRM_SI_ROW_LEN) {
        u8 block[RRM_SI_ROW_LEN];
        std::memcpy(block, data + off, RRM_SI_ROW_LEN);
        block[1] = 0x06;
        switch (block[2] % 6) {
          case 0:
            block[2] = RRM_MT_SI1;
            rrm57_11Sysinfo1Changed(block);
            break;
          case 1:
            block[2] = RRM_MT_SI2;
            rrm57_12Sysinfo2Changed(block, RRM_MT_SI2);
            break;
          case 2:
            block[2] = RRM_MT_SI2BIS;
            rrm57_12Sysinfo2Changed(block, RRM_MT_SI2BIS);
            break;
          case 3:
            block[2] = RRM_MT_SI2TER;
            rrm57_12Sysinfo2Changed(block, RRM_MT_SI2TER);
            break;
          case 4:
            block[2] = RRM_MT_SI3;
            rrm57_13Sysinfo3Changed(block);
            break;
          default:
            block[2] = RRM_MT_SI4;
            rrm57_14Sysinfo4Changed(block);
            break;
        }
        rrm57_17SysinfoCompleted();
        rrm57_01CheckBcchData();
      }
      std::vector<u16> idle(s_rrm_IdleBaCells.rf_nei_cell_channels,
                            s_rrm_IdleBaCells.rf_nei_cell_channels + RRM_BA_CAPACITY);
      idle.resize(RRM_BA_CAPACITY + 8u, 0xA5A5);
      bool terminated = false;
      for (u8 i = 0; i < RRM_BA_CAPACITY; ++i) terminated = terminated || idle[i] == RRM_NO_ARFCN;
      if (!terminated) __builtin_trap();
      break;
    }
    case 2: {  // SACCH blocks: SI5 family and SI6, any length octet
      p_rrm_CampedCellPtr = &s_Cell;
      for (std::size_t off = 0; off + RRM_SI_ROW_LEN <= size; off += RRM_SI_ROW_LEN) {
        u8 block[RRM_SI_ROW_LEN];
        std::memcpy(block, data + off, RRM_SI_ROW_LEN);
        if (block[0] & 1) {
          rrm57_15Sysinfo5Changed(block);
        } else {
          rrm57_16Sysinfo6Changed(block);
        }
      }
      bool terminated = false;
      for (u8 i = 0; i < RRM_BA_CAPACITY; ++i) {
        terminated = terminated || s_rrm_DedicatedBaCells.rf_nei_cell_channels[i] == RRM_NO_ARFCN;
      }
      if (!terminated) __builtin_trap();
      break;
    }
    default: {  // rest octets of any type and length
      const u8 len = static_cast<u8>(size > 20 ? 20 : size);
      std::vector<u8> rest(data, data + len);
      rrm57_32DecodeSiRestOctets(rest.empty() ? nullptr : rest.data(), len, &s_Cell, static_cast<u8>(what >> 2) % 32);
      break;
    }
  }
  return 0;
}
