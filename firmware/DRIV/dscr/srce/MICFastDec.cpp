// Body decoding of MF04 pictures: literals and runs of 3 to 17 pixels chosen
// by one flag bit per item, with 4-bit run counts.
#include "micdec.h"

u8 FastDecoder(const u8* s, u32 n, u8* d, u32 v_DstBytes) {
  if (n < MIC_VALUES_OFFSET + 2) return MIC_BAD_LENGTHS;
  const u32 v_Items = static_cast<u32>(s[10] << 8 | s[11]);
  const u32 v_ValuesEnd = MIC_VALUES_OFFSET + v_Items;
  const u32 v_P = (v_ValuesEnd + 3u) & ~3u;
  if (v_P + 4 > n) return MIC_BAD_LENGTHS;
  const u32 v_F = static_cast<u32>(s[v_P + 2] << 8 | s[v_P + 3]);
  const u32 v_Flags = v_P + 4, v_Counts = v_P + 6 + v_F;
  if (v_Counts > n || v_Items > 8 * (v_F + 2)) return MIC_BAD_LENGTHS;

  const u8* p_Value = s + MIC_VALUES_OFFSET;
  u32 v_Out = 0, v_Count = v_Counts;
  bool v_High = true;
  for (u32 i = 0; i < v_Items; ++i) {
    const bool v_Run = (s[v_Flags + i / 8] >> (i % 8)) & 1;
    const u8 v_Index = p_Value[i];
    if (!v_Run) {
      if (v_Out >= v_DstBytes) return MIC_BAD_BODY;
      d[v_Out++] = v_Index;
      continue;
    }
    if (v_Count >= n) return MIC_BAD_BODY;
    u32 c = v_High ? s[v_Count] >> 4 : s[v_Count] & 0x0F;
    if (!v_High) ++v_Count;
    v_High = !v_High;
    const u32 v_Length = c + 2 < 3 ? 3 : c + 2;
    if (v_Length > v_DstBytes - v_Out) return MIC_BAD_BODY;
    for (u32 k = 0; k < v_Length; ++k) d[v_Out++] = v_Index;
  }
  return v_Out == v_DstBytes ? MIC_OK : MIC_BAD_BODY;
}
