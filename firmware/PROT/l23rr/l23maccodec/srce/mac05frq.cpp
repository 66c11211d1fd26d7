// Frequency helpers of the MAC: bands of ARFCNs, bitmap selection over a frequency list and the
// merge of reference frequency lists.
#include "basictypes.h"
#include "din3def.h"
#include "maccodec.h"
#include "maccodec_int.h"

u8 mac05_18ArfcnInWhichBand(u16 vp_Arfcn) {
  const u16 a = static_cast<u16>(vp_Arfcn & 0x7FFF);
  const bool pcs = (vp_Arfcn & MAC_PCS_MARK) != 0;
  if (!pcs && a >= 512 && a <= 885) return MAC_BAND_1800;
  if (pcs && a >= 512 && a <= 810) return MAC_BAND_1900;
  if (!pcs && (a <= 124 || (a >= 975 && a <= 1023))) return MAC_BAND_900;
  if (!pcs && a >= 128 && a <= 251) return MAC_BAND_850;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_UNKNOWN_BAND);
  return MAC_BAND_NONE;
}

bool mac05_31AllocInOneBand(const t_mac_MobileAllocation* sp_Ma) {
  if (sp_Ma->v_NbFreq == 0 || sp_Ma->v_NbFreq == MAC_ABSENT8) return true;
  const u8 band = mac05_18ArfcnInWhichBand(sp_Ma->a_Freq[0]);
  if (band == MAC_BAND_NONE) return false;
  for (u32 i = 1; i < sp_Ma->v_NbFreq && i < MAC_NB_FREQ; ++i) {
    if (mac05_18ArfcnInWhichBand(sp_Ma->a_Freq[i]) != band) return false;
  }
  return true;
}

void mac05_05DecodeBitmap(u32 vp_NbBits, const u8* pp_Bitmap, const u16* pp_List, u16* pp_Out, u8 vp_RightAligned) {
  for (u32 i = 0; i < MAC_NB_FREQ; ++i) pp_Out[i] = MAC_ABSENT16;
  u32 listLen = 0;
  while (listLen < MAC_NB_FREQ && pp_List[listLen] != MAC_ABSENT16) ++listLen;
  const u32 n = vp_NbBits < listLen ? vp_NbBits : listLen;
  const u32 lastOctet = (vp_NbBits + 7) / 8 - 1;
  u32 out = 0;
  for (u32 i = 0; i < n; ++i) {
    // Frequency i belongs to the i-th bit counted back from the bitmap's last bit.
    u32 bit;
    if (vp_RightAligned != 0) {
      bit = (pp_Bitmap[lastOctet - i / 8] >> (i % 8)) & 1u;
    } else {
      const u32 p = vp_NbBits - 1 - i;
      bit = (pp_Bitmap[p / 8] >> (7 - p % 8)) & 1u;
    }
    if (bit != 0) pp_Out[out++] = pp_List[i];
  }
}

void mac05_07GetFreqListFromRflNumbers(u16* pp_Out, u8 vp_Count, const u8* pp_Numbers, const t_mac_CellInfo* sp_Cell) {
  // Working list of every ARFCN of the named lists, ascending and without duplicates.
  u16 work[MAC_NB_RFL * MAC_NB_FREQ];
  u32 n = 0;
  for (u32 k = 0; k < vp_Count && k < MAC_NB_RFL; ++k) {
    for (u32 l = 0; l < MAC_NB_RFL; ++l) {
      const t_mac_RefFreqList& rfl = sp_Cell->a_RefFreqLists[l];
      if (rfl.v_RflNumber != pp_Numbers[k]) continue;
      for (u32 f = 0; f < MAC_NB_FREQ && rfl.a_Freq[f] != MAC_ABSENT16; ++f) {
        const u16 a = rfl.a_Freq[f];
        u32 pos = 0;
        while (pos < n && work[pos] < a) ++pos;
        if (pos < n && work[pos] == a) continue;
        for (u32 m = n; m > pos; --m) work[m] = work[m - 1];
        work[pos] = a;
        ++n;
      }
      break;
    }
  }
  for (u32 i = 0; i < MAC_NB_FREQ; ++i) pp_Out[i] = i < n ? work[i] : MAC_ABSENT16;
}

void mac05_17InitializeNbFreq(t_mac_MobileAllocation* sp_Ma) {
  u8 n = 0;
  while (n < MAC_NB_FREQ && sp_Ma->a_Freq[n] != MAC_ABSENT16) ++n;
  sp_Ma->v_NbFreq = n;
}

void mac05_04RemoveFreqFromFreqList(u16* pp_List, u8 vp_Position) {
  if (vp_Position >= MAC_NB_FREQ) return;
  for (u32 i = vp_Position; i + 1 < MAC_NB_FREQ; ++i) pp_List[i] = pp_List[i + 1];
  pp_List[MAC_NB_FREQ - 1] = MAC_ABSENT16;
}
