// The layer-3 utilities' bit writer: ORs a field into a zeroed buffer.
#include "basictypes.h"
#include "l23guf.h"

// Refuses an empty, over-wide or overrunning field with 0 before any write; otherwise returns the
// position just behind it, for the next call.
u32 guf5_12Put1to32Bits(u8* pp_O_Destination, u32 vp_PosOfInsertion, u32 vp_ElementValue, u32 vp_ElementLength,
                        u32 vp_MaxBytesInMsg) {
  if (vp_ElementLength == 0 || vp_ElementLength > 32) return 0;
  // Summed in 64 bits, so a huge position cannot wrap past the size check.
  const u64 end = static_cast<u64>(vp_PosOfInsertion) + vp_ElementLength;
  if (end > static_cast<u64>(vp_MaxBytesInMsg) * 8) return 0;
  for (u32 i = 0; i < vp_ElementLength; ++i) {
    const u32 q = vp_PosOfInsertion + i;
    // Position 10 sets 0x20 in octet 1.
    if ((vp_ElementValue >> (vp_ElementLength - 1 - i)) & 1u)
      pp_O_Destination[q >> 3] |= static_cast<u8>(0x80u >> (q & 7));
  }
  return static_cast<u32>(end);
}
