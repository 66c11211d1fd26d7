// SIM memory manager: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor ar_smm_Init[];  // its one state
void smm1_0InitProcess();                          // creates the process instance

// ---- SIM memory manager (process 47) -------------------------------------------------------
// Keeps a copy of a few SIM files in blocks of the flash parameter store (the
// conversion table of upvsap.h) and serves the MOBI_SMM_* requests the access
// test sends it instead of to the SIM access process, with the same bodies as
// the SIM access process's: a file the card lacks, or one that needs special
// treatment, is served from flash; for the others the card is asked first and
// flash is the fallback. A card error on such a file never reaches the owner
// as an error (the flash contents or a confirmation, and SPV_SIM_ERROR_IND to
// the access process), except a refused update of Kc GPRS or LOCI GPRS, whose
// flash copy is not the one read: MOBI_SMM_BINARY_UPDATE_ERR with the card's
// status words.
inline constexpr u16 MOBI_SMM_RECORD_READ_REQ = 0x2FB0, MOBI_SMM_RECORD_READ_CNF = 0x2FB1,
                     MOBI_SMM_RECORD_UPDATE_REQ = 0x2FB8, MOBI_SMM_RECORD_UPDATE_CNF = 0x2FB9,
                     MOBI_SMM_BINARY_READ_REQ = 0x2FC8, MOBI_SMM_BINARY_READ_CNF = 0x2FC9,
                     MOBI_SMM_BINARY_READ_ERR = 0x2FCA, MOBI_SMM_BINARY_UPDATE_REQ = 0x2FD0,
                     MOBI_SMM_BINARY_UPDATE_CNF = 0x2FD1, MOBI_SMM_BINARY_UPDATE_ERR = 0x2FD2;
inline constexpr u16 SPV_SIM_ERROR_IND = 0x2243, SPV_NEW_SIM_CARD_IN_IND = 0x226B;
inline constexpr u8 SMM_FILE_KC_GPRS = 35, SMM_FILE_LOCI_GPRS = 36;
inline constexpr u8 SMM_KC_GPRS_LEN = 9, SMM_LOCI_GPRS_LEN = 14;

// Support functions of the conversion table.
bool smm1_4ReadingSpecialTreatment(u8 vp_Index);
bool smm1_5WritingSpecialTreatment(u8 vp_Index);
u8 smm1_6BinaryFileLength(u8 vp_Index);
u16 smm1_101GetBlocknameNumber(u8 vp_Index);
u8 smm1_2RecordLength(u8 vp_Index);
u8 smm1_3NumberOfRecord(u8 vp_Index);

// EF KcGPRS (3GPP TS 51.011 10.3.32): Kc, then the CKSN in bits 1-3 (7: no key).
typedef struct st_smm_KcGprs {
  u8 a_Kc[8];
  u8 v_Cksn;
} t_smm_KcGprs;
// EF LOCIGPRS (51.011 10.3.33): P-TMSI, P-TMSI signature, RAI (MCC/MNC 3, LAC 2,
// RAC 1), routing-area update status (bits 1-3: 0 updated, 1 not updated,
// 2 PLMN not allowed, 3 routing area not allowed).
typedef struct st_smm_LociGprs {
  u8 a_Ptmsi[4];
  u8 a_PtmsiSignature[3];
  u8 a_Rai[6];
  u8 v_UpdateStatus;
} t_smm_LociGprs;

// Decoders of the files' contents: false when the file is shorter than its
// GSM 11.11 size (nothing written); octets past the size are ignored; the spare
// bits of the CKSN and of the status are cleared and a reserved status is read
// as "not updated".
bool smm2_01DecodeKcGprs(const u8* pp_Data, u16 vp_Length, t_smm_KcGprs* pp_Out);
bool smm2_02DecodeLociGprs(const u8* pp_Data, u16 vp_Length, t_smm_LociGprs* pp_Out);
