// The messaging application's library as the supervisors use it: the user-data header
// parser, the TP address encoder and the list and indicator entry points (which keep no
// list until the application is built).
#include <cstring>

#include "sms.h"

bool gv_SmsSosActivate = false;  // no SOS message feature yet

bool sms2_34DecodeSmsUdh(const u8* pp_Udh, u16 vp_Avail, t_spm_fragment_info_str* pp_Info) {
  std::memset(pp_Info, 0, sizeof *pp_Info);
  if (pp_Udh == nullptr || vp_Avail == 0) return false;
  const u16 udhl = pp_Udh[0];
  // The elements lie in octets 1..end; past the octets that exist nothing is read.
  const u16 end = static_cast<u16>(udhl + 1 <= vp_Avail ? udhl + 1 : vp_Avail);
  u16 p = 1;
  while (p + 2 <= end) {
    const u8 iei = pp_Udh[p], len = pp_Udh[p + 1];
    if (p + 2 + len > end) return false;  // runs past the header
    const u8* d = pp_Udh + p + 2;
    switch (iei) {
      case SMS_IEI_CONCAT8:
        if (len == 3) {
          pp_Info->flags |= SMS_UDH_CONCAT8;
          pp_Info->reference_number = d[0], pp_Info->max_of_fragments = d[1], pp_Info->sequence_number = d[2];
        }
        break;
      case SMS_IEI_CONCAT16:
        if (len == 4) {
          pp_Info->flags |= SMS_UDH_CONCAT16;
          pp_Info->reference_number = static_cast<u16>(d[0] << 8 | d[1]);
          pp_Info->max_of_fragments = d[2], pp_Info->sequence_number = d[3];
        }
        break;
      case SMS_IEI_SPECIAL:
        if (len == 2) {
          pp_Info->flags |= SMS_UDH_SPECIAL;
          pp_Info->msg_wait_ind = d[0];
          pp_Info->msg_count[d[0] & 3] = d[1];
        }
        break;
      case SMS_IEI_PORT8:
        if (len == 2) {
          pp_Info->flags |= SMS_UDH_PORT8;
          pp_Info->port_number = d[0], pp_Info->originator_port_number = d[1];
        }
        break;
      case SMS_IEI_PORT16:
        if (len == 4) {
          pp_Info->flags |= SMS_UDH_PORT16;
          pp_Info->port_number = static_cast<u16>(d[0] << 8 | d[1]);
          pp_Info->originator_port_number = static_cast<u16>(d[2] << 8 | d[3]);
        }
        break;
      case SMS_IEI_WCMP:
        pp_Info->flags |= SMS_UDH_WCMP;
        break;
      default:
        break;
    }
    p = static_cast<u16>(p + 2 + len);
  }
  return p == udhl + 1;
}

namespace {

u8 DigitCode(char c) {
  if (c >= '0' && c <= '9') return static_cast<u8>(c - '0');
  switch (c) {
    case '*':
      return 0xA;
    case '#':
      return 0xB;
    case 'a':
      return 0xC;
    case 'b':
      return 0xD;
    case 'c':
      return 0xE;
    default:
      return 0xFF;
  }
}

}  // namespace

u8 sms2_36EncodeTpAddress(u8 vp_TonNpi, u8 vp_Config, const char* pp_Text, u8* pp_Out, u8 vp_Max) {
  if (pp_Text == nullptr || pp_Out == nullptr || vp_Max < 2) return 0;
  if ((vp_TonNpi & 0xF0) == 0xD0 && vp_Config == 255) {
    // The handset's characters below 0x80 are the GSM default alphabet's own codes; an
    // address holds at most 11 of them (10 octets of value).
    const std::size_t chars = std::strlen(pp_Text);
    if (chars > 11) return 0;
    u8 packed[10] = {};
    for (std::size_t i = 0; i < chars; ++i) {
      const u8 c = static_cast<u8>(pp_Text[i]);
      if (c >= 0x80) return 0;
      const std::size_t bit = i * 7;
      packed[bit / 8] = static_cast<u8>(packed[bit / 8] | (c << (bit % 8)));
      if (bit % 8 > 1) packed[bit / 8 + 1] = static_cast<u8>(packed[bit / 8 + 1] | (c >> (8 - bit % 8)));
    }
    const u8 octets = static_cast<u8>((chars * 7 + 7) / 8);
    if (2u + octets > vp_Max) return 0;
    pp_Out[0] = static_cast<u8>((chars * 7 + 3) / 4);
    pp_Out[1] = vp_TonNpi;
    std::memcpy(pp_Out + 2, packed, octets);
    return static_cast<u8>(2 + octets);
  }
  const char* t = pp_Text;
  u8 ton = vp_TonNpi;
  if (*t == '+') {
    ++t;
    ton = ton == 0xFF || ton == 0 || (ton & 0x70) == 0 ? 0x91 : static_cast<u8>((ton & 0x8F) | 0x10);
  } else if (ton == 0xFF || ton == 0) {
    ton = 0x81;
  }
  const std::size_t digits = std::strlen(t);
  if (digits > 20 || 2u + (digits + 1) / 2 > vp_Max) return 0;
  for (std::size_t i = 0; i < digits; ++i)
    if (DigitCode(t[i]) == 0xFF) return 0;
  pp_Out[0] = static_cast<u8>(digits);
  pp_Out[1] = static_cast<u8>(ton | 0x80);
  for (std::size_t i = 0; i < digits; i += 2) {
    const u8 lo = DigitCode(t[i]), hi = i + 1 < digits ? DigitCode(t[i + 1]) : 0xF;
    pp_Out[2 + i / 2] = static_cast<u8>(hi << 4 | lo);
  }
  return static_cast<u8>(2 + (digits + 1) / 2);
}

namespace {
u16 v_sms_Inserted = 0;
t_sms_SimEntryHook gp_sms_SimEntryHook = nullptr;
constexpr u8 kStorageSim = 0;
}  // namespace

void sms3_SetSimEntryHook(t_sms_SimEntryHook pp_Hook) { gp_sms_SimEntryHook = pp_Hook; }
void sms3_67InitMenuTable(u8 vp_Mode) {
  if (vp_Mode == 1) v_sms_Inserted = 0;
  if (gp_sms_SimEntryHook != nullptr) gp_sms_SimEntryHook(nullptr, 0);
}
void sms3_01SmsInsertMsgIntoMenuTable(const void* pp_Image, u8 vp_Position, u8 vp_Storage) {
  ++v_sms_Inserted;
  if (gp_sms_SimEntryHook != nullptr && vp_Storage == kStorageSim && pp_Image != nullptr)
    gp_sms_SimEntryHook(pp_Image, vp_Position);
}

u8 ga_sms_MeStatus[SMS_ME_SLOTS];
bool gv_SmsMeLoaded = true;
bool sms3_72InitDone() { return gv_SmsMeLoaded; }
u16 sms2_6GetNumOfMeFreeSlot() {
  u16 n = 0;
  for (u8 v : ga_sms_MeStatus) n = static_cast<u16>(n + (v == 0 ? 1 : 0));
  return n;
}
u8 sms2_20GetTotalNumOfMeUsedRecord() { return static_cast<u8>(SMS_ME_SLOTS - sms2_6GetNumOfMeFreeSlot()); }
bool sms2_5IsMeMemoryFull() { return sms2_6GetNumOfMeFreeSlot() == 0; }
u16 sms3_41SearchMeEmptyEntry(u16 vp_Start) {
  for (u16 i = vp_Start; i < SMS_ME_SLOTS; ++i)
    if (ga_sms_MeStatus[i] == 0) return i;
  return 0xFFFF;
}
void sms2_54UpdateLookFlag(u8) {}
void sms2_57CtrlMsgIcon() {}
u16 sms3_InsertedCount() { return v_sms_Inserted; }
