// SMS supervisor: the lists over the record images (what belongs to a list, its size, the
// record of its n-th member, next and previous with wrapping), per-type counters and the
// record searches (free record, replace type, the sent message of a status report).
#include <cstring>

#include "spm_priv.h"

// Answers questions about the stored records from their RAM images, without reading the SIM
// itself. The list searches take their selection from the shared status mask, type mask and
// message number, and leave a one-based record number in v_spm_PosInSim, where 0 means none. List
// sizes come from counters while the searches walk the images, so spm2_RecountTypes has to run
// after received records change for the two to agree. The searches for a free, replaceable or sent
// record use no list selection and return their one-based record number directly.
u8 v_spm_ListStatus = 0, v_spm_ListId = 0, v_spm_MsgId = 0, v_spm_PosInSim = 0;
u8 a_spm_NbReadByType[4] = {}, a_spm_NbToBeReadByType[4] = {};

namespace {

bool Read(u8 vp_Status) { return vp_Status == SPM_STATUS_READ || vp_Status == SPM_STATUS_SR_READ; }
bool ToBeRead(u8 vp_Status) { return vp_Status == SPM_STATUS_TO_BE_READ || vp_Status == SPM_STATUS_SR_TO_BE_READ; }

// The type bits of a received record: bit 0 text (no indication), 1 voice, 2 fax, 3 e-mail.
u8 TypeBits(const t_spm_RecordImage& im) {
  const u8 special = im.u_Info.s_ReadToBeReadInfo.v_SpecialInfo & 0x07;
  // Shifting frees bit 0 for plain text: special 0 gives 0x01, 1 gives 0x02, and 3 gives 0x06,
  // which is voice and fax together.
  return static_cast<u8>(special == 0 ? 0x01 : special << 1);
}

}  // namespace

void spm2_RecountTypes() {
  std::memset(a_spm_NbReadByType, 0, sizeof a_spm_NbReadByType);
  std::memset(a_spm_NbToBeReadByType, 0, sizeof a_spm_NbToBeReadByType);
  for (u8 r = 0; r < v_spm_NbSmsRecords; ++r) {
    const t_spm_RecordImage& im = a_spm_RecordImage[r];
    if (!Read(im.v_Status) && !ToBeRead(im.v_Status)) continue;
    // An unreadable record has no usable type information, so it counts as text; the list search
    // applies the same rule.
    const u8 bits = (im.v_WhichInfo & SPM_INFO_UNREADABLE) ? 0x01 : TypeBits(im);
    for (u8 t = 0; t < 4; ++t)
      if (bits & (1u << t)) ++(Read(im.v_Status) ? a_spm_NbReadByType : a_spm_NbToBeReadByType)[t];
  }
}

bool spm2_62ListValid() {
  // Four type bits allow identifiers up to 15, five status bits allow masks up to 31.
  if (v_spm_ListId > 15 || v_spm_ListStatus >= 32) return false;
  // A list of only to-be-sent or only sent messages must include the text type.
  if ((v_spm_ListStatus == 4 || v_spm_ListStatus == 8) && (v_spm_ListId & 0x01) == 0) return false;
  return true;
}

bool spm2_70SmsBelongToListStatus(u8 vp_Index) {
  const u8 s = a_spm_RecordImage[vp_Index].v_Status;
  u8 bit;
  if (ToBeRead(s))
    bit = 0x01;
  else if (Read(s))
    bit = 0x02;
  else if (s == SPM_STATUS_SENT)
    bit = 0x08;
  else if (s == SPM_STATUS_FREE)
    bit = 0x10;
  else
    bit = 0x04;
  return (v_spm_ListStatus & bit) != 0;
}

// Sent, to-be-sent and free records are added whatever the type mask; received ones only for the
// types selected. Status 0x0A with identifier 0x01 gives the sent records plus the read texts.
u8 spm2_58GiveMaxNbInList() {
  unsigned n = 0;
  if (v_spm_ListStatus & 0x08) n += v_spm_NbSentSmsRecords;
  if (v_spm_ListStatus & 0x04) n += v_spm_NbToBeSentSmsRecords;
  if (v_spm_ListStatus & 0x10) n += v_spm_NbFreeSmsRecords;
  for (u8 t = 0; t < 4; ++t) {
    if (!(v_spm_ListId & (1u << t))) continue;
    if (v_spm_ListStatus & 0x02) n += a_spm_NbReadByType[t];
    if (v_spm_ListStatus & 0x01) n += a_spm_NbToBeReadByType[t];
  }
  // Saturates instead of wrapping, since message numbers are 8-bit.
  return static_cast<u8>(n > 255 ? 255 : n);
}

void spm2_60SearchRecordInList() {
  // Cleared first, so an empty list or a number outside it leaves 0.
  v_spm_PosInSim = 0;
  const u8 size = spm2_58GiveMaxNbInList();
  if (size == 0 || v_spm_MsgId == 0 || v_spm_MsgId > size) return;
  // Received members are counted by type as the list's size counts them, whatever else the
  // status mask selects: every member stays reachable.
  u8 count = 0;
  for (u8 r = 0; r < v_spm_NbSmsRecords; ++r) {
    if (!spm2_70SmsBelongToListStatus(r)) continue;
    const t_spm_RecordImage& im = a_spm_RecordImage[r];
    const bool received = Read(im.v_Status) || ToBeRead(im.v_Status);
    const u8 bits = (im.v_WhichInfo & SPM_INFO_UNREADABLE) ? 0x01 : TypeBits(im);
    // The type mask filters received records only.
    if (received && (bits & v_spm_ListId) == 0) continue;
    if (++count == v_spm_MsgId) {
      v_spm_PosInSim = static_cast<u8>(r + 1);
      return;
    }
  }
}

void spm2_55SearchMessage() {
  if (v_spm_ListStatus == 0) {
    v_spm_PosInSim = v_spm_MsgId;  // a record number
    return;
  }
  spm2_60SearchRecordInList();
}

void spm2_56SearchNextMessage() {
  const u8 last = v_spm_ListStatus == 0 ? v_spm_NbSmsRecords : spm2_58GiveMaxNbInList();
  // With 3 members, 3 goes to 1. An empty list also gives 1, for which the search then finds no
  // record.
  v_spm_MsgId = v_spm_MsgId >= last ? 1 : static_cast<u8>(v_spm_MsgId + 1);
  spm2_55SearchMessage();
}

void spm2_57SearchPreviousMessage() {
  const u8 last = v_spm_ListStatus == 0 ? v_spm_NbSmsRecords : spm2_58GiveMaxNbInList();
  v_spm_MsgId = v_spm_MsgId <= 1 ? last : static_cast<u8>(v_spm_MsgId - 1);
  spm2_55SearchMessage();
}

// Borrows the shared selection for one search and restores it afterwards; v_spm_PosInSim is not
// restored and keeps this result.
u8 spm2_200GetSimPos(u8 vp_ListId, u8 vp_ListStatus, u8 vp_MsgId) {
  const u8 id = v_spm_ListId, status = v_spm_ListStatus, msg = v_spm_MsgId;
  v_spm_ListId = vp_ListId, v_spm_ListStatus = vp_ListStatus, v_spm_MsgId = vp_MsgId;
  spm2_55SearchMessage();
  v_spm_ListId = id, v_spm_ListStatus = status, v_spm_MsgId = msg;
  return v_spm_PosInSim;
}

u8 spm2_27GetFirstFreeSmsRecord() {
  for (u8 r = 0; r < v_spm_NbSmsRecords; ++r)
    if (a_spm_RecordImage[r].v_Status == SPM_STATUS_FREE) return static_cast<u8>(r + 1);
  return 0;
}

u8 spm2_78GetFirstFreeSmspRecord() {
  for (u8 r = 0; r < v_spm_NbSmspRecords; ++r)
    if (a_spm_RecordSmspImage[r].v_ParamIndicators == 0xFF) return static_cast<u8>(r + 1);
  return 0;
}

u8 spm2_29SearchTypeReplace(const u8* pp_Rp, u16 vp_Len) {
  // The centre's field, then TP-OA from the TPDU's second octet, then TP-PID.
  if (pp_Rp == nullptr || vp_Len < 1) return 0;
  // Counts the length octet too: a length of 7 gives 8, so the TPDU starts at offset 8 and its
  // address at 9.
  const u16 sc = static_cast<u16>(pp_Rp[0] + 1);
  if (sc > 12 || sc + 2u > vp_Len) return 0;
  const u8* oa = pp_Rp + sc + 1;
  const u16 oa_len = spm2_47NbBytesForEncodedTPDUAdd(oa[0]);
  // The PID octet after the address must still lie within the message.
  if (oa_len > 12 || sc + 1u + oa_len >= vp_Len) return 0;
  const u8 pid = oa[oa_len];
  for (u8 r = 0; r < v_spm_NbSmsRecords; ++r) {
    const t_spm_RecordImage& im = a_spm_RecordImage[r];
    const t_spm_ReadToBeReadInfo& i = im.u_Info.s_ReadToBeReadInfo;
    if (!(im.v_WhichInfo & SPM_INFO_REPLACE) || (im.v_WhichInfo & SPM_INFO_UNREADABLE)) continue;
    if (!Read(im.v_Status) && !ToBeRead(im.v_Status)) continue;
    // Both comparisons include the leading length octet, so addresses of different lengths cannot
    // match on a common prefix.
    if (i.v_TypeReplacePID == pid && std::memcmp(i.a_TypeReplaceSCA, pp_Rp, sc) == 0 &&
        std::memcmp(i.a_TypeReplaceOA, oa, oa_len) == 0)
      return static_cast<u8>(r + 1);
  }
  return 0;
}

u8 spm2_33GetPosToStoreSms(u8 vp_MsgType, const u8* pp_Rp, u16 vp_Len, bool* pp_Replaced) {
  *pp_Replaced = false;
  // Only the replace short message types 1-7 replace (GSM 03.40 9.2.3.9).
  if (vp_MsgType >= 1 && vp_MsgType <= 7) {
    const u8 r = spm2_29SearchTypeReplace(pp_Rp, vp_Len);
    if (r != 0) {
      *pp_Replaced = true;
      return r;
    }
  }
  // Reached also when a replace type finds no match; 0 then means no record is free.
  return spm2_27GetFirstFreeSmsRecord();
}

u8 spm2_75SearchCorrespondingMsg(u8 vp_Mr) {
  for (u8 r = 0; r < v_spm_NbSmsRecords; ++r) {
    const t_spm_RecordImage& im = a_spm_RecordImage[r];
    // If several sent records carry this reference, the lowest record wins.
    if (im.v_Status == SPM_STATUS_SENT && im.u_Info.s_SentInfo.v_MsgRef == vp_Mr) return static_cast<u8>(r + 1);
  }
  return 0;
}
