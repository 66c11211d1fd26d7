// Trace service: initialisation, the version record and the target configuration.
#include "basictypes.h"
#include <cstring>

#include "kidtra.h"
#include "tra.h"
#include "din0init.h"
#include "din3def.h"
#include "dsp_time.h"
#include "henif.h"

alignas(4) u8 a_tra_TraceSection[TRA_SECTION_SIZE];

namespace {
constexpr u16 kSectionSize = TRA_SECTION_SIZE;
constexpr std::size_t kTctOffset = 10, kTriggerOffset = 74, kInitFlagOffset = 102;
}  // namespace

// The RAM image of the trace parameter section, as the parameter store read it at start.
const u8* tra12_TraceSectionImage() { return a_tra_TraceSection; }

void tra12_1SendTargetConfig() {
  u8 rec[kSectionSize];
  if (const u8* img = tra12_TraceSectionImage()) {
    std::memcpy(rec, img, sizeof rec);
  } else {
    // No stored section: its header and empty triggers.
    std::memset(rec, 0, sizeof rec);
    rec[2] = static_cast<u8>(kSectionSize >> 8);
    rec[3] = static_cast<u8>(kSectionSize);
    std::memcpy(rec + 4, "1234", 4);
    unsigned sum = 0;
    for (std::size_t i = 1; i < sizeof rec; ++i) sum += rec[i];
    rec[0] = static_cast<u8>(sum);
  }
  rec[8] = rec[9] = 0;  // v_traceL1C
  std::memset(rec + kTctOffset, 0, kTriggerOffset - kTctOffset);
  tra6_1PackTable(rec + kTctOffset);
  rec[kInitFlagOffset] = v_tra_AutomaticStart;
  if (u8* e = tra7_1StartRecord(TRA_TARG_CONFIG, kSectionSize)) {
    kidTra01_FillBuffer(e, rec, kSectionSize);
    kidTra01_ExecuteBuffer(e);
  }
}

void tra12_2SendVersion() {
  u16 n = static_cast<u16>(std::strlen(szTheTargetSWVersion) + 1);
  if (u8* e = tra7_1StartRecord(TRA_VERSION_RSP, n)) {
    kidTra01_FillBuffer(e, reinterpret_cast<const u8*>(szTheTargetSWVersion), n);
    kidTra01_ExecuteBuffer(e);
  }
}

void tra12_0InitTraceModule() {
  u8 id = 0;
  Rtk05_3CreateProcessInstance(TRA_PROCESS, &id);
  tra0_13ResetTable();
  // The last four characters of the version text name the DSP firmware.
  static const char kHex[] = "0123456789ABCDEF";
  std::size_t n = std::strlen(szTheTargetSWVersion);
  for (unsigned i = 0; i < 4; ++i) szTheTargetSWVersion[n - 4 + i] = kHex[(a_dsp_version >> (12 - 4 * i)) & 0xF];
  // The service announces itself as soon as the trace link runs.
  if (auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)))) {
    m->v_Length = sizeof(t_MsgHeader);
    Rtk05_2SendMsgToProcess(Rtk_Identity(0, TRA_PC_PROCESS), Rtk_Identity(0, TRA_PROCESS), TRA_VERSION_REQ, m);
  }
  v_tra5_ProcTraceOn = 0;
  vt_tra5_ProcTrace.v_Count = TRA_PROC_IDLE;
}
