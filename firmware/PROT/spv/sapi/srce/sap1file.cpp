// SIM access process: the files it serves, what the card told about them, and
// the access verdicts other modules ask for (upv1_13TestAllAccessFiles) with
// the card type of EF AD (acc3_20GetSimConfig).
#include <cstring>

#include "accessi.h"
#include "sapi.h"
#include "upvi.h"

namespace {

struct t_sap_FileDef {
  u8 v_Index;
  u8 v_Service;  // service of EF SST the file depends on, 0 for a mandatory file
  u8 v_PathLen;
  u16 a_Path[SAP_PATH_MAX];
};

constexpr t_sap_FileDef k_Files[] = {
    {SAP_FILE_PLMNSEL, 7, 3, {0x3F00, 0x7F20, 0x6F30}},
    {SAP_FILE_KC_GPRS, 38, 3, {0x3F00, 0x7F20, 0x6F52}},
    {SAP_FILE_LOCI_GPRS, 38, 3, {0x3F00, 0x7F20, 0x6F53}},
    {SAP_FILE_KC, 0, 3, {0x3F00, 0x7F20, 0x6F20}},
    {SAP_FILE_HPLMN, 0, 3, {0x3F00, 0x7F20, 0x6F31}},
    {SAP_FILE_BCCH, 0, 3, {0x3F00, 0x7F20, 0x6F74}},
    {SAP_FILE_ACC, 0, 3, {0x3F00, 0x7F20, 0x6F78}},
    {SAP_FILE_FPLMN, 0, 3, {0x3F00, 0x7F20, 0x6F7B}},
    {SAP_FILE_LOCI, 0, 3, {0x3F00, 0x7F20, 0x6F7E}},
    {SAP_FILE_ACTING_HPLMN, 0, 4, {0x3F00, 0x7F66, 0x5F30, 0x4F34}},
};
constexpr u8 k_FileCount = sizeof k_Files / sizeof k_Files[0];

t_sap_FileAccess a_sap_Files[k_FileCount];
u8 a_sap_ServiceTable[16];  // EF SST, services 1 to 64
u8 v_sap_ServiceTableLen = 0;

int Slot(u8 vp_Index) {
  for (u8 i = 0; i < k_FileCount; ++i)
    if (k_Files[i].v_Index == vp_Index) return i;
  return -1;
}

// An access condition met in this session: always, or CHV1 when it is disabled
// or was verified. CHV2 and the administrative conditions are never met here.
bool Granted(u8 vp_Condition) {
  if (vp_Condition == 0) return true;
  if (vp_Condition == 1) return v_sap_Chv1Enabled == 0 || v_sap_Chv1Verified != 0;
  return false;
}

}  // namespace

u8 v_sap_Chv1Verified = 0;
u8 v_sap_Chv1Enabled = 1;
u8 v_sap_SimConfig = 0;
u8 v_sap_SessionReading = 0;

u8 sap1_01FilePath(u8 vp_Index, const u16** pp_Path) {
  const int s = Slot(vp_Index);
  if (s < 0) return 0;
  *pp_Path = k_Files[s].a_Path;
  return k_Files[s].v_PathLen;
}

void sap1_02RecordEfResponse(u8 vp_Index, const u8* pp_Rsp, u16 vp_Length) {
  const int s = Slot(vp_Index);
  // Octets 3-4 size, 9-11 access conditions, 12 status (GSM 11.11 9.2.1).
  if (s < 0 || pp_Rsp == nullptr || vp_Length < 14) return;
  t_sap_FileAccess& f = a_sap_Files[s];
  f.v_Known = 1;
  f.v_Size = static_cast<u16>(pp_Rsp[2] << 8 | pp_Rsp[3]);
  f.v_Read = static_cast<u8>(pp_Rsp[8] >> 4);
  f.v_Update = static_cast<u8>(pp_Rsp[8] & 0x0F);
  f.v_Status = pp_Rsp[11];
}

void sap1_03RecordDfGsmResponse(const u8* pp_Rsp, u16 vp_Length) {
  // Octet 14, file characteristics: bit 8 set = CHV1 disabled (GSM 11.11 9.2.1).
  if (pp_Rsp == nullptr || vp_Length < 14) return;
  v_sap_Chv1Enabled = (pp_Rsp[13] & 0x80) != 0 ? 0 : 1;
}

void sap1_04RecordServiceTable(const u8* pp_Sst, u16 vp_Length) {
  v_sap_ServiceTableLen =
      static_cast<u8>(vp_Length < sizeof a_sap_ServiceTable ? vp_Length : sizeof a_sap_ServiceTable);
  if (v_sap_ServiceTableLen != 0) std::memcpy(a_sap_ServiceTable, pp_Sst, v_sap_ServiceTableLen);
}

void sap1_05RecordAdministrativeData(const u8* pp_Ad, u16 vp_Length) {
  v_sap_SimConfig = vp_Length >= 1 ? pp_Ad[0] : 0;
}

void sap1_06ForgetCard() {
  std::memset(a_sap_Files, 0, sizeof a_sap_Files);
  v_sap_ServiceTableLen = 0;
  v_sap_Chv1Verified = 0;
  v_sap_Chv1Enabled = 1;
  v_sap_SimConfig = 0;
  v_sap_SessionReading = 0;
}

bool sap1_08ServiceAvailable(u8 vp_Service) {
  // Service n: bits 2(n-1) (allocated) and 2(n-1)+1 (activated) of the table (GSM 11.11 10.3.7).
  if (vp_Service == 0) return true;
  const u16 bit = static_cast<u16>((vp_Service - 1) * 2);
  if (bit / 8 >= v_sap_ServiceTableLen) return false;
  return ((a_sap_ServiceTable[bit / 8] >> (bit % 8)) & 0x03) == 0x03;
}

u8 sap1_07Verdict(u16 vp_IndexAndUpdateFlag) {
  const bool update = (vp_IndexAndUpdateFlag & 0x8000u) != 0;
  const u16 index = vp_IndexAndUpdateFlag & 0x7FFF;
  const int s = index <= 0xFF ? Slot(static_cast<u8>(index)) : -1;
  if (s < 0) return 0;
  // While the session is being read a request waits for it and is then
  // judged by the card's answers: the file is not refused in advance.
  if (v_sap_SessionReading != 0) return 2;
  if (a_sap_Files[s].v_Known == 0) return 0;
  const t_sap_FileAccess& f = a_sap_Files[s];
  if (!sap1_08ServiceAvailable(k_Files[s].v_Service)) return 1;
  // An invalidated file may be read only when its status says so, and never updated.
  if ((f.v_Status & 0x01) == 0 && (update || (f.v_Status & 0x04) == 0)) return 1;
  return Granted(update ? f.v_Update : f.v_Read) ? 2 : 1;
}

u8 upv1_13TestAllAccessFiles(u16 vp_FileIndex) { return sap1_07Verdict(vp_FileIndex); }

u8 acc3_20GetSimConfig() { return v_sap_SimConfig; }
