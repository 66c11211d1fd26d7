// Paths of the file table's files from the MF.
#include "sapi.h"
#include "upvsap.h"

u8 sap1_01PathFromMf(u8 vp_Index, u8* pp_Path, u8 vp_Max) {
  if (vp_Index >= UPV_SVC_CHV1_DISABLE || vp_Max == 0) return 0;
  // From the target up to the MF, then reversed.
  u8 up[6];
  u8 n = 0, at = vp_Index;
  for (;;) {
    if (n == sizeof up) return 0;
    up[n++] = at;
    if (at == UPV_MF) break;
    u8 parent = UPV_MF;
    if (!upv1_ParentDirectory(at, &parent)) return 0;
    at = parent;
  }
  if (n > vp_Max) return 0;
  for (u8 i = 0; i < n; ++i) pp_Path[i] = up[n - 1 - i];
  return n;
}

t_sap_SwKind sap1_02StatusWords(u8 vp_Sw1, u8 vp_Sw2) {
  switch (vp_Sw1) {
    case 0x90:
      return vp_Sw2 == 0x00 ? SAP_SW_OK : SAP_SW_FAILED;
    case 0x92:
      return vp_Sw2 < 16 ? SAP_SW_OK : SAP_SW_FAILED;
    case 0x91:
      return SAP_SW_PROACTIVE;
    case 0x9F:
      return SAP_SW_MORE;
    case 0x9E:
      return SAP_SW_MORE_ERROR;
    default:
      return SAP_SW_FAILED;
  }
}
