// Factory section service: the production line's modify, read and reset of
// groups of settings, forwarded by the serial medium switch (process 19).
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

inline constexpr t_OperationType MOBI_FMM_TAT_IMEI_PROGRAM_MODIFY_SECTION_REQ = 0x6E68;
inline constexpr t_OperationType MOBI_FMM_TAT_IMEI_PROGRAM_MODIFY_SECTION_CNF = 0x6E69;
inline constexpr t_OperationType MOBI_FMM_TAT_IMEI_PROGRAM_MODIFY_SECTION_ERR = 0x6E6A;
inline constexpr t_OperationType MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_REQ = 0x6E70;
inline constexpr t_OperationType MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_CNF = 0x6E71;
inline constexpr t_OperationType MOBI_FMM_TAT_IMEI_PROGRAM_READ_SECTION_ERR = 0x6E72;
inline constexpr t_OperationType MOBI_FMM_TAT_IMEI_PROGRAM_RESET_SECTION_REQ = 0x6E78;
inline constexpr t_OperationType MOBI_FMM_TAT_IMEI_PROGRAM_RESET_SECTION_CNF = 0x6E79;
inline constexpr t_OperationType MOBI_FMM_TAT_IMEI_PROGRAM_RESET_SECTION_ERR = 0x6E7A;

inline constexpr std::size_t HFD_FAC_MAX_PAYLOAD = 232;

// Result codes besides those of the values that did not read back.
inline constexpr u16 HFD_FAC_DONE = 0;
inline constexpr u16 HFD_FAC_BAD_PARAMETER = 1;  // also: payload shorter than the group's
inline constexpr u16 HFD_FAC_BAD_NUMBER = 2;     // a number out of range, or not offered
inline constexpr u16 HFD_FAC_UNKNOWN_GROUP = 170;
// Reset identifier 7 sets this bit of this power-management register.
inline constexpr u8 HFD_FAC_PMU_REGISTER = 57, HFD_FAC_PMU_BIT = 0x08;
// A reset refused outside the test-tool starts answers this status.
inline constexpr u16 HFD_FAC_RESET_REFUSED = 0xFFFF;

// Fields of the settings words the factory payloads reach besides those of the
// catalogue (bit numbers of the block's first big-endian word): in 0x0F06
// v_hee_AutoRedial bit 9, v_hee_CLIR bit 11 (the bit the connection reset
// clears), v_hee_EarpieceVolume bits 2-0.
inline constexpr u8 HFD_BIT_AUTOREDIAL = 9, HFD_BIT_CLIR = 11, HFD_BITS_EARPIECE_HI = 2;
// The production record (block 0x1700): a_hee_FacFlag 8 bytes at 8,
// a_hee_HwVer1 9 bytes at 16.
inline constexpr u16 HFD_PROD_FAC_FLAG = 8, HFD_FAC_FLAG_SIZE = 8;
inline constexpr u16 HFD_PROD_HW_VERSION = 16, HFD_HW_VERSION_SIZE = 9;
// Call records: blocks 0x1C01-0x1C3C; byte 46 not 0 = in use.
inline constexpr u16 HFD_CALL_RECORD_FIRST = 0x1C01, HFD_CALL_RECORD_LAST = 0x1C3C;
inline constexpr u16 HFD_CALL_RECORD_IN_USE = 46;

typedef struct st_fmm_ImeiProgramReq {
  t_MsgHeader s_MsgHeader;
  u16 v_GroupId;  // the reset identifier for a reset
  u16 v_Reserved;
  u8 a_Param[4];
  u8 a_Payload[HFD_FAC_MAX_PAYLOAD];  // as far as the message carries it
} t_fmm_ImeiProgramReq;

typedef struct st_fmm_ImeiProgramCnf {
  t_MsgHeader s_MsgHeader;
  u16 v_GroupId;
  u16 v_Detail;
  u8 a_Param[4];
  u8 a_Payload[HFD_FAC_MAX_PAYLOAD];  // read only; the length says how much
} t_fmm_ImeiProgramCnf;

typedef struct st_fmm_ImeiProgramErr {
  t_MsgHeader s_MsgHeader;
  u16 v_GroupId;
  u16 v_Detail;
  u8 a_Param[4];
  u16 v_Result;
  u16 v_Zero;
} t_fmm_ImeiProgramErr;

typedef struct st_fmm_ImeiProgramResetAnswer {
  t_MsgHeader s_MsgHeader;
  u16 v_ResetId;
  u16 v_Status;
} t_fmm_ImeiProgramResetAnswer;

// What the parameter store takes from its factory services above the file system
// (hfdfac): FMM's handlers of the three requests above (normal and test-tool states)
// and the file preparations of a reset (the file system's version file removed, so
// the volume is formatted at the next start; the phonebook record files deleted, a
// failed removal the blocking error HFD_ERR_SMPB_REMOVE). The factory services
// register their record (hfd12_0InstallFactoryServices of hfdfac.h, which the start-up
// runs in FMM's task before FMM's state machine starts); the parameter store names no
// module above the file system. With nothing registered the requests get no answer
// and a reset prepares no file.
typedef struct st_hfd_FactoryServices {
  t_RtkState (*pfnModifySection)(t_RtkObject* pp_Obj);
  t_RtkState (*pfnReadSection)(t_RtkObject* pp_Obj);
  t_RtkState (*pfnResetSection)(t_RtkObject* pp_Obj);
  void (*pfnRemoveVersionFile)();
  void (*pfnDeleteSmpbFiles)();
} t_hfd_FactoryServices;
// Registers the record (nullptr: none); the record must stay.
void hfd12_0SetFactoryServices(const t_hfd_FactoryServices* pp_Services);
// The registered record, or the neutral one.
const t_hfd_FactoryServices* hfd12_FactoryServices();
