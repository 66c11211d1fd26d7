// The serving cell the MAC codec tests and fuzz targets decode against.
#pragma once

#include <cstring>

#include "basictypes.h"
#include "maccodec.h"
#include "rrm57sys.h"

namespace mac_cell {

// RR's frequency-list decoder, as the MAC process hands it to the codec.
inline void RrFreqList(const u8* pp_Ie, u8 vp_Len, u16* pp_Out, u8 vp_Capacity, u8 vp_Band) {
  rrm57_47DecodeFreqListOnly(pp_Ie, vp_Len, pp_Out, vp_Capacity, 0, vp_Band);
}

// A GSM 900 cell: reference lists 1 {10, 20, 30, 40} and 2 {20, 50, 60}, cell allocation
// {1, 2, 3, 4, 5, 6, 7, 8}, allocation number 3 stored (ARFCNs 5 and 6), PSI2 change mark 2.
struct Cell {
  t_mac_CellInfo info;
  t_mac_CodecEnv env;
  Cell() {
    std::memset(&info, 0xFF, sizeof info);
    info.a_RefFreqLists[0].v_RflNumber = 1;
    const u16 l1[] = {10, 20, 30, 40}, l2[] = {20, 50, 60};
    std::memcpy(info.a_RefFreqLists[0].a_Freq, l1, sizeof l1);
    info.a_RefFreqLists[1].v_RflNumber = 2;
    std::memcpy(info.a_RefFreqLists[1].a_Freq, l2, sizeof l2);
    for (u16 i = 0; i < 8; ++i) info.a_CellAllocation[i] = static_cast<u16>(i + 1);
    t_mac_MobileAllocation& ma = info.a_MobileAllocations[0];
    ma.v_MaNumber = 3;
    ma.v_Maio = 0;
    ma.v_Hsn = 9;
    ma.a_Freq[0] = 5;
    ma.a_Freq[1] = 6;
    ma.v_NbFreq = 2;
    ma.v_FreqBand = MAC_BAND_900;
    info.v_ChangeMark = 2;
    std::memset(&env, 0, sizeof env);
    env.p_Cell = &info;
    env.v_ReceivedCtrlBlockFn = 100;
    env.v_ReceivedCtrlBlockTn = 3;
    env.v_CellBand = MAC_BAND_900;
    env.v_RadioPrio = 1;
    env.p_FreqListDecoder = RrFreqList;
    env.s_Own.v_Tlli = 0xFFFFFFFF;
    env.s_Own.v_UpTfi = env.s_Own.v_DwTfi = 0xFF;
  }
};

}  // namespace mac_cell
