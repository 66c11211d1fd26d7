// Fuzz target: downlink RR messages on the dedicated channel. The first input octet sets the
// configured bands, whether a CIPHERING MODE COMMAND was received and the cell allocation in
// use; the rest is the layer-3 message of a DL_DATA_IND (of exactly its length, so any read
// past it is seen). The check never reads outside the message or restarts the handset, leaves
// a cause for every refusal, and a message it accepts is stored without overrunning the
// assignment data.
#include <cstdint>
#include <cstring>
#include <new>

#include "din3def.h"
#include "error_probe.h"
#include "l23lapdm.h"
#include "rrm56msg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const u8 knob = data[0];
  ++data;
  --size;
  if (size > 251) size = 251;
  v_rrm_ConfigFreqBand = static_cast<u8>((knob & 0x3E) | 0x01);
  v_rrm_FreqBandInUse = static_cast<u8>(1u << ((knob >> 6) & 3));
  s_rrm_Flags.ciph_cmd_received = knob & 1;
  // A cell allocation of 1..8 channels, or none.
  for (u8 i = 0; i < RRM_CA_CAPACITY; ++i) s_rrm_CellChannelDesc.rf_cell_channels[i] = RRM_NO_ARFCN;
  for (u8 i = 0; i < ((knob >> 6) & 3) * 3; ++i)
    s_rrm_CellChannelDesc.rf_cell_channels[i] = static_cast<u16>(1 + 5 * i);

  const std::size_t total = sizeof(t_MsgHeader) + 2 + size;
  auto* m = static_cast<T_FsmMsg*>(::operator new (total, std::align_val_t{8}));
  m->s_MsgHeader.v_Length = static_cast<u16>(total);
  m->s_MsgHeader.v_OperationType = (knob & 0x80) ? DL_UNIT_DATA_IND : DL_DATA_IND;
  u8* b = rrm_Body(m);
  b[0] = 0;
  b[1] = static_cast<u8>(size);
  if (size > 0) std::memcpy(b + 2, data, size);
  p_rrm_InFsmMsgPtr = m;

  rrm56_29MessageType();
  rrm56_31RrMessage();
  rrm56_38TestMessage();
  const bool ok = rrm56_27DcchMsgCorrect();
  if (!ok && v_rrm_RrCause == RRM_CAUSE_NORMAL) __builtin_trap();
  if (ok && size >= 2) {
    if (data[1] == RRM_MT_ASSIGNMENT_COMMAND) rrm56_32SaveAssCmdMessage();
    if (data[1] == RRM_MT_CHANNEL_MODE_MODIFY) rrm56_33SaveChnModeModifyMessage();
    if (data[1] == RRM_MT_HANDOVER_COMMAND) rrm56_35SaveHandoverCmdMessage();
    if (data[1] == RRM_MT_FREQUENCY_REDEFINITION) rrm56_34SaveFreqRedefMessage();
    rrm56_12ChannelInfoComplete();
  }
  if (s_rrm_Assign.ma.rf_chan_cnt > 64 || s_rrm_Assign.before_ma.rf_chan_cnt > 64) __builtin_trap();
  p_rrm_InFsmMsgPtr = nullptr;
  ::operator delete (m, std::align_val_t{8});
  return 0;
}
