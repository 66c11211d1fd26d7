// The handset's message store: the file "/app/sms.dat", read and written whole at every change,
// and its RAM image (ga_sms_MeStatus).
#include "smsstore.h"

#include <cstring>

#include "gfl.h"
#include "meai.h"
#include "smsudh.h"
#include "tfs.h"

namespace {

constexpr u8 k_MtiMask = 0x03, k_MtiDeliver = 0, k_MtiSubmit = 1, k_MtiReport = 2, k_ReportBits = 0x24, k_Udhi = 0x40;
constexpr u8 k_ReportMark = 0x18;

// The whole file as the last read left it (the store's scratch buffer).
u8 a_sms_MeFile[SMS_ME_FILE_SIZE];

u8* Slot(u16 vp_Slot) { return a_sms_MeFile + static_cast<u32>(vp_Slot) * SMS_ME_SLOT_SIZE; }

bool MessageStatus(u8 vp_Status) {
  return vp_Status == 1 || vp_Status == 3 || vp_Status == 5 || vp_Status == 7 || vp_Status == 25 || vp_Status == 27;
}
bool IsReport(u8 vp_Status) { return (vp_Status & k_ReportMark) == k_ReportMark; }

// The file into the buffer (every octet 0xFF first); false when it cannot be opened. Without
// the volume mounted the file layer is not called.
bool ReadFile() {
  std::memset(a_sms_MeFile, 0xFF, sizeof a_sms_MeFile);
  if (!mea_VolumeMounted()) return false;
  t_gfl_FILE* f = gfl02_02Fopen(TFS3FsFiles[TFS_SMS_FILE], "rb");
  if (f == nullptr) return false;
  const t_gfl_size_t r = gfl02_03Fread(a_sms_MeFile, 1, sizeof a_sms_MeFile, f);
  if (r != static_cast<t_gfl_size_t>(sizeof a_sms_MeFile)) TFS_trace("sms.dat: %d of %u octets\n", r, SMS_ME_FILE_SIZE);
  gfl02_01Fclose(f);
  return true;
}
// The buffer written whole (a temporary file renamed over the old one); false when the volume is
// not mounted or the write failed (the file then keeps what it held).
bool WriteFile() {
  if (!mea_VolumeMounted()) return false;
  return tfsWriteOneFile(TFS_SMS_FILE, a_sms_MeFile, sizeof a_sms_MeFile) == 0;
}

// The image's status of a slot image: its status octet when it holds a message, else 0.
u8 ImageStatus(const u8* pp_Slot) { return sms_me_SlotValid(pp_Slot) ? pp_Slot[SMS_ME_STATUS_AT] : 0; }

// The address field at pp_At (digit count, type, BCD digits): its octets, 0 when longer than
// the slot's 12-octet field or than vp_Avail.
u8 AddressLength(const u8* pp_At, u16 vp_Avail) {
  if (vp_Avail < 2) return 0;
  const u16 n = static_cast<u16>(2u + (pp_At[0] + 1u) / 2u);
  return n <= SMS_ME_FIELD_SIZE && n <= vp_Avail ? static_cast<u8>(n) : 0;
}

// The validity period's octets of a SUBMIT's first octet (3GPP TS 23.040 9.2.3.3).
u8 VpLength(u8 vp_Fo) {
  switch ((vp_Fo >> 3) & 0x03) {
    case 0:
      return 0;
    case 2:
      return 1;
    default:
      return SMS_ME_TIME_SIZE;
  }
}

void Mark(u8* pp_Slot) { std::memcpy(pp_Slot + SMS_ME_MARKER_AT, SMS_ME_MARKER, sizeof SMS_ME_MARKER - 1); }

// A card-record form message (status, the centre's field, the TPDU) into a slot image.
bool ToSlot(const u8* pp_Rec, u16 vp_Len, u8* pp_Slot) {
  if (vp_Len < 3) return false;
  const u8 v_Status = pp_Rec[0];
  const bool v_Out = v_Status == 5 || v_Status == 7;
  if (v_Status != 1 && v_Status != 3 && !v_Out) return false;
  const u8 v_Sca = pp_Rec[1];
  if (v_Sca > SMS_ME_FIELD_SIZE - 1 || 2u + v_Sca >= vp_Len) return false;
  const u8 v_Tpdu = spm2_108GetLengthOfTpduSms(pp_Rec, vp_Len);
  if (v_Tpdu == 255 || 2u + v_Sca + v_Tpdu > vp_Len) return false;
  const u8* t = pp_Rec + 2 + v_Sca;
  const u8 fo = t[0];
  if ((fo & k_MtiMask) != (v_Out ? k_MtiSubmit : k_MtiDeliver)) return false;
  std::memset(pp_Slot, 0xFF, SMS_ME_SLOT_SIZE);
  pp_Slot[0] = 0;
  pp_Slot[SMS_ME_STATUS_AT] = v_Status;
  std::memcpy(pp_Slot + SMS_ME_SCA_AT, pp_Rec + 1, 1u + v_Sca);
  pp_Slot[SMS_ME_MTI_AT] = fo;
  u16 p = 1;
  if (v_Out) pp_Slot[SMS_ME_MR_AT] = t[p++];
  const u8 a = AddressLength(t + p, static_cast<u16>(v_Tpdu - p));
  if (a == 0) return false;
  std::memcpy(pp_Slot + SMS_ME_ADDRESS_AT, t + p, a);
  p = static_cast<u16>(p + a);
  const u8 v_Time = v_Out ? VpLength(fo) : SMS_ME_TIME_SIZE;
  if (p + 2u + v_Time + 1u > v_Tpdu) return false;
  pp_Slot[SMS_ME_PID_AT] = t[p++];
  pp_Slot[SMS_ME_DCS_AT] = t[p++];
  std::memcpy(pp_Slot + SMS_ME_TIME_AT, t + p, v_Time);
  p = static_cast<u16>(p + v_Time);
  pp_Slot[SMS_ME_UDL_AT] = t[p++];
  const u16 v_Ud = static_cast<u16>(v_Tpdu - p);
  if (v_Ud > SMS_ME_UD_SIZE) return false;
  std::memcpy(pp_Slot + SMS_ME_UD_AT, t + p, v_Ud);
  std::memset(pp_Slot + SMS_ME_DT_AT, 0, SMS_ME_TIME_SIZE + 2u);  // TP-DT, TP-ST and TP-PI of a report: none
  Mark(pp_Slot);
  return true;
}

// A received status report (decoded, as the supervisor indicates it) into a slot image: status
// 27, the centre's field, first octet, TP-MR, recipient, time stamp, discharge time and TP-ST
// (3GPP TS 23.040 9.2.2.3). False when an address cannot be encoded in its field.
bool ReportToSlot(const t_spm_AppiReceiveMsgInd& rp_Ind, u8* pp_Slot) {
  const t_spm_StatusReportTPDU& r = rp_Ind.u_MsgTPDU.s_StatusReport;
  std::memset(pp_Slot, 0xFF, SMS_ME_SLOT_SIZE);
  pp_Slot[0] = 0;
  pp_Slot[SMS_ME_STATUS_AT] = SPM_STATUS_SR_TO_BE_READ;
  u8 sca[SMS_ME_FIELD_SIZE];
  const u8 n = spm2_42EncodeScAddress(&rp_Ind.s_ServCentAdd, sca);
  if (n > SMS_ME_FIELD_SIZE) return false;
  if (n != 0) std::memcpy(pp_Slot + SMS_ME_SCA_AT, sca, n);
  pp_Slot[SMS_ME_MTI_AT] = static_cast<u8>((r.v_BitFieldByte1.v_Octet & k_ReportBits) | k_MtiReport);
  pp_Slot[SMS_ME_MR_AT] = r.v_MsgRef;
  if (spm2_38EncodeTPDUAddress(&r.s_RecipAdd, pp_Slot + SMS_ME_ADDRESS_AT, SMS_ME_FIELD_SIZE) == 0) return false;
  spm2_41EncodeTimeInfo(&r.u_SCTS, SPM_VPF_ABSOLUTE, pp_Slot + SMS_ME_TIME_AT);
  spm2_41EncodeTimeInfo(&r.u_DT, SPM_VPF_ABSOLUTE, pp_Slot + SMS_ME_DT_AT);
  std::memset(pp_Slot + SMS_ME_ST_AT, 0, 2);
  pp_Slot[SMS_ME_ST_AT] = r.v_PreviousMsgStatus;
  Mark(pp_Slot);
  return true;
}

// A slot image into the card-record form (SPM_PDU_SIZE octets, the rest 0xFF). A slot whose
// fields cannot make a message (from the file: outside input) gives false.
bool FromSlot(const u8* pp_Slot, u8* pp_Rec) {
  std::memset(pp_Rec, 0xFF, SPM_PDU_SIZE);
  if (!sms_me_SlotValid(pp_Slot)) return false;
  const u8 v_Status = pp_Slot[SMS_ME_STATUS_AT];
  pp_Rec[0] = v_Status;
  // The centre's field: none (0xFF) or the editor's count 0 give an empty field.
  u8 v_Sca = pp_Slot[SMS_ME_SCA_AT];
  if (v_Sca == 0xFF || v_Sca == 0) {
    pp_Rec[1] = 0;
    v_Sca = 0;
  } else {
    if (v_Sca > SMS_ME_FIELD_SIZE - 1) return false;
    std::memcpy(pp_Rec + 1, pp_Slot + SMS_ME_SCA_AT, 1u + v_Sca);
  }
  u8* t = pp_Rec + 2 + v_Sca;
  const u16 v_Room = static_cast<u16>(SPM_PDU_SIZE - 2 - v_Sca);
  const u8 a = AddressLength(pp_Slot + SMS_ME_ADDRESS_AT, SMS_ME_FIELD_SIZE);
  if (a == 0) return false;
  u16 p = 0;
  if (IsReport(v_Status)) {
    // A status report: first octet, reference, recipient, time stamp, discharge time, status.
    if (1u + 1u + a + 2u * SMS_ME_TIME_SIZE + 1u > v_Room) return false;
    t[p++] = static_cast<u8>((pp_Slot[SMS_ME_MTI_AT] & k_ReportBits) | k_MtiReport);
    t[p++] = pp_Slot[SMS_ME_MR_AT];
    std::memcpy(t + p, pp_Slot + SMS_ME_ADDRESS_AT, a);
    p = static_cast<u16>(p + a);
    std::memcpy(t + p, pp_Slot + SMS_ME_TIME_AT, SMS_ME_TIME_SIZE);
    p = static_cast<u16>(p + SMS_ME_TIME_SIZE);
    std::memcpy(t + p, pp_Slot + SMS_ME_DT_AT, SMS_ME_TIME_SIZE);
    p = static_cast<u16>(p + SMS_ME_TIME_SIZE);
    t[p++] = pp_Slot[SMS_ME_ST_AT];
    return true;
  }
  const bool v_Out = v_Status == 5 || v_Status == 7;
  const u8 fo = pp_Slot[SMS_ME_MTI_AT];
  if ((fo & k_MtiMask) != (v_Out ? k_MtiSubmit : k_MtiDeliver)) return false;
  const u8 v_Time = v_Out ? VpLength(fo) : SMS_ME_TIME_SIZE;
  if ((v_Out ? 2u : 1u) + a + 2u + v_Time + 1u + SMS_ME_UD_SIZE > v_Room) return false;
  t[p++] = fo;
  if (v_Out) t[p++] = pp_Slot[SMS_ME_MR_AT];
  std::memcpy(t + p, pp_Slot + SMS_ME_ADDRESS_AT, a);
  p = static_cast<u16>(p + a);
  t[p++] = pp_Slot[SMS_ME_PID_AT];
  t[p++] = pp_Slot[SMS_ME_DCS_AT];
  std::memcpy(t + p, pp_Slot + SMS_ME_TIME_AT, v_Time);
  p = static_cast<u16>(p + v_Time);
  t[p++] = pp_Slot[SMS_ME_UDL_AT];
  std::memcpy(t + p, pp_Slot + SMS_ME_UD_AT, SMS_ME_UD_SIZE);
  // The user data's own length (TP-UDL in septets or octets by TP-DCS) as the codec reads it.
  const u8 v_Tpdu = spm2_108GetLengthOfTpduSms(pp_Rec, SPM_PDU_SIZE);
  if (v_Tpdu == 255 || v_Tpdu > p + SMS_ME_UD_SIZE) return false;
  std::memset(t + v_Tpdu, 0xFF, static_cast<size_t>(v_Room - v_Tpdu));
  return true;
}

// The octets of an address field that carry meaning: a TP address (digit count, type, the
// digits' octets) or the centre's field (octet count, then that many octets). 0 for none.
u8 TpAddressOctets(const u8* pp_At) {
  if (pp_At[0] == 0xFF) return 0;
  return AddressLength(pp_At, SMS_ME_FIELD_SIZE);
}
u8 ScaOctets(const u8* pp_At) {
  if (pp_At[0] == 0xFF || pp_At[0] == 0 || pp_At[0] > SMS_ME_FIELD_SIZE - 1) return 0;
  return static_cast<u8>(pp_At[0] + 1u);
}
// Two address fields equal over their whole length (a field with no digits equals nothing).
bool SameTpAddress(const u8* a, const u8* b) {
  const u8 n = TpAddressOctets(a);
  if (n == 0 || a[0] == 0 || n != TpAddressOctets(b)) return false;
  // The filler of an odd digit count is not part of the number.
  if (std::memcmp(a, b, n - 1u) != 0) return false;
  const u8 mask = (a[0] & 1) != 0 ? 0x0F : 0xFF;
  return (a[n - 1] & mask) == (b[n - 1] & mask);
}
bool SameSca(const u8* a, const u8* b) {
  const u8 n = ScaOctets(a);
  return n == ScaOctets(b) && std::memcmp(a, b, n) == 0;
}

// Whether a slot's message is a part of a concatenated message (its header's concatenation element).
bool Concatenated(const u8* pp_Slot) {
  if ((pp_Slot[SMS_ME_MTI_AT] & k_Udhi) == 0) return false;
  t_SmsUdhDecode h;
  const u16 n = sms_UdOctets(pp_Slot[SMS_ME_DCS_AT], pp_Slot[SMS_ME_UDL_AT]);
  return sms_ParseHeader(pp_Slot + SMS_ME_UD_AT, n, &h) && (h.flags & (SMS_UDH_CONCAT8 | SMS_UDH_CONCAT16)) != 0;
}
// A replace-type PID (3GPP TS 23.040 9.2.3.9: 0x41 to 0x47).
bool ReplacePid(u8 vp_Pid) { return (vp_Pid & 0xC0) == 0x40 && (vp_Pid & 0x3F) >= 1 && (vp_Pid & 0x3F) <= 7; }

// The slot a received replace-type message overwrites (the buffer holds the file): a received
// message, not concatenated, with the same PID, originator and centre. SMS_ME_NO_SLOT for none.
u16 ReplacedSlot(const u8* pp_New) {
  if (!ReplacePid(pp_New[SMS_ME_PID_AT]) || Concatenated(pp_New)) return SMS_ME_NO_SLOT;
  for (u16 i = 0; i < SMS_ME_SLOTS; ++i) {
    const u8 st = ga_sms_MeStatus[i];
    if (st != SPM_STATUS_READ && st != SPM_STATUS_TO_BE_READ) continue;
    const u8* s = Slot(i);
    if (!sms_me_SlotValid(s) || s[SMS_ME_PID_AT] != pp_New[SMS_ME_PID_AT] || Concatenated(s)) continue;
    if (SameTpAddress(s + SMS_ME_ADDRESS_AT, pp_New + SMS_ME_ADDRESS_AT) &&
        SameSca(s + SMS_ME_SCA_AT, pp_New + SMS_ME_SCA_AT))
      return i;
  }
  return SMS_ME_NO_SLOT;
}

// The listed slots (checked, at most SMS_ME_LIST_MAX) replaced by their records in the buffer
// holding the file, the file written, and then the image: one read-modify-write.
t_sms_MeResult Rewrite(const u16* pp_Slots, const u8* pp_Records) {
  if (!gv_SmsMeLoaded) return SMS_ME_NOT_READY;
  if (pp_Slots == nullptr) return SMS_ME_REFUSED;
  u8 n = 0;
  while (n < SMS_ME_LIST_MAX && pp_Slots[n] != SMS_ME_NO_SLOT) {
    if (pp_Slots[n] >= SMS_ME_SLOTS) return SMS_ME_REFUSED;
    ++n;
  }
  if (n == SMS_ME_LIST_MAX && pp_Slots[n] != SMS_ME_NO_SLOT) return SMS_ME_REFUSED;
  // A file that cannot be read is not written over (its other messages would be lost).
  if (!ReadFile()) return SMS_ME_FAILED;
  for (u8 k = 0; k < n; ++k) {
    u8* s = Slot(pp_Slots[k]);
    if (pp_Records != nullptr)
      std::memcpy(s, pp_Records + static_cast<u32>(k) * SMS_ME_SLOT_SIZE, SMS_ME_SLOT_SIZE);
    else
      std::memset(s, 0xFF, SMS_ME_SLOT_SIZE);
  }
  if (!WriteFile()) return SMS_ME_FAILED;
  for (u8 k = 0; k < n; ++k) ga_sms_MeStatus[pp_Slots[k]] = ImageStatus(Slot(pp_Slots[k]));
  return SMS_ME_OK;
}

t_sms_MeResult WriteOne(u16 vp_Slot, const u8* pp_Record) {
  const u16 list[2] = {vp_Slot, SMS_ME_NO_SLOT};
  return Rewrite(list, pp_Record);
}

}  // namespace

u16 sms2_55GetSmsDataFileSize() { return SMS_ME_FILE_SIZE; }

bool sms_me_SlotValid(const u8* pp_Slot) {
  return MessageStatus(pp_Slot[SMS_ME_STATUS_AT]) &&
         std::memcmp(pp_Slot + SMS_ME_MARKER_AT, SMS_ME_MARKER, sizeof SMS_ME_MARKER - 1) == 0;
}

void sms_me_Reset() {
  std::memset(ga_sms_MeStatus, 0, sizeof ga_sms_MeStatus);
  gv_SmsMeLoaded = false;
}

void sms_me_LoadImage(const u8* pp_File, u32 vp_Len) {
  std::memset(a_sms_MeFile, 0xFF, sizeof a_sms_MeFile);
  if (pp_File != nullptr)
    std::memcpy(a_sms_MeFile, pp_File, vp_Len < sizeof a_sms_MeFile ? vp_Len : sizeof a_sms_MeFile);
  for (u16 i = 0; i < SMS_ME_SLOTS; ++i) ga_sms_MeStatus[i] = ImageStatus(Slot(i));
}

bool sms_me_SlotToRecord(const u8* pp_Slot, u8* pp_Record) { return FromSlot(pp_Slot, pp_Record); }

void sms1_3MeInit() {
  sms_me_Reset();
  // A file that cannot be opened is written anew (an empty store) and must then read back.
  if (!ReadFile() && !(WriteFile() && ReadFile())) return;
  for (u16 i = 0; i < SMS_ME_SLOTS; ++i) ga_sms_MeStatus[i] = ImageStatus(Slot(i));
  gv_SmsMeLoaded = true;
}

t_sms_MeResult sms2_52WriteMeFlash(const u16* pp_Slots, const u8* pp_Records) {
  if (pp_Records == nullptr) return SMS_ME_REFUSED;
  return Rewrite(pp_Slots, pp_Records);
}
t_sms_MeResult sms2_38DeleteMeFlashNew(const u16* pp_Slots) { return Rewrite(pp_Slots, nullptr); }

bool sms_me_ReadRawSlot(u16 vp_Slot, u8* pp_Slot) {
  if (!gv_SmsMeLoaded || vp_Slot >= SMS_ME_SLOTS || ga_sms_MeStatus[vp_Slot] == 0 || !ReadFile()) return false;
  std::memcpy(pp_Slot, Slot(vp_Slot), SMS_ME_SLOT_SIZE);
  return sms_me_SlotValid(pp_Slot);
}

t_sms_MeResult sms_me_WriteSlot(u16 vp_Slot, const u8* pp_Record, u16 vp_Len) {
  if (!gv_SmsMeLoaded) return SMS_ME_NOT_READY;
  u8 s[SMS_ME_SLOT_SIZE];
  if (vp_Slot >= SMS_ME_SLOTS || pp_Record == nullptr || !ToSlot(pp_Record, vp_Len, s)) return SMS_ME_REFUSED;
  return WriteOne(vp_Slot, s);
}

bool sms_me_ReadSlot(u16 vp_Slot, u8* pp_Record) {
  std::memset(pp_Record, 0xFF, SPM_PDU_SIZE);
  u8 s[SMS_ME_SLOT_SIZE];
  return sms_me_ReadRawSlot(vp_Slot, s) && FromSlot(s, pp_Record);
}

t_sms_MeResult sms_me_ClearSlot(u16 vp_Slot) {
  if (!gv_SmsMeLoaded) return SMS_ME_NOT_READY;
  if (vp_Slot >= SMS_ME_SLOTS || ga_sms_MeStatus[vp_Slot] == 0) return SMS_ME_REFUSED;
  const u16 list[2] = {vp_Slot, SMS_ME_NO_SLOT};
  return sms2_38DeleteMeFlashNew(list);
}

t_sms_MeResult sms3_50ReceiveNewMsg(const t_spm_AppiReceiveMsgInd& rp_Ind, u16* pp_Slot, bool* pp_Replaced) {
  *pp_Slot = SMS_ME_NO_SLOT;
  *pp_Replaced = false;
  if (!gv_SmsMeLoaded) return SMS_ME_NOT_READY;
  u8 s[SMS_ME_SLOT_SIZE];
  if (rp_Ind.v_MessageStatus == SPM_STATUS_SR_TO_BE_READ) {
    if (!ReportToSlot(rp_Ind, s)) return SMS_ME_REFUSED;
  } else {
    u8 r[SPM_PDU_SIZE];
    if (rp_Ind.v_MessageStatus != SPM_STATUS_TO_BE_READ ||
        spm2_36EncodeStoreRecord(rp_Ind.v_MessageStatus, &rp_Ind.s_ServCentAdd, &rp_Ind.u_MsgTPDU, r) != SPM_OK ||
        !ToSlot(r, sizeof r, s))
      return SMS_ME_REFUSED;
    // Replace short message: the stored one of the same kind, sender and centre.
    if (ReplacePid(s[SMS_ME_PID_AT])) {
      if (!ReadFile()) return SMS_ME_FAILED;
      const u16 v_Old = ReplacedSlot(s);
      if (v_Old != SMS_ME_NO_SLOT) {
        const t_sms_MeResult res = WriteOne(v_Old, s);
        if (res == SMS_ME_OK) {
          *pp_Slot = v_Old;
          *pp_Replaced = true;
        }
        return res;
      }
    }
  }
  const u16 v_Slot = sms3_41SearchMeEmptyEntry(0);
  if (v_Slot >= SMS_ME_SLOTS) return SMS_ME_FULL;
  const t_sms_MeResult res = WriteOne(v_Slot, s);
  if (res == SMS_ME_OK) *pp_Slot = v_Slot;
  return res;
}

t_sms_MeResult sms3_40SaveMeMsg(u8 vp_Status, const SMS_PACKET* pp_Packets, u8 vp_Count, u16* pp_Slots) {
  for (u8 k = 0; k <= SMS_ME_LIST_MAX; ++k) pp_Slots[k] = SMS_ME_NO_SLOT;
  if (!gv_SmsMeLoaded) return SMS_ME_NOT_READY;
  if ((vp_Status != SPM_STATUS_READ && vp_Status != SPM_STATUS_SENT && vp_Status != SPM_STATUS_TO_BE_SENT) ||
      pp_Packets == nullptr || vp_Count == 0 || vp_Count > SMS_ME_LIST_MAX)
    return SMS_ME_REFUSED;
  static u8 a_Records[SMS_ME_LIST_MAX][SMS_ME_SLOT_SIZE];
  u16 v_From = 0;
  for (u8 k = 0; k < vp_Count; ++k) {
    const u16 v_Slot = sms3_41SearchMeEmptyEntry(v_From);
    if (v_Slot >= SMS_ME_SLOTS) {
      for (u8 j = 0; j <= SMS_ME_LIST_MAX; ++j) pp_Slots[j] = SMS_ME_NO_SLOT;
      return SMS_ME_FULL;  // no part is kept
    }
    pp_Slots[k] = v_Slot;
    v_From = static_cast<u16>(v_Slot + 1);
    u8* s = a_Records[k];
    std::memset(s, 0xFF, SMS_ME_SLOT_SIZE);
    s[0] = 0;
    s[SMS_ME_STATUS_AT] = vp_Status;
    s[SMS_ME_SCA_AT] = 0;  // the editor's centre field: count 0, type 0x81
    s[SMS_ME_SCA_AT + 1] = 0x81;
    std::memcpy(s + SMS_ME_MTI_AT, pp_Packets[k].a_Tpdu, sizeof pp_Packets[k].a_Tpdu);
    std::memset(s + SMS_ME_DT_AT, 0, SMS_ME_TIME_SIZE + 2u);
    Mark(s);
  }
  const t_sms_MeResult res = sms2_52WriteMeFlash(pp_Slots, a_Records[0]);
  if (res != SMS_ME_OK)
    for (u8 j = 0; j <= SMS_ME_LIST_MAX; ++j) pp_Slots[j] = SMS_ME_NO_SLOT;
  return res;
}

bool sms3_32ChangeStatusMe(u16 vp_Slot) {
  if (!gv_SmsMeLoaded || vp_Slot >= SMS_ME_SLOTS) return false;
  const u8 st = ga_sms_MeStatus[vp_Slot];
  if ((st != SPM_STATUS_TO_BE_READ && st != SPM_STATUS_SR_TO_BE_READ) || !ReadFile()) return false;
  u8 s[SMS_ME_SLOT_SIZE];
  std::memcpy(s, Slot(vp_Slot), sizeof s);
  if (!sms_me_SlotValid(s)) return false;
  // The two report bits stay: a read report is still a report (27 becomes 25).
  s[SMS_ME_STATUS_AT] = st == SPM_STATUS_TO_BE_READ ? SPM_STATUS_READ : SPM_STATUS_SR_READ;
  return WriteOne(vp_Slot, s) == SMS_ME_OK;
}

u8 sms3_14ConvRecordToSMSPACKET(SMS_PACKET* pp_Packet, u16 vp_Slot) {
  std::memset(pp_Packet, 0xFF, sizeof *pp_Packet);
  u8 s[SMS_ME_SLOT_SIZE];
  if (!sms_me_ReadRawSlot(vp_Slot, s)) return SMS_TYPE_NONE;
  if (IsReport(s[SMS_ME_STATUS_AT])) return SMS_TYPE_STATUS_REPORT;
  std::memcpy(pp_Packet, s + SMS_ME_SCA_AT, sizeof *pp_Packet);
  const u8* t = pp_Packet->a_Tpdu;
  if ((t[0] & k_Udhi) != 0 &&
      sms_IsSosHeader(t + SMS_PACKET_TPDU_UD_AT, sms_UdOctets(t[SMS_PACKET_TPDU_DCS_AT], t[SMS_PACKET_TPDU_UDL_AT])))
    return SMS_TYPE_SOS_MSG;
  if (!sms2_36CheckCompatibleMessage(pp_Packet)) return SMS_TYPE_MESSAGE_TYPE_ERROR;
  if (sms2_33DecodeMessageCheckSOS(pp_Packet)) return SMS_TYPE_SOS_MSG;
  return SMS_TYPE_NORMAL;
}
