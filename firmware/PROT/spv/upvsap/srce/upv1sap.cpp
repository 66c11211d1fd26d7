// SIM file table, access rights and the SIM access request builders.
#include <cstring>

#include "din3def.h"
#include "rtkconf.h"
#include "upvsap.h"

namespace {

// Keeps one status word for each indexed SIM file or service, decides from it whether a read or
// write may go ahead, and builds the messages that carry such requests. upv1_1InitFileTable fills
// the table with "not yet known" states, and later card answers fill it in through
// upv1_20FileStatusUpdate for file headers and upv1_6SmcSvcSetup for the service lists.
// upv1_9TestSimAccessFile turns that state and the CHV states into a verdict and names the process
// to ask, the card's or the flash copy's. The four "Allowed" builders at the end send only if that
// verdict permits it. The SIM phase must be set after the table is reset and before card answers
// are fed in, because both update functions depend on it.
constexpr u16 k_Header = sizeof(t_MsgHeader);

// Field positions of a row's second word.
constexpr unsigned k_ActShift = 14, k_InvShift = 12, k_Bit3Shift = 10, k_MandatoryBit = 8, k_ReadShift = 4;

// The card's file identifiers by index (GSM 11.11 clause 10) and the mandatory files.
struct t_upv_Row {
  // Identifiers are not unique: 0x6F63 stands at index 60 under DF GSM and at index 66 under 7F43.
  // The row index is therefore the key everywhere, and the identifier alone does not find a file.
  u16 v_Fid;
  // Copied into bit 8 of the state word, which lets a valid file header activate the file without
  // an entry in the service table.
  bool v_Mandatory;
};
// Row order is fixed by the index numbers written out in upv1_ParentDirectory, upv1_7ServicesInit,
// upv1_6SmcSvcSetup and k_Services. Inserting or moving a row shifts them all, so new rows need
// those ranges changed too.
constexpr t_upv_Row k_Rows[UPV_NB_FILES] = {{0x3F00, true},
                                            {0x7F10, true},
                                            {0x7F66, false},
                                            {0x7F20, true},
                                            {0x7F43, false},
                                            {0x7F40, false},
                                            {0x7F21, false},
                                            {0x5F30, false},
                                            // Under the MF.
                                            {0x2FE2, true},
                                            {0x2FE6, false},
                                            {0x2F05, false},
                                            // DF TELECOM.
                                            {0x6F3A, false},
                                            {0x6F3B, false},
                                            {0x6F3C, false},
                                            {0x6F3D, false},
                                            {0x6F40, false},
                                            {0x6F47, false},
                                            {0x6F49, false},
                                            {0x6F4A, false},
                                            {0x6F4B, false},
                                            {0x6F4C, false},
                                            {0x6F4D, false},
                                            {0x6F4E, false},
                                            {0x6F42, false},
                                            {0x6F43, false},
                                            // 7F66.
                                            {0x6FD2, false},
                                            // DF GSM.
                                            {0x6F2C, false},
                                            {0x6F30, false},
                                            {0x6F32, false},
                                            {0x6F3E, false},
                                            {0x6F3F, false},
                                            {0x6F41, false},
                                            {0x6F45, false},
                                            {0x6F46, false},
                                            {0x6F48, false},
                                            {0x6F52, false},
                                            {0x6F53, false},
                                            {0x6F37, false},
                                            {0x6F39, false},
                                            {0x6FB7, false},
                                            {0x6F16, false},
                                            {0x6F15, false},
                                            {0x6F12, false},
                                            {0x6F18, false},
                                            {0x6F19, false},
                                            {0x6F14, false},
                                            {0x6F17, false},
                                            {0x6F13, false},
                                            {0x6F11, false},
                                            {0x6F05, true},
                                            {0x6F07, true},
                                            {0x6F20, true},
                                            {0x6F31, true},
                                            {0x6F38, true},
                                            {0x6F74, true},
                                            {0x6F78, true},
                                            {0x6F7B, true},
                                            {0x6F7E, true},
                                            {0x6FAD, true},
                                            {0x6FAE, true},
                                            {0x6F63, false},
                                            {0x6FC5, false},
                                            {0x6FC6, false},
                                            // 7F43, 7F40, 5F30.
                                            {0x6F60, false},
                                            {0x6F61, false},
                                            {0x6F62, false},
                                            {0x6F63, false},
                                            {0x6F64, false},
                                            {0x6F9B, false},
                                            {0x4F34, false},
                                            // Services without a file of their own.
                                            {0, false},
                                            {0, false},
                                            {0, false},
                                            {0, false},
                                            {0, false},
                                            {0, false},
                                            {0, false},
                                            {0, false},
                                            {0, false},
                                            {0, false},
                                            {0, false}};

// Services of the SIM service table (GSM 11.11 10.3.7) and the file indexes
// each one activates; services numbered above 13 and those marked exist only
// from phase 2.
struct t_upv_Service {
  // Counted from 1, as ServiceOn subtracts 1 to find the bit pair.
  u8 v_Service;
  bool v_Phase2;
  // Unused places are zero by aggregate initialisation. Index 0 is the MF, which no service
  // controls, so it can serve as the empty mark.
  u8 a_Files[4];  // 0 ends the list
};
// A service may have several rows when its files depend on the phase: service 4 activates
// UPV_EF_SMS on any card, and UPV_EF_SMSS as well from phase 2.
constexpr t_upv_Service k_Services[] = {
    {1, false, {UPV_SVC_CHV1_DISABLE}},
    {2, false, {UPV_EF_ADN}},
    {3, true, {UPV_EF_FDN}},
    {4, false, {UPV_EF_SMS}},
    {4, true, {UPV_EF_SMSS}},
    {5, false, {UPV_EF_ACMMAX, UPV_EF_ACM, UPV_EF_PUCT, UPV_SVC_AOC}},
    {6, false, {14}},
    {7, false, {UPV_EF_PLMNSEL}},
    {9, false, {UPV_EF_MSISDN}},
    {10, false, {18}},
    {11, false, {19}},
    {12, false, {UPV_EF_SMSP}},
    {14, true, {UPV_EF_CBMI}},
    {15, true, {29}},
    {16, true, {30}},
    {17, true, {UPV_EF_SPN}},
    {18, true, {17}},
    {19, true, {20}},
    {25, true, {34}},
    // The toolkit's services: data download via SMS-PP, menu selection, call control,
    // proactive SIM (the toolkit, the access process and the SMS supervisor read entries 71-77).
    {26, true, {72}},
    {27, true, {73}},
    {28, true, {75}},
    {29, true, {71}},
    {31, true, {UPV_EF_BDN}},
    {32, true, {22}},
    {33, true, {26}},
    {34, true, {28}},
    {35, true, {16}},
    {37, true, {77}},  // MO short-message control
    {41, true, {76}},  // USSD string objects in call control
    {38, true, {UPV_EF_KC_GPRS, UPV_EF_LOCI_GPRS}},
    {51, true, {UPV_EF_PNN}},
    {52, true, {UPV_EF_OPL}},
};

// Each service has two bits, four services to an octet, lowest first, and both bits must be set.
// Service 5 gives bit 8, so octet 1, bits 0 and 1. A service beyond the received length counts as
// off, which also keeps a null table with length 0 from being read.
bool ServiceOn(const u8* pp_Sst, u16 vp_Length, u8 vp_Service) {
  const unsigned bit = (vp_Service - 1u) * 2u;
  if (bit / 8 >= vp_Length) return false;
  return ((pp_Sst[bit / 8] >> (bit % 8)) & 3u) == 3u;
}

// Replaces one field and leaves the rest of the word alone. The value is masked first so that it
// cannot spill into the neighbouring field, and an index outside the table is ignored.
void SetField(u8 vp_Index, unsigned vp_Shift, u16 vp_Mask, u16 vp_Value) {
  if (vp_Index >= UPV_NB_FILES) return;
  u16& f = a_upv_StatusOfFile[vp_Index].v_Fields;
  f = static_cast<u16>((f & ~(vp_Mask << vp_Shift)) | ((vp_Value & vp_Mask) << vp_Shift));
}
// An index outside the table reads as 0, the same as a state that is not yet known.
u8 Field(u8 vp_Index, unsigned vp_Shift, u16 vp_Mask) {
  return vp_Index < UPV_NB_FILES ? static_cast<u8>((a_upv_StatusOfFile[vp_Index].v_Fields >> vp_Shift) & vp_Mask) : 0;
}

// Both ends are included. The counter is wider than u8 so that the loop would still end with a
// last index of 255.
void SetRange(u8 vp_First, u8 vp_Last, u8 vp_Value) {
  for (unsigned i = vp_First; i <= vp_Last; ++i) upv1_SetActivation(static_cast<u8>(i), vp_Value);
}

// Turns an access condition into a verdict whose low nibble is 2 for granted and 1 for refused.
// The high nibble tells which code is concerned: 66 is 0x42 and 65 is 0x41 for CHV1, 130 is 0x82
// and 129 is 0x81 for CHV2. Condition 0 needs no code, and conditions from 3 up are refused
// whatever the CHV states are.
u8 Condition(u8 vp_Condition) {
  switch (vp_Condition) {
    case 0:
      return 2;
    case 1:
      return s_upv_SimAccessRights.v_Chv1Status ? 66 : 65;
    case 2:
      return s_upv_SimAccessRights.v_Chv2Status ? 130 : 129;
    default:
      return 1;
  }
}

// The size includes the header and must not be smaller than it, since the difference is the length
// cleared. Only the body is zeroed; of the header, just v_Length is set here. Gives null when
// there is no memory, and the builders then send nothing.
t_MsgHeader* NewMsg(u16 vp_Total) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(vp_Total));
  if (m == nullptr) return nullptr;
  std::memset(reinterpret_cast<u8*>(m) + k_Header, 0, vp_Total - k_Header);
  m->v_Length = vp_Total;
  return m;
}
u8* Body(t_MsgHeader* m) { return reinterpret_cast<u8*>(m) + k_Header; }
void Send(u8 vp_Tx, u8 vp_Rx, t_OperationType vp_Op, t_MsgHeader* m) {
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, vp_Tx), Rtk_Identity(0, vp_Rx), vp_Op, m);
}

}  // namespace

// The activation and invalidation fields share one pattern: 0 not yet known, 1 negative (not
// available, or invalidated), 2 positive (available, or not invalidated).
t_upv_FileStatus a_upv_StatusOfFile[UPV_NB_FILES];
u8 v_upv_SimPhase = 0;
u8 v_upv_PhaseCPHS = 0;
u8 v_upv_SimConfig = 0;
// v_SimAccess gates everything: 0 gives verdict 0 for files inside the table, 1 leaves only flash
// copies that need no code, and 2 lets the file table decide.
t_upv_SimAccessRights s_upv_SimAccessRights = {0, 0, 0};
t_upv_SimFlags s_upv_SimFlags = {0, 0, 0};

// Record files keep their first record in the first block; the lengths are the card's and the flash copy's.
extern const t_smm_ConversionTable ar_smm_ConversionTable[8] = {
    {UPV_EF_ECC, 255, 0x0F4D, 3, 3, 0x00},         {UPV_EF_LP, 255, 0x0F50, 1, 1, 0xC0},
    {UPV_EF_CBMI, 255, 0x0F20, 30, 32, 0x05},      {UPV_EF_SMSP, 2, 0x0F33, 28, 28, 0x25},
    {UPV_EF_SMSS, 255, 0x0F4E, 2, 1, 0x85},        {UPV_EF_KC_GPRS, 255, 0x1604, 9, 9, 0xC5},
    {UPV_EF_LOCI_GPRS, 255, 0x1605, 14, 14, 0xC5}, {255, 0, 0, 0, 0, 0},
};

// The search stops at the row with index 255, so that end row must stay last, and 255 itself is
// never found.
const t_smm_ConversionTable* upv1_SmmRow(u8 vp_Index) {
  for (const t_smm_ConversionTable* r = ar_smm_ConversionTable; r->v_IndexId != 255; ++r)
    if (r->v_IndexId == vp_Index) return r;
  return nullptr;
}

u8 upv1_GetActivation(u8 i) { return Field(i, k_ActShift, 3); }
u8 upv1_GetInvalidation(u8 i) { return Field(i, k_InvShift, 3); }
u8 upv1_GetAccessRead(u8 i) { return Field(i, k_ReadShift, 15); }
u8 upv1_GetAccessWrite(u8 i) { return Field(i, 0, 15); }
void upv1_SetActivation(u8 i, u8 v) { SetField(i, k_ActShift, 3, v); }
void upv1_SetInvalidation(u8 i, u8 v) { SetField(i, k_InvShift, 3, v); }

// Relies on the directories filling the first rows of the table, from the MF up to 5F30.
bool upv1_IsDirectory(u8 vp_Index) { return vp_Index <= UPV_DF_5F30; }

// The single indexes are tested before the ranges because they would otherwise fall into the wrong
// one: 5F30 lies among the low indexes that belong to the MF, yet its parent is 7F66. The MF is
// its own parent. Entries from 70 up are services without a file, so the result is false and
// *pp_Parent is left unchanged.
bool upv1_ParentDirectory(u8 vp_Index, u8* pp_Parent) {
  u8 parent;
  if (vp_Index == UPV_MF)
    parent = UPV_MF;
  else if (vp_Index == UPV_DF_5F30 || vp_Index == 25)
    parent = UPV_DF_7F66;
  else if (vp_Index <= 10)
    parent = UPV_MF;
  else if (vp_Index <= 24)
    parent = UPV_DF_TELECOM;
  else if (vp_Index <= 62)
    parent = UPV_DF_GSM;
  else if (vp_Index <= 67)
    parent = UPV_DF_7F43;
  else if (vp_Index == 68)
    parent = UPV_DF_7F40;
  else if (vp_Index == 69)
    parent = UPV_DF_5F30;
  else
    return false;
  *pp_Parent = parent;
  return true;
}

// Must run before any card answer is handled, as it forgets all that was learned about the
// previous card, including both phases and the CHV states.
void upv1_1InitFileTable() {
  for (u8 i = 0; i < UPV_NB_FILES; ++i) {
    a_upv_StatusOfFile[i].v_FileId = k_Rows[i].v_Fid;
    // 0x0544 reads as activation 0, invalidation 0, third field 1, mandatory bit set, and read and
    // write conditions 4. Condition refuses 4, so access stays closed until a file header brings
    // real conditions. 0x0444 is the same without the mandatory bit.
    a_upv_StatusOfFile[i].v_Fields = k_Rows[i].v_Mandatory ? 0x0544 : 0x0444;
  }
  // Entry 68 starts as not available rather than unknown, but with the mandatory bit set, so a
  // valid header for it still raises its activation to 2.
  a_upv_StatusOfFile[68].v_Fields = 0x4544;
  v_upv_SimPhase = 0;
  v_upv_PhaseCPHS = 0;
  s_upv_SimAccessRights = {0, 0, 0};
}

// The low octet is the index and the flags lie above it. Results from 0x8000 up concern the flash
// copy: 0x8002 means it serves the request, 0x8000 that it cannot. Smaller results concern the
// card and are 0, 1 or the file's own activation.
u16 upv1_8ActivationStatus(u16 vp_IndexAndFlags) {
  const u8 index = static_cast<u8>(vp_IndexAndFlags & 0xFF);
  const bool writing = (vp_IndexAndFlags & UPV_FOR_WRITING) != 0, ignore_smm = (vp_IndexAndFlags & UPV_IGNORE_SMM) != 0;
  const u8 access = s_upv_SimAccessRights.v_SimAccess;
  if (index >= UPV_NB_FILES) {
    // Without UPV_IGNORE_SMM an index outside the table is an ordinary answer; with it, the index
    // is reported as an error and counts as not available.
    if (!ignore_smm) return 0x8000;
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x66010800u);
    return 1;
  }
  if (!ignore_smm) {
    if (const t_smm_ConversionTable* row = upv1_SmmRow(index)) {
      // Bit 7 of the row sends reads to the flash copy even if the card has the file, and bit 6
      // does the same for writes. Without the bit, the copy is used only when the card is known to
      // lack the file (activation 1). With 0x85, reads always go to the copy, but writes only when
      // activation is 1.
      const bool special = (row->v_Fields & (writing ? 0x40 : 0x80)) != 0;
      if (special || upv1_GetActivation(index) == 1) return access == 0 ? 0x8000 : 0x8002;
    }
  }
  if (access == 0) return 0;
  if (access == 2) return upv1_GetActivation(index);
  return 1;
}

// Gives 0 when nothing can be said yet, 1 for refused, or a Condition verdict. The receiver is
// PROCESS_SAP unless the flash copy serves the file. pp_Receiver may be null when only the verdict
// matters.
u8 upv1_9TestSimAccessFile(u16 vp_IndexAndFlags, u8* pp_Receiver) {
  const u8 index = static_cast<u8>(vp_IndexAndFlags & 0xFF);
  const bool writing = (vp_IndexAndFlags & UPV_FOR_WRITING) != 0;
  u8 receiver = PROCESS_SAP, verdict;
  const u16 status = upv1_8ActivationStatus(vp_IndexAndFlags);
  if (status == 0 || status == 0x8000) {
    verdict = 0;
  } else if (status == 1 || status == 0x8001) {
    verdict = 1;
  } else if (status == 0x8002) {
    receiver = PROCESS_SMM;
    const t_smm_ConversionTable* row = upv1_SmmRow(index);
    // Bits 0 and 1 hold the copy's write condition, bits 2 and 3 its read condition. For 0xC5 both
    // are 1, so CHV1 is needed either way; for 0x0F both are 3, so both are refused.
    u8 cond = row == nullptr ? 3 : writing ? (row->v_Fields & 3) : ((row->v_Fields >> 2) & 3);
    // With access state 1 no code can open a file, so a copy protected by CHV1 or CHV2 is refused
    // even if an old CHV state is still set.
    if (s_upv_SimAccessRights.v_SimAccess == 1 && (cond == 1 || cond == 2)) cond = 3;
    verdict = Condition(cond);
  } else if (status == 2) {
    // Zero means that no header has been seen for the file, so the stored conditions are still the
    // starting ones and must not be used. An invalidated file is refused unless its third field is
    // 2, which marks it as usable even then.
    const u8 inv = upv1_GetInvalidation(index);
    if (inv == 0)
      verdict = 0;
    else if (inv == 1 && Field(index, k_Bit3Shift, 3) != 2)
      verdict = 1;
    else
      verdict = Condition(writing ? upv1_GetAccessWrite(index) : upv1_GetAccessRead(index));
  } else {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, writing ? 0x66010901u : 0x66010900u);
    verdict = 0;
  }
  if (pp_Receiver != nullptr) *pp_Receiver = receiver;
  return verdict;
}

u8 upv1_21GetSimConfig() { return v_upv_SimConfig; }
u8 upv1_13TestAllAccessFiles(u16 vp_IndexAndFlags) { return upv1_9TestSimAccessFile(vp_IndexAndFlags, nullptr); }

// True only tells that the index is not routed to the flash copy: activation states 0 and 1 also
// give true. An index outside the table gives 0x8000 and so false.
bool upv1_19ExistingSimFile(u8 vp_Index) { return upv1_8ActivationStatus(vp_Index) < 0x8000; }

// Restricted when the fixed numbers are available and the normal phonebook is not, or when the
// phonebook is available but invalidated. States not yet known (0) do not count as restricted.
bool upv1_11FdnRestrictedMode() {
  const u8 fdn = upv1_GetActivation(UPV_EF_FDN), adn = upv1_GetActivation(UPV_EF_ADN);
  return (fdn == 2 && adn == 1) || (adn == 2 && upv1_GetInvalidation(UPV_EF_ADN) == 1);
}

// Unlike the phonebook test above, an invalidation state not yet known counts as restricted here;
// only a definite 1 lifts it.
bool upv1_12BdnRestrictedMode() { return upv1_GetActivation(UPV_EF_BDN) == 2 && upv1_GetInvalidation(UPV_EF_BDN) != 1; }

// Both files must be available before CHV2 is considered. Otherwise the result is the activation
// of the first one that is not, ADN before FDN, so 0 stays apart from 1.
u8 upv1_14FdnChangeMode() {
  if (upv1_GetActivation(UPV_EF_ADN) != 2) return upv1_GetActivation(UPV_EF_ADN);
  if (upv1_GetActivation(UPV_EF_FDN) != 2) return upv1_GetActivation(UPV_EF_FDN);
  return s_upv_SimAccessRights.v_Chv2Status ? 130 : 129;
}

u8 upv1_10AcmFileIncrease() {
  if (upv1_GetActivation(UPV_EF_ACM) == 2 && upv1_GetInvalidation(UPV_EF_ACM) == 2)
    return s_upv_SimAccessRights.v_Chv1Status ? 66 : 65;
  return upv1_GetActivation(UPV_EF_ACM);
}

// Gives one activation value to all entries that depend on a directory or service list. Callers
// use it with 1 to close a group. The ranges are row numbers of k_Rows and must follow any change
// there.
void upv1_7ServicesInit(u8 vp_Group, u8 vp_Value) {
  switch (vp_Group) {
    case UPV_DF_TELECOM:
      SetRange(11, 24, vp_Value);
      break;
    case UPV_DF_7F66:
      upv1_SetActivation(25, vp_Value);
      break;
    case UPV_DF_7F43:
      SetRange(63, 67, vp_Value);
      break;
    case UPV_DF_7F40:
      upv1_SetActivation(68, vp_Value);
      break;
    case UPV_DF_5F30:
      upv1_SetActivation(69, vp_Value);
      break;
    case UPV_EF_CPHS_INFO:
      SetRange(41, 46, vp_Value);
      break;
    case UPV_EF_SST:
      SetRange(11, 38, vp_Value);
      SetRange(70, 80, vp_Value);
      upv1_SetActivation(UPV_EF_PNN, vp_Value);
      upv1_SetActivation(UPV_EF_OPL, vp_Value);
      break;
    // Covers the whole table, directories and service entries included.
    case 82:
      SetRange(0, 80, vp_Value);
      break;
    // These two are accepted without any change, so that a failed selection of them does not end
    // in the blocking error below.
    case UPV_DF_GSM:
    case UPV_DF_DCS1800:
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x66010700u);
      break;
  }
}

// Handles the SIM service table and the CPHS information file; any other index is reported as an
// error. A null pointer is treated as an empty answer, which leaves the group closed.
void upv1_6SmcSvcSetup(u8 vp_Index, const u8* pp_Data, u16 vp_Length) {
  if (pp_Data == nullptr) vp_Length = 0;
  if (vp_Index == UPV_EF_SST) {
    // Everything is closed first and then opened service by service; without this, a service
    // switched on earlier would stay on after the card dropped it.
    upv1_7ServicesInit(UPV_EF_SST, 1);
    for (const t_upv_Service& s : k_Services) {
      // The phase has to be known by now: with the reset value 0, every phase 2 row is skipped and
      // its files stay closed.
      if (s.v_Phase2 && v_upv_SimPhase < 2) continue;
      if (!ServiceOn(pp_Data, vp_Length, s.v_Service)) continue;
      for (u8 f : s.a_Files)
        if (f != 0) upv1_SetActivation(f, 2);
    }
    return;
  }
  if (vp_Index == UPV_EF_CPHS_INFO) {
    upv1_7ServicesInit(UPV_EF_CPHS_INFO, 1);
    // Entries 47 and 48 lie outside the range that the group call closes, so they are closed
    // singly.
    upv1_SetActivation(47, 1);
    upv1_SetActivation(48, 1);
    if (vp_Length == 0) return;
    v_upv_PhaseCPHS = pp_Data[0];
    upv1_SetActivation(UPV_EF_CPHS_INFO, 2);
    if (vp_Length < 2) return;
    // Again two bits per service, both needed. With 0x33, pairs 0 and 4 are set, so entries 41 and
    // 46 open while 42 and 43 stay closed.
    const u8 s1 = pp_Data[1];
    auto on = [](u8 v, unsigned shift) { return ((v >> shift) & 3u) == 3u; };
    if (on(s1, 0)) upv1_SetActivation(41, 2);
    if (on(s1, 2)) upv1_SetActivation(42, 2);
    if (on(s1, 4)) upv1_SetActivation(46, 2);
    // These three files depend on the phase octet alone and have no service bits of their own.
    if (v_upv_PhaseCPHS != 0) {
      upv1_SetActivation(48, 2);
      upv1_SetActivation(47, 2);
      upv1_SetActivation(45, 2);
    }
    if (v_upv_PhaseCPHS >= 2) {
      if (on(s1, 6)) upv1_SetActivation(43, 2);
      if (vp_Length >= 3 && on(pp_Data[2], 0)) upv1_SetActivation(44, 2);
    }
    return;
  }
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x66010600u);
}

// Records the card's answer to selecting a file or directory; a null response means that the
// selection failed. The MF and the entries outside the two index ranges are ignored.
void upv1_20FileStatusUpdate(const u8* pp_Response, u16 vp_Length, u8 vp_Index) {
  if (vp_Index >= 1 && vp_Index <= UPV_DF_5F30) {
    // Only the first result for a directory counts; later ones change nothing until the table is
    // reset.
    if (upv1_GetActivation(vp_Index) != 0) return;
    if (pp_Response != nullptr) {
      upv1_SetActivation(vp_Index, 2);
      upv1_SetInvalidation(vp_Index, 2);
    } else {
      upv1_SetActivation(vp_Index, 1);
      upv1_SetInvalidation(vp_Index, 1);
      // A directory that cannot be selected makes its files unreachable, so they are closed with
      // it.
      upv1_7ServicesInit(vp_Index, 1);
    }
    return;
  }
  if (vp_Index < UPV_EF_ICCID || vp_Index > UPV_EF_ACTING_HPLMN) return;
  if (pp_Response == nullptr) {
    upv1_SetActivation(vp_Index, 1);
    return;
  }
  // A header too short to hold the file status is not a usable file.
  if (vp_Length < 12) {
    upv1_SetActivation(vp_Index, 1);
    upv1_SetInvalidation(vp_Index, 1);
    return;
  }
  const u8 ac = pp_Response[8];
  // The high nibble is the read condition and the low one the update condition. 0x12 means read
  // with CHV1 and update with CHV2. Values above 3 are stored as 3, since Condition refuses them
  // all alike.
  const u8 read = static_cast<u8>(ac >> 4) > 3 ? 3 : static_cast<u8>(ac >> 4);
  const u8 update = (ac & 0x0F) > 3 ? 3 : static_cast<u8>(ac & 0x0F);
  SetField(vp_Index, k_ReadShift, 15, read);
  SetField(vp_Index, 0, 15, update);
  const u8 status = pp_Response[11];
  // The conditional covers the whole "or": the file counts as not invalidated if bit 0 is set or
  // if the card is phase 1, whose status bit is not relied on.
  upv1_SetInvalidation(vp_Index, (status & 0x01) != 0 || v_upv_SimPhase == 1 ? 2 : 1);
  // Kept only for cards above phase 2. For the others the starting value 1 remains, so an
  // invalidated file is refused.
  if (v_upv_SimPhase > 2) SetField(vp_Index, k_Bit3Shift, 3, (status & 0x04) != 0 ? 2 : 1);
  // Optional files keep the activation that the service lists gave them; a header alone does not
  // open them.
  if (Field(vp_Index, k_MandatoryBit, 1) != 0) upv1_SetActivation(vp_Index, 2);
  const u16 size = static_cast<u16>(pp_Response[2] << 8 | pp_Response[3]);
  const u8 structure = vp_Length > 13 ? pp_Response[13] : 0;
  const u8 record = vp_Length > 14 ? pp_Response[14] : 0;
  // A record file with no size and no record length has nothing to read, so it is closed again.
  // This must follow the mandatory step, which would otherwise reopen it. If the structure octet
  // was not received it counts as 0, and the test does not apply.
  if (size == 0 && record == 0 && structure != 0) {
    upv1_SetActivation(vp_Index, 1);
    upv1_SetInvalidation(vp_Index, 1);
  }
}

// ---- Builders ---------------------------------------------------------------------------------

void upv1_0SimFileEnquireReq(u8 vp_Process, u8 vp_IndexId, u8 vp_SeekPattLen, const u8* pp_SeekPattern) {
  t_MsgHeader* m = NewMsg(28);
  if (m == nullptr) return;
  u8* b = Body(m);
  if (vp_SeekPattLen > 16) vp_SeekPattLen = 16;
  if (pp_SeekPattern == nullptr) vp_SeekPattLen = 0;
  b[0] = vp_IndexId, b[1] = vp_SeekPattLen;
  if (vp_SeekPattLen != 0) std::memcpy(b + 2, pp_SeekPattern, vp_SeekPattLen);
  Send(vp_Process, PROCESS_SAP, 0x14A0, m);
}

void upv1_3SimRecordReadReq(u8 vp_Tx, u8 vp_Rx, t_OperationType vp_Op, u8 vp_Index, u8 vp_Record) {
  t_MsgHeader* m = NewMsg(12);
  if (m == nullptr) return;
  Body(m)[0] = vp_Index, Body(m)[1] = vp_Record;
  Send(vp_Tx, vp_Rx, vp_Op, m);
}

void upv1_4SimRecordUpdReq(u8 vp_Tx, u8 vp_Rx, t_OperationType vp_Op, u8 vp_Index, u8 vp_Record, u16 vp_DataLength,
                           const u8* pp_Data, u8 vp_RecordLength) {
  // The body needs 3 + 255 = 258 octets, which leaves 10 of the 268 for the header. A larger
  // header would need a larger message.
  t_MsgHeader* m = NewMsg(268);
  if (m == nullptr) return;
  u8* b = Body(m);
  b[0] = vp_Index, b[1] = vp_Record, b[2] = vp_RecordLength;
  // Octets beyond the supplied data go out as 0xFF, the usual filler of SIM files, not as the
  // zeros left by NewMsg. The fill must come before the copy.
  std::memset(b + 3, 0xFF, 255);
  if (pp_Data == nullptr) vp_DataLength = 0;
  if (vp_DataLength > 255) vp_DataLength = 255;
  if (vp_DataLength != 0) std::memcpy(b + 3, pp_Data, vp_DataLength);
  Send(vp_Tx, vp_Rx, vp_Op, m);
}

void upv1_2SimBinaryUpdReq(u8 vp_Tx, u8 vp_Rx, t_OperationType vp_Op, u8 vp_Index, u16 vp_DataLength, const u8* pp_Data,
                           u16 vp_FileLength) {
  t_MsgHeader* m = NewMsg(268);
  if (m == nullptr) return;
  u8* b = Body(m);
  // The length field is two octets, high one first, but is capped to what the body can hold: a
  // file length of 300 is sent as 0 and 255.
  const u16 length = vp_FileLength > 255 ? 255 : vp_FileLength;
  b[0] = vp_Index, b[1] = static_cast<u8>(length >> 8), b[2] = static_cast<u8>(length);
  std::memset(b + 3, 0xFF, 255);
  if (pp_Data == nullptr) vp_DataLength = 0;
  if (vp_DataLength > 255) vp_DataLength = 255;
  if (vp_DataLength != 0) std::memcpy(b + 3, pp_Data, vp_DataLength);
  Send(vp_Tx, vp_Rx, vp_Op, m);
}

void upv1_5SendBasicCommand(u8 vp_Tx, u8 vp_Rx, t_OperationType vp_Op, u8 vp_Index) {
  t_MsgHeader* m = NewMsg(static_cast<u16>(k_Header + 1));
  if (m == nullptr) return;
  Body(m)[0] = vp_Index;
  Send(vp_Tx, vp_Rx, vp_Op, m);
}

namespace {
// Looks at the low nibble only, so that 2, 66 (0x42) and 130 (0x82) all pass, while 0, 1, 65 and
// 129 do not.
bool Allowed(u16 vp_IndexAndFlags, u8* pp_Receiver) {
  return (upv1_9TestSimAccessFile(vp_IndexAndFlags, pp_Receiver) & 0x0F) == 2;
}
// The receiver is the high octet of the operation, so the same primitive reaches either process
// under its own code: receiver 0x14 with 0xC8 would give 0x14C8.
t_OperationType Op(u8 vp_Receiver, u8 vp_Primitive) {
  return static_cast<t_OperationType>(vp_Receiver << 8 | vp_Primitive);
}
}  // namespace

// False means that access is not granted now, either refused or not yet known, and nothing is
// sent. True means that access was granted and the request was passed to the builder.
bool upv1_15SimAllowedBinaryReadReq(u8 vp_Tx, u8 vp_Index) {
  u8 rx = PROCESS_SAP;
  if (!Allowed(vp_Index, &rx)) return false;
  upv1_5SendBasicCommand(vp_Tx, rx, Op(rx, 0xC8), vp_Index);
  return true;
}

bool upv1_16SimAllowedBinaryUpdReq(u8 vp_Tx, u8 vp_Index, u16 vp_DataLength, const u8* pp_Data, u16 vp_FileLength) {
  u8 rx = PROCESS_SAP;
  // The flag selects the write condition and the write routing bit; without it the file's read
  // rights would decide. It goes only into the check, and the message carries the plain index.
  if (!Allowed(static_cast<u16>(UPV_FOR_WRITING | vp_Index), &rx)) return false;
  upv1_2SimBinaryUpdReq(vp_Tx, rx, Op(rx, 0xD0), vp_Index, vp_DataLength, pp_Data, vp_FileLength);
  return true;
}

bool upv1_17SimAllowedRecordReadReq(u8 vp_Tx, u8 vp_Index, u8 vp_Record) {
  u8 rx = PROCESS_SAP;
  // The check also sets rx, so it must come before the operation code is formed, or a file served
  // from the flash copy would be asked of the card.
  if (!Allowed(vp_Index, &rx)) return false;
  upv1_3SimRecordReadReq(vp_Tx, rx, Op(rx, 0xB0), vp_Index, vp_Record);
  return true;
}

bool upv1_18SimAllowedRecordUpdReq(u8 vp_Tx, u8 vp_Index, u8 vp_Record, u16 vp_DataLength, const u8* pp_Data,
                                   u8 vp_RecordLength) {
  u8 rx = PROCESS_SAP;
  if (!Allowed(static_cast<u16>(UPV_FOR_WRITING | vp_Index), &rx)) return false;
  // The record length is sent as given, apart from the data length; shorter data is filled up with
  // 0xFF by the builder.
  upv1_4SimRecordUpdReq(vp_Tx, rx, Op(rx, 0xB8), vp_Index, vp_Record, vp_DataLength, pp_Data, vp_RecordLength);
  return true;
}
