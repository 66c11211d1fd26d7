// LLC XID parameters (3GPP TS 44.064 6.4.1.6, 8.9): their coding, the limits the handset accepts
// and proposes, and the analysis of a received parameter list into the answer the handset gives.
// Free of any state: the caller applies what the analysis found.
#pragma once

#include "basictypes.h"

// Parameter types; types 0..10 index the layer-2 parameter arrays.
inline constexpr u8 LL_XID_VERSION = 0, LL_XID_IOV_UI = 1, LL_XID_IOV_I = 2, LL_XID_T200 = 3, LL_XID_N200 = 4,
                    LL_XID_N201_U = 5, LL_XID_N201_I = 6, LL_XID_MD = 7, LL_XID_MU = 8, LL_XID_KD = 9, LL_XID_KU = 10,
                    LL_XID_L3 = 11, LL_XID_RESET = 12;
inline constexpr u8 LL_NB_L2_PARAM = 11;
inline constexpr u8 LL_XID_ANSWER_MAX = 52;
inline constexpr u16 LL_XID_NONE = 0xFFFF;
inline constexpr u16 LL_XID_L3_NONE = 255;  // the layer-3 length SNDCP reads as "no block"

// The handset's maximum of a negotiable parameter (0: not negotiated by the handset).
u32 ll_XidHandsetMax(u8 vp_Type);

// Writes one layer-2 parameter (types 0..10) at pp_At; the octets written.
u8 llm02_06AddL2Parameter(u8 vp_Type, u32 vp_Value, u8* pp_At);
// Writes a Layer-3 Parameters field carrying the block of vp_Lgth octets; the octets written.
u16 ll_AddL3Parameter(const u8* pp_Block, u16 vp_Lgth, u8* pp_At);
// Appends the handset's proposal (N201-U, N201-I, mD, mU, kD, kU where the current value differs
// from the handset maximum); the octets written.
u8 ll02_12NegociateParamConfig(const u32* pp_Current, u8* pp_At);

// What is analysed: the list's origin and the parameters in force.
typedef struct st_ll_XidContext {
  bool v_Command;        // an XID command or a SABM (answered); else an XID response or a UA
  bool v_XidFrame;       // an XID frame (else SABM or UA)
  bool v_Abm;            // the entity is in acknowledged operation
  bool v_Management;     // SAPI 1 or 7 (LLC management's rules)
  const u32* p_Current;  // the parameters in force, types 0..10
  const u32* p_Default;  // the SAPI's defaults, types 0..10
  u32 v_IovUI;           // the IOV-UI in force
} t_ll_XidContext;

// What the analysis found.
typedef struct st_ll_XidResult {
  bool v_Valid;
  bool v_Reset;
  bool v_NewN201UorI;          // N201-U or N201-I changes
  bool v_IovSeen;              // IOV-UI or IOV-I present
  u32 a_Work[LL_NB_L2_PARAM];  // the parameters to apply
  u32 v_IovUI;
  u16 v_L3Lgth;    // LL_XID_NONE: no Layer-3 Parameters field
  u16 v_L3Offset;  // where its block starts in the list
  u8 a_Answer[LL_XID_ANSWER_MAX];
  u8 v_AnswerLgth;
} t_ll_XidResult;

// Analyses the parameter list of vp_Lgth octets: valid or not (a list that runs past its end,
// a misplaced Reset, an IOV-I in an XID frame, and in a response any unknown, repeated or out of
// range parameter make it invalid). Never reads past the list.
bool ll02_02AnalyseXID(const u8* pp_List, u16 vp_Lgth, const t_ll_XidContext& c, t_ll_XidResult* pp_Out);

// Zeros the values of IOV-UI and IOV-I (ciphering inputs) in a parameter list, sizes kept, for a
// trace copy; stops at the first parameter that runs past the list.
void ll_MaskXidSecrets(u8* pp_List, u16 vp_Lgth);
