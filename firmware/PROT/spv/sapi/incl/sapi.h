// SIM access process: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor s_sap_CardOff[];  // initial state
void sap0_0Initialisation();                         // creates the process instance

// ---- SIM access process (process 20, task 8) ------------------------------------------------
// Serves binary reads and updates of the subscriber's files by file index and
// the GSM algorithm (MOBI_SAP_* of accessi.h) with GSM 11.11 commands through
// the SIM card handler (TDA_* of hsmc.h). When the card handler reports a card,
// the process resets it and reads what the access verdicts need: DF GSM's
// characteristics (CHV1 enabled or not), the service table (EF SST), the
// administrative data (EF AD) and, for each file index, the file's header
// (size, access conditions, status). Requests are served one at a time; the
// others wait in the mailbox.
extern const t_OperationDescriptor s_sap_Ready[];
extern const t_OperationDescriptor s_sap_Busy[];
extern const t_OperationDescriptor s_sap_Sleep[];  // the card's clock being stopped

// File indexes served, with their GSM 11.11 elementary files.
inline constexpr u8 SAP_FILE_PLMNSEL = 27;       // 3F00/7F20/6F30, service 7
inline constexpr u8 SAP_FILE_KC_GPRS = 35;       // 3F00/7F20/6F52, service 38
inline constexpr u8 SAP_FILE_LOCI_GPRS = 36;     // 3F00/7F20/6F53, service 38
inline constexpr u8 SAP_FILE_KC = 51;            // 3F00/7F20/6F20
inline constexpr u8 SAP_FILE_HPLMN = 52;         // 3F00/7F20/6F31
inline constexpr u8 SAP_FILE_BCCH = 54;          // 3F00/7F20/6F74
inline constexpr u8 SAP_FILE_ACC = 55;           // 3F00/7F20/6F78
inline constexpr u8 SAP_FILE_FPLMN = 56;         // 3F00/7F20/6F7B
inline constexpr u8 SAP_FILE_LOCI = 57;          // 3F00/7F20/6F7E
inline constexpr u8 SAP_FILE_ACTING_HPLMN = 69;  // 3F00/7F66/5F30/4F34
inline constexpr u8 SAP_PATH_MAX = 4;

// What the card told about one file (its GET RESPONSE, GSM 11.11 9.2.1).
typedef struct st_sap_FileAccess {
  u8 v_Known;   // 1: the header was read in this card session
  u8 v_Read;    // access condition of READ (0 always, 1 CHV1, 2 CHV2, 4-14 ADM, 15 never)
  u8 v_Update;  // access condition of UPDATE
  u8 v_Status;  // file status octet (bit 1 clear: invalidated; bit 3: readable when invalidated)
  u16 v_Size;   // file size in octets
} t_sap_FileAccess;

// The path of a file index from the MF (its length, 0 for an index not served).
u8 sap1_01FilePath(u8 vp_Index, const u16** pp_Path);
// Records the GET RESPONSE of an elementary file (ignored when shorter than 14 octets).
void sap1_02RecordEfResponse(u8 vp_Index, const u8* pp_Rsp, u16 vp_Length);
// Records the GET RESPONSE of DF GSM: CHV1 enabled when bit 8 of octet 14 is clear.
void sap1_03RecordDfGsmResponse(const u8* pp_Rsp, u16 vp_Length);
// Records EF SST (2 bits per service: allocated, activated) and EF AD (operation mode).
void sap1_04RecordServiceTable(const u8* pp_Sst, u16 vp_Length);
void sap1_05RecordAdministrativeData(const u8* pp_Ad, u16 vp_Length);
// Forgets what was read of the card (a new session or no card).
void sap1_06ForgetCard();
// Whether a service of the service table is allocated and activated.
bool sap1_08ServiceAvailable(u8 vp_Service);
// The verdict of upv1_13TestAllAccessFiles: 2 granted (or the session still
// being read: a request then waits for it), 1 refused by the card (service,
// access condition or status), 0 nothing known of the file.
u8 sap1_07Verdict(u16 vp_IndexAndUpdateFlag);

// CHV1 verified in this card session (the supervisor's PIN entry sets it).
extern u8 v_sap_Chv1Verified;
// CHV1 is enabled on the card (DF GSM's characteristics).
extern u8 v_sap_Chv1Enabled;
// EF AD's first octet, the administrative operation mode (0 when unread).
extern u8 v_sap_SimConfig;
// The card session is being read (from the card's report to the last header).
extern u8 v_sap_SessionReading;
