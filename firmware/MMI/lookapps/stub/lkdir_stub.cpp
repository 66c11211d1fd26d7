// The phonebook application's stand-in until the module is built: the idle dialler's speed dial
// and voice-mail call (lkdir.h). The number is read from the directory supervisor, which keeps
// the card's lists in RAM, and dialled through the call application as a typed number is. The
// phonebook's screens (the "empty" report, the number's name, saving a number) are not built.
#include <cstring>

#include "basictypes.h"
#include "call.h"
#include "lk1mcc.h"
#include "lkapps.h"
#include "lkat.h"
#include "lkdir.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "spvdiri.h"
#include "upv0fct.h"

namespace {
// The number the last read gave (empty: none to dial).
t_upv_PhoneNumber v_ReadNumber;

void AskRecord(u16 vp_List, u16 vp_Record) {
  t_spd_AppiReadReq q{};
  q.v_ListTypeOnAppi = vp_List;
  q.v_RecordId = vp_Record;
  q.v_ResearchType = DIR_RESEARCH_RECORD;
  q.v_Alphabet = DIR_ALPHABET_TEXT;
  const u16 size = static_cast<u16>(UPV_APPI_HEADER_SIZE + sizeof q);
  auto* m = static_cast<u8*>(RtkGetMemory(size));
  if (m == nullptr) return;
  std::memset(m, 0, UPV_APPI_HEADER_SIZE);
  std::memcpy(m + UPV_APPI_HEADER_SIZE, &q, sizeof q);
  auto* h = reinterpret_cast<t_MsgHeader*>(m);
  h->v_Length = size;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, PROCESS_SPD), APPI_DIR_READ_REQ, h);
}
}  // namespace

void dir0_0init() { v_ReadNumber = t_upv_PhoneNumber{}; }

bool dir0_1bs(const t_mcc* pp_Mcc) {
  v_ReadNumber = t_upv_PhoneNumber{};
  switch (pp_Mcc->v_attrib2) {
    case DIR_REQ_SPEED_DIAL:
      AskRecord(SPD_APPI_ADN, Digit_Value);
      return true;
    case DIR_REQ_MAILBOX:
      AskRecord(SPD_APPI_MBOXN, 1);
      return true;
    default:
      return false;
  }
}

bool dir0_2rp(void* v_inparam, u8 v_msgtyp, const t_mcc* pp_Mcc) {
  // The message list's look-ups of a sender's name: in the SIM, then the handset's phonebook.
  if (pp_Mcc != nullptr && (pp_Mcc->v_attrib2 == DIR_REQ_SMS_NAME_SIM || pp_Mcc->v_attrib2 == DIR_REQ_SMS_NAME_ME))
    return lkapps_PutSenderName(v_inparam);
  v_ReadNumber = t_upv_PhoneNumber{};
  if (pp_Mcc->v_attrib2 != DIR_REQ_SPEED_DIAL && pp_Mcc->v_attrib2 != DIR_REQ_MAILBOX) return false;
  const auto* m = static_cast<const t_MsgHeader*>(v_inparam);
  // Only a whole confirmation of a valid record gives a number.
  if (m == nullptr || v_msgtyp != 1 || m->v_OperationType != APPI_DIR_READ_CNF ||
      upv_BodyLen(m) < sizeof(t_spd_AppiReadCnf))
    return false;
  t_spd_AppiReadCnf c;
  std::memcpy(&c, upv_Body(m), sizeof c);
  if (c.v_RecordValid != 0) return false;
  v_ReadNumber = c.s_Record.s_PhoneNum;
  v_ReadNumber.a_PhoneNumber[UPV_PHONE_NUMBER_SIZE - 1] = '\0';
  return true;
}

void dir0_5task(const t_mcc* pp_Mcc) {
  if (pp_Mcc->v_attrib2 != DIR_TASK_DIAL_READ_NUMBER) return;
  const char* text = v_ReadNumber.a_PhoneNumber;
  char digits[UPV_PHONE_NUMBER_SIZE];
  u8 ton_npi = 0;
  // A number stored international without its '+' keeps the card's type of number.
  if (lkat_CalledNumber(text, sizeof v_ReadNumber.a_PhoneNumber, &ton_npi, digits, sizeof digits)) {
    if (text[0] != '+' && v_ReadNumber.v_TonNpi == UPV_TON_INTERNATIONAL) ton_npi = UPV_TON_INTERNATIONAL;
    cal1_01MoSetupReq(ton_npi, digits);
  }
  v_ReadNumber = t_upv_PhoneNumber{};
}

const t_ce ga_dir_cnf_err_tab[26] = {
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {APPI_DIR_READ_CNF, APPI_DIR_READ_ERR},  // DIR_REQ_SPEED_DIAL
    {APPI_DIR_READ_CNF, APPI_DIR_READ_ERR},  // DIR_REQ_MAILBOX
};

namespace {
// A read that found no number ends the chain.
const t_mcc mcc_dir_no_number[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
}  // namespace

// The speed dial of the digit in Digit_Value: its record read, its number dialled.
const t_mcc mcc_dir_check_speed_dial[] = {
    {MCC_BSRP, SG_DIR, DIR_REQ_SPEED_DIAL, 0, 0, mcc_dir_no_number, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_DIAL_READ_NUMBER, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// The voice mailbox: the first mailbox number read, dialled.
const t_mcc mcc_dir_check_vms_dial[] = {
    {MCC_BSRP, SG_DIR, DIR_REQ_MAILBOX, 0, 0, mcc_dir_no_number, 0},
    {MCC_TASK, SG_DIR, DIR_TASK_DIAL_READ_NUMBER, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
