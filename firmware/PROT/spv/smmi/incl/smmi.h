// Supervisor mobility: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor ar_smm_Init[];  // initial state
void smm1_0InitProcess();                          // creates the process instance

// ---- SIM mirror (process 47): GMM's SIM files ------------------------------------------------
// Reads and updates of EF Kc-GPRS (file index 35) and EF LOCI-GPRS (36) through
// the SIM access process (process 20), one request at a time; the others wait.
// Bodies as the SIM access process's (accessi.h): READ_REQ the file index;
// UPDATE_REQ the index, the length (two octets, high first: 9 or 14) and the
// data; READ_CNF the index, the length and the file's data (9 or 14 octets, as
// decoded below); UPDATE_CNF the index. Refusals and the card's errors are
// answered with MOBI_SAP_BINARY_READ_ERR / MOBI_SAP_BINARY_UPDATE_ERR (the index).
inline constexpr u16 MOBI_SMM_BINARY_READ_REQ = 0x2FC8, MOBI_SMM_BINARY_READ_CNF = 0x2FC9,
                     MOBI_SMM_BINARY_UPDATE_REQ = 0x2FD0, MOBI_SMM_BINARY_UPDATE_CNF = 0x2FD1;
inline constexpr u8 SMM_FILE_KC_GPRS = 35, SMM_FILE_LOCI_GPRS = 36;
inline constexpr u8 SMM_KC_GPRS_LEN = 9, SMM_LOCI_GPRS_LEN = 14;

extern const t_OperationDescriptor s_smm_WaitSim[];  // a request at the SIM access process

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

// Decoders of the card's file contents: false when the file is shorter than its
// GSM 11.11 size (nothing written); octets past the size are ignored; the spare
// bits of the CKSN and of the status are cleared and a reserved status is read
// as "not updated".
bool smm2_01DecodeKcGprs(const u8* pp_Data, u16 vp_Length, t_smm_KcGprs* pp_Out);
bool smm2_02DecodeLociGprs(const u8* pp_Data, u16 vp_Length, t_smm_LociGprs* pp_Out);
// The mirror's copies: what was last read from or written to the card (valid
// flags 0 until then).
extern t_smm_KcGprs s_smm_KcGprs;
extern t_smm_LociGprs s_smm_LociGprs;
extern u8 v_smm_KcGprsValid, v_smm_LociGprsValid;
