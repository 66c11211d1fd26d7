// The AT customisation process's command splitter, shared between its source files.
#pragma once

#include "atpctm.h"
#include "basictypes.h"

// One command of a split line: where its name and parameters lie in the line.
typedef struct st_atpctm_ATCmd {
  u8 v_CmdType;        // ATPCTM_TYPE_*
  u8 v_ActionType;     // ATPCTM_ACTION_*
  u16 v_CmdNumber;     // ATPCTM_CMD_* (ATPCTM_CMD_NO_INTERCEPTION for a standard command)
  u16 v_NameStart;     // offset of the name in the line (its prefix included)
  u16 v_NameLength;    // octets of the line the name spans (spaces included)
  u16 v_ParamStart;    // offset of the parameters
  u16 v_ParamsLength;  // octets the parameters span
} t_atpctm_ATCmd;

// The commands of one line: at most one per two characters of a line.
inline constexpr u16 ATPCTM_MAX_COMMANDS = ATP_LINE_MAX / 2;
typedef struct st_atpctm_CmdSeq {
  u16 v_Count;
  t_atpctm_ATCmd a_Cmd[ATPCTM_MAX_COMMANDS];
} t_atpctm_CmdSeq;

// atpctm1_104IsolateCommands: splits the line ("AT" ... S3) of vp_Length octets into pp_Seq;
// ATPCTM_ISOLATE_* (pp_Seq->v_Count is 0 unless ATPCTM_ISOLATE_OK).
u8 atpctm1_104IsolateCommands(const u8* pp_Line, u16 vp_Length, u8 vp_CR, t_atpctm_CmdSeq* pp_Seq);

// atpctm1_105RebuildCommand: "AT" + the command (name uppercased, spaces outside quotes
// removed) + S3 into pp_Out of vp_Room octets; its length, 0 when it does not fit.
u16 atpctm1_105RebuildCommand(const u8* pp_Line, const t_atpctm_ATCmd* pp_Cmd, u8 vp_CR, u8* pp_Out, u16 vp_Room);
