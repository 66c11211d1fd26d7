// DSP start-up, feature download, timing-offset adjustment, cipher
// parameters and the post-mortem dump of the DSP's memory.
#include "basictypes.h"
#include <cstring>

#include "bai.h"
#include "din3def.h"
#include "dsp.h"
#include "dpw0sleep.h"
#include "dsp_int.h"
#include "din0init.h"
#include "hfd2bb.h"
#include "hfd2blk.h"
#include "hw.h"
#include "pa.h"
#include "rf.h"
#include "rtkgener.h"

u16 a_dsp_Temp_Store[16];
u16 smem_cv5_ld[64];

namespace {
constexpr u32 DSP_CODE_NO_WORD = 0x190700F6, DSP_CODE_NOT_READY = 0x19070030;
constexpr u16 DSP_BOOT_ACK = 0x0026;
constexpr unsigned DSP_BOOT_POLLS = 5000;
constexpr u16 a_dsp_ResetMsg[3] = {0xFF03, 0x0000, 0x0001};

// The standard feature table: one parameter descriptor (4 words at offset 56),
// header H = 0x4995 (73 descriptor words, 37 extra words sent with them).
constexpr std::array<u16, 114> dsp7_Cv5Table() {
  std::array<u16, 114> a{};
  a[0] = static_cast<u16>(0x8000 | (56 << 7) | 4);
  a[1] = 0x4995;
  a[2] = 0x0011;  // list argument
  a[3] = 0x0012;  // start argument
  for (std::size_t i = 4; i < 114; ++i) a[i] = static_cast<u16>(0x3000 + i);
  for (std::size_t i = 56; i < 60; ++i) a[i] = 0xCAFE;
  return a;
}

// Boot phase: a read polls `polls` times; false after the blocking report.
bool dsp7_BootRead(u16& w, unsigned polls) {
  for (unsigned i = 0; i < polls; ++i)
    if (hw_read8(DSP_PORT_STATUS) & DSP_STATUS_WAITING) {
      w = hw_read16(DSP_PORT_FROM);
      return true;
    }
  dsp0_Blocking(DSP_CODE_NO_WORD);
  return false;
}
void dsp7_BootWrite(u16 w) { hw_write16(DSP_PORT_TO, w); }
bool dsp7_BootExpect(u16 want, unsigned polls, u32 code) {
  u16 w = 0;
  if (!dsp7_BootRead(w, polls)) return false;
  if (w != want) {
    dsp0_Blocking(code);
    return false;
  }
  return true;
}
void dsp7_ResetPulse() {
  u16 p = hw_read16(DSP_RESET_PORT);
  hw_write16(DSP_RESET_PORT, static_cast<u16>(p & ~DSP_RESET_BIT));
  hw_busy_wait(30);
  hw_write16(DSP_RESET_PORT, static_cast<u16>(p | DSP_RESET_BIT));
}
void dsp7_Watchdog() { hw_write16(DSP_WATCHDOG, 0x3FFF); }

bool dsp7_Write(t_dsp_Log& log, const u16* w, std::size_t n) {
  return dsp0_WriteWords(log, w, n, DSP_CODE_NOT_READY, DSP_CODE_NO_WORD);
}

// Waits (bounded) until the frame timer reads from lo to hi.
bool dsp7_WaitPhase(u16 lo, u16 hi) {
  for (unsigned i = 0; i < 3 * 20000; ++i) {
    u16 t = dsp0_FrameTimer();
    if (t >= lo && t <= hi) return true;
    hw_busy_wait(8);
  }
  dsp0_Blocking(DSP_CODE_NO_WORD);
  return false;
}

bool dsp7_Table(u16 table, u16 offset, std::initializer_list<u16> data) {
  u16 r[16];
  std::size_t n = 6 + data.size();
  r[0] = static_cast<u16>(0x0100 | n);
  r[1] = v_dsp_JobId;
  r[2] = 0x00BC;
  r[3] = table;
  r[4] = offset;
  r[5] = static_cast<u16>(data.size());
  std::size_t i = 6;
  for (u16 d : data) r[i++] = d;
  return DSP0_0AppendCommand(r, n);
}

void dsp7_CommonTail() {
  v_dsp_NewRampSent = 0;
  v_dsp_Power1 = 0;
  v_dsp_CondRach = 0;
  v_dsp_Rachwaitframe = 0;
  std::memcpy(a_pa_OldRamp, a_pa_NullRamp, sizeof a_pa_OldRamp);
  std::memcpy(a_pa_Ramp, a_pa_NullRamp, sizeof a_pa_Ramp);
  v_dsp_Tchloop_Mute = 0;
}

bool dsp7_FullStart() {
  // 1-9: boot ROM, stage-1 loader, firmware.
  dsp7_ResetPulse();
  u16 w = 0;
  if (hw_read8(DSP_PORT_STATUS) & DSP_STATUS_WAITING)
    if (!dsp7_BootRead(w, DSP_BOOT_POLLS)) return false;
  dsp7_BootWrite(0x000B);
  if (!dsp7_BootExpect(DSP_BOOT_ACK, DSP_BOOT_POLLS, 0x1907000B)) return false;
  const u16 n = pmem_44252_down[1];
  dsp7_BootWrite(0x0001);
  dsp7_BootWrite(static_cast<u16>(pmem_44252_down[2] + 0xDC00));
  dsp7_BootWrite(n);
  for (std::size_t i = 0; i < n && 3 + i < pmem_44252_down.size(); ++i) dsp7_BootWrite(pmem_44252_down[3 + i]);
  dsp7_BootWrite(0x000B);
  if (!dsp7_BootExpect(DSP_BOOT_ACK, DSP_BOOT_POLLS, 0x1907000C)) return false;
  dsp7_Watchdog();
  dsp7_BootWrite(0x0003);
  dsp7_BootWrite(0xDC00);
  if (!dsp7_BootExpect(0x0000, DSP_READ_POLLS, 0x1907000F)) return false;
  if (!dsp7_BootExpect(0xFFFF, DSP_READ_POLLS, 0x19070010)) return false;
  dsp7_BootWrite(0x00FA);
  dsp7_BootWrite(static_cast<u16>(pmem_vbfirm.size() / 2));
  for (u16 x : pmem_vbfirm) dsp7_BootWrite(x);
  dsp7_Watchdog();
  if (!dsp7_BootExpect(0x0000, DSP_READ_POLLS, 0x19070011)) return false;
  if (!dsp7_BootExpect(0xFFFF, DSP_READ_POLLS, 0x19070012)) return false;

  // 10: second reset; the driver's bookkeeping and the exchange log.
  dsp7_ResetPulse();
  v_bai_ADC_nb2read = 0;
  v_bai_ADC_fifo2read = 0;
  v_bai_ADC_nb2send = 0;
  v_bai_ADC_fifo2send = 0;
  v_bai_ADCState = 0;
  v_bai_ADCasked_idle = 0;
  v_dsp_waitframe = 2;
  v_dsp_RFinit_frames = 25;
  for (std::size_t i = 0; i < DSP_LOG_WORDS; ++i) RAM_HWL_Base[i] = 0xA5A5;
  p_TRA_BuffPtr = RAM_HWL_Base;
  for (std::size_t i = 0; i < 10; ++i) a_dsp_PtrJobResult[i] = a_Dsp_JobResult[i].words;

  // 11: boot stream, run from 0.
  if (hw_read8(DSP_PORT_STATUS) & DSP_STATUS_WAITING) {
    if (!dsp7_BootRead(w, DSP_READ_POLLS)) return false;
    RAM_HWL_Base[0] = w;
  }
  for (u16 x : asi_array) dsp7_BootWrite(x);
  dsp7_BootWrite(0x000B);
  if (!dsp7_BootExpect(DSP_BOOT_ACK, DSP_BOOT_POLLS, 0x19070006)) return false;
  dsp7_BootWrite(0x0003);
  dsp7_BootWrite(0x0000);
  hw_busy_wait(1000);

  // 12: buffers.
  v_pa_TxPower = 5;
  p_dsp_TxBuffPtr = a_dsp_TxBuffer + 10;
  p_dsp_SciBuffPtr = a_dsp_SciBuffer;
  v_dsp_DownBuffer = 0;
  p_TRA_BuffPtr = RAM_HWL_Base;
  v_dsp_NewGprsFrame = 0;
  v_dsp_PdchDes.Mode = 0;

  // 13: the firmware's start message.
  t_dsp_Log log;
  for (u16 want : a_dsp_ResetMsg) {
    u16 got = 0;
    if (!dsp0_ReadWord(log, got, DSP_CODE_NO_WORD)) return false;
    if (got != want) {
      log.commit();
      dsp0_Blocking(0x19070007);
      return false;
    }
  }
  v_dsp_Forbid_Other_ADC_Reading = 0;

  // 14: into the patch window of the frame.
  if (!dsp7_WaitPhase(100, 19999) || !dsp7_WaitPhase(2400, 2800)) return false;
  log.stamp(0xAC02);

  // 15: the patch, then two memory writes.
  const auto& pt = smem_cv5patch_dma;
  std::size_t n1 = pt[2];
  std::size_t n2 = n1 + 8 <= pt.size() && n1 + 4 < pt.size() ? pt[n1 + 6] : 0;
  if (n1 + 4 > pt.size() || n1 + n2 + 8 > pt.size() || n1 + n2 + 8 < pt.size()) {
    log.commit();
    dsp0_Blocking(0x1907000F);
    return false;
  }
  const u16 z[2] = {0, 0};
  if (!dsp7_Write(log, z, 2) || !dsp7_Write(log, &pt[2], n1 + 2)) return false;
  if (n2 != 0 && (!dsp7_Write(log, z, 2) || !dsp7_Write(log, &pt[n1 + 6], n2 + 2))) return false;
  const u16 m1[7] = {0, 0, 0x0002, 0xB562, 0xF94C, 0xF94F, 0};
  const u16 m2[5] = {0, 0, 0x0001, 0xB486, 0xF939};
  if (!dsp7_Write(log, m1, 6) || !dsp7_Write(log, m2, 5)) return false;
  log.stamp(0xAD02);
  log.commit();

  // 16: radio parameters (the built-in defaults only when the store could not
  // give a valid radio section: a calibrated one is kept), ramp shapes,
  // time-base registers, audio muted, the codec's registers in the
  // serial-control buffer.
  if (hee0_43ReadStatus(HEE_RADIO_SECTION) != HEE_STATUS_VALID) RF0_1InitRAMRadioParameter();
  PA0_2InitHammingValue();
  hw_write8(0xFFFF9507, 1);
  hw_write8(0xFFFF950B, 0);
  hw_write8(0xFFFF950F, 0);
  DSP9_2MutingAudio(1, 1);
  BAI0_0InitCodecRegisters();

  // 17: first records.
  dsp0_NextJob(0x07);
  if (!dsp7_Table(0xB123, 0x0000, {0x0259})) return false;
  const u16 rv[6] = {0x0106, v_dsp_JobId, 0x00A8, 0xEFA0, 0x0000, 0x0001};
  if (!DSP0_0AppendCommand(rv, 6)) return false;
  v_dsp_First_Time = true;
  if (!dsp7_Table(0xAC91, 0x0000, {0x0001})) return false;
  u16 dbg[17] = {0x0111, v_dsp_JobId, 0x0088};
  for (std::size_t i = 0; i < a_DSP_Debug.size(); ++i) dbg[3 + i] = a_DSP_Debug[i];
  if (!DSP0_0AppendCommand(dbg, 17)) return false;

  // 18: the radio signal state, the standard feature set, then one memory write.
  RF1_1CtrlRfsigState(0, 0);
  u16 params[4];
  dsp0_Address(a_dsp_Temp_Store, sizeof a_dsp_Temp_Store, params[0], params[1]);
  dsp0_Address(smem_cv5_ld, sizeof smem_cv5_ld, params[2], params[3]);
  const t_dsp_DwlDSP dwl = {smem_cv5tmtab.data(), smem_cv5patch.data(), params, static_cast<u16>(smem_cv5tmtab.size()),
                            static_cast<u16>(smem_cv5patch.size())};
  DSP7_7DwlDSPModule(&dwl);
  t_dsp_Log log2;
  const u16 m3[5] = {0, 0, 0x0001, 0xB45E, 0x0400};
  if (!dsp7_Write(log2, m3, 5)) return false;
  u16* v_LogAfter = log2.p;

  // 19: table writes; the hands-free path starts off; the audio features and
  // the user's equaliser.
  if (!dsp7_Table(0xB44B, 0x17, {0x000F, 0x0007, 0x0004, 0x0004}) || !dsp7_Table(0xB44B, 0x35, {0x0014}) ||
      !dsp7_Table(0xB44B, 0x36, {0x001A}) || !dsp7_Table(0xB44B, 0x2F, {0x0000}))
    return false;
  v_dsp_tch_control.HF_active = 0;
  DSP9_3CtrlInitAudioFeatures();
  DSP9_4CtrlChangeEqualizer(hee_SettingParam::v_hee_Equalizer::get());
  if (!dsp7_Table(0xB44B, 0x15, {0x08C3}) || !dsp7_Table(0xB44B, 0x2E, {0x0003})) return false;

  // 20. The codec's words stay in the serial-control buffer for the first
  // flush: winding its pointer back would leave the codec uninitialised.
  p_TRA_BuffPtr = v_LogAfter;
  v_dsp_LlcSemProduce = 0;
  v_dsp_LlcTiming = 0;
  v_dsp_DSPFeaturesConfig &= ~(1u << 17);
  return true;
}
// Messages the DSP still has when a dump starts: read and dropped, each word
// within 5,000 polls; a message that stops half-way is the caller's code.
void dsp7_DrainPending(u32 vp_Code) {
  auto read5000 = [](u16& w) {
    for (unsigned i = 0; i < DSP_BOOT_POLLS; ++i)
      if (hw_read8(DSP_PORT_STATUS) & DSP_STATUS_WAITING) {
        w = hw_read16(DSP_PORT_FROM);
        return true;
      }
    return false;
  };
  for (unsigned msgs = 0; msgs < 64 && (hw_read8(DSP_PORT_STATUS) & DSP_STATUS_WAITING); ++msgs) {
    u16 l = 0, x = 0;
    if (!read5000(l) || !read5000(v_dsp_MsgId) || !read5000(x)) {
      dsp0_Blocking(vp_Code);
      return;
    }
    v_dsp_MsgLen = static_cast<u8>(l & 0xFF);
    for (int k = 0; k < static_cast<int>(v_dsp_MsgLen) - 3; ++k)
      if (!read5000(x)) {
        dsp0_Blocking(vp_Code);
        return;
      }
  }
}

// Dump port access: at most 200 polls per word; the first failure leaves the
// DSP alone (v_dsp_no_blocking_activated) and every word after it repeats the
// last one read.
struct t_dsp7_DumpPort {
  u16 last = 0;
  void write(u16 w) {
    if (v_dsp_no_blocking_activated) return;
    for (unsigned i = 0; i < DSP_WRITE_POLLS; ++i)
      if (hw_read8(DSP_PORT_STATUS) & DSP_STATUS_CAN_TAKE) {
        hw_write16(DSP_PORT_TO, w);
        return;
      }
    v_dsp_no_blocking_activated = true;
  }
  u16 read() {
    if (v_dsp_no_blocking_activated) return last;
    for (unsigned i = 0; i < DSP_WRITE_POLLS; ++i)
      if (hw_read8(DSP_PORT_STATUS) & DSP_STATUS_WAITING) return last = hw_read16(DSP_PORT_FROM);
    v_dsp_no_blocking_activated = true;
    return last;
  }
};
}  // namespace

std::array<u16, 114> smem_cv5tmtab = dsp7_Cv5Table();

void DSP7_0InitAll(u8 vp_Mode) {
  RAM_HWL_END = RAM_HWL_Base + DSP_LOG_WORDS;
  if (vp_Mode == 0 || vp_Mode == 3) dsp7_FullStart();
  dsp7_CommonTail();
}

void DSP7_7DwlDSPModule(const t_dsp_DwlDSP* pp_Dwl) {
  if (pp_Dwl == nullptr || pp_Dwl->p_tab == nullptr || pp_Dwl->p_feature == nullptr) return;
  t_RtkStatusWord v = mc_rtk_save_disable_int();
  u16* t = pp_Dwl->p_tab;
  const std::size_t size = pp_Dwl->v_tab_words;
  v_dsp_download = true;
  std::size_t i = 0, np = 0;
  while (i < size && (t[i] & 0x8000)) {
    std::size_t off = (t[i] >> 7) & 0xFF, cnt = t[i] & 0x7F;
    for (std::size_t k = 0; k < cnt; ++k, ++np) {
      u16 p = pp_Dwl->p_param_table != nullptr ? pp_Dwl->p_param_table[np] : 0;
      if (off + k < size) t[off + k] = p;
      if (np < 9) a_dsp_download_parameters[np] = p;
    }
    ++i;
  }
  v_dsp_download_param_lenght = static_cast<u8>(np);
  if (i + 3 > size) {
    mc_rtk_restore_int(v);
    return;
  }
  const u16 h = t[i], a1 = t[i + 1], a2 = t[i + 2];
  const std::size_t desc = i + 3, l = h >> 8, m = (h >> 2) & 0x3F;
  const bool together = h & 1, address = h & 2;
  if (desc + l + m > size) {
    mc_rtk_restore_int(v);
    return;
  }
  std::size_t list = together ? l + m : l;
  std::size_t inl = together ? 0 : m;
  u16 th = 0, tl = 0, fh = 0, fl = 0;
  dsp0_Address(t, size * sizeof(u16), th, tl);
  dsp0_Address(pp_Dwl->p_feature, pp_Dwl->v_feature_words * sizeof(u16), fh, fl);
  u32 ta = static_cast<u32>(th) << 16 | tl;
  u32 da = ta + 2u * static_cast<u32>(desc);
  if (list != 0) {
    const u16 r[10] = {0x410A,
                       v_dsp_JobId,
                       0xB43E,
                       0x0002,
                       a1,
                       static_cast<u16>(da >> 16),
                       static_cast<u16>(da),
                       static_cast<u16>(list),
                       fh,
                       fl};
    DSP0_0AppendCommand(r, 10);
  }
  if (inl != 0 || together) {
    u16 r[80];
    std::size_t n = 0;
    r[n++] = static_cast<u16>(0x4100 | ((address ? 7 : 5) + inl));
    r[n++] = v_dsp_JobId;
    r[n++] = 0xB43E;
    r[n++] = 0x0004;
    r[n++] = a2;
    if (address) {
      u32 xa = ta + 2u * static_cast<u32>(desc + l);
      r[n++] = static_cast<u16>(xa >> 16);
      r[n++] = static_cast<u16>(xa);
    }
    for (std::size_t k = 0; k < inl && n < 80; ++k) r[n++] = t[desc + l + k];
    DSP0_0AppendCommand(r, n);
  }
  mc_rtk_restore_int(v);
}

void DSP7_3CtrlAdjustToi(s16 vp_Delta) {
  u16 job = dsp0_NextJob(0xA7);
  const u16 w[6] = {0x0006, 0x3105, job, 0x800C, 0x0001, static_cast<u16>(vp_Delta)};
  // A result interrupt between the words would log over the words not yet committed.
  t_RtkStatusWord v = mc_rtk_save_disable_int();
  t_dsp_Log log;
  if (dsp0_WriteWords(log, w, 6, 0x19070330, 0x190703F6)) log.commit();
  mc_rtk_restore_int(v);
}

t_dsp_FoiSteps s_dsp_FoiSteps = {0, 0, 0, 0};

void DSP7_4CtrlAdjustFoi(const t_dsp_CtrlAdjustFoi* pp_Foi) {
  if (pp_Foi == nullptr) return;
  const s16 foi = pp_Foi->Foi;
  v_dpw_SumDeltaFoi = static_cast<s16>(v_dpw_SumDeltaFoi + foi);
  // The steps of the calibrated frequency control (EEPROM baseband section).
  const auto& gen = s_hee_EepromBaseBand.s_Generic;
  s32 step = 0;
  switch (pp_Foi->FreqBand) {
    case 1:
    case 2:
      step = gen.v_bai_FoiStep_GSM.get();
      break;
    case 4:
      step = gen.v_bai_FoiStep_DCS.get();
      break;
    case 8:
      step = gen.v_bai_FoiStep_PCS.get();
      break;
    case 16:
      step = gen.v_bai_FoiStep_GSM850.get();
      break;
    default:
      dsp0_Blocking(0x19070401);
      return;
  }
  const s32 mag = foi < 0 ? -static_cast<s32>(foi) : foi;
  s32 corr = (-mag * step) >> 16;  // arithmetic shift: -ceil(|Foi| x step / 65536)
  if (foi > 0) corr = static_cast<s16>(-corr);
  v_dsp_CAFC_value += corr;
}

void DSP7_8CtrlCipherInit(const t_dsp_CipherInit* pp_Cipher) {
  if (pp_Cipher == nullptr) return;
  u16 job = dsp0_NextJob(0xA7);
  const u8* k = pp_Cipher->CipherKey;
  const u16 r[14] = {0x010E,
                     job,
                     0x00BC,
                     0xB44B,
                     0x0000,
                     0x0008,
                     static_cast<u16>(pp_Cipher->CipheringFlag & 0x7),
                     pp_Cipher->T1,
                     pp_Cipher->T2,
                     pp_Cipher->T3,
                     static_cast<u16>(k[6] << 8 | k[7]),
                     static_cast<u16>(k[4] << 8 | k[5]),
                     static_cast<u16>(k[2] << 8 | k[3]),
                     static_cast<u16>(k[0] << 8 | k[1])};
  DSP0_0AppendCommand(r, 14);
}

// After a blocking error, interrupts off: DSP memory into the trace buffer.
void DSP7_11DumpFirmwareToRam() {
  dsp0_NextJob(0xA7);
  v_dsp_no_blocking_activated = false;
  dsp7_DrainPending(0x19070BF6);
  t_dsp7_DumpPort port;
  u16* out = RAM_HWL_Base;
  std::size_t o = 0;
  out[o++] = 0xBAFE;
  struct Region {
    u16 addr, count;
  };
  for (Region r : {Region{0x9800, 0x2800}, Region{0x0000, 0x1FFE}}) {
    port.write(0x0006);
    port.write(r.addr);
    port.write(r.count);
    for (u32 i = 0; i < r.count; ++i) {
      u16 w = port.read();
      // The cipher key (table 0xB44B, words 4 to 7) never leaves the DSP.
      u32 a = r.addr + i;
      if (a >= 0xB44Bu + 4 && a < 0xB44Bu + 8) w = port.last = 0;
      out[o++] = w;
    }
  }
  out[o++] = 0xBAFE;
  // A DSP that stopped answering is left in v_dsp_no_blocking_activated: the
  // dump runs inside the blocking error's handling, whose record a second
  // report would replace.
}

void DSP7_15DumpDSPRegisterToRam() {
  dsp0_NextJob(0xA7);
  v_dsp_no_blocking_activated = false;
  dsp7_DrainPending(0x19070FF6);
  t_dsp7_DumpPort port;
  u16* out = RAM_HWL_Base;
  std::size_t o = 0;
  out[o++] = 0xBAFE;
  out[o++] = 0xEFAB;
  port.write(0x0001);
  port.write(0xF800);
  port.write(static_cast<u16>(pmem_rom_rdump.size()));
  for (u16 w : pmem_rom_rdump) port.write(w);
  port.write(0x0003);
  port.write(0xF800);
  port.write(0x0006);
  port.write(0x0000);
  port.write(0x00B2);
  for (unsigned i = 0; i < 0xB2; ++i) out[o++] = port.read();
  out[o++] = 0xBAFE;
  out[o++] = 0xEFAB;
  // As the firmware dump: a DSP that stopped answering is left in
  // v_dsp_no_blocking_activated, not reported over the blocking error.
}

// ---- Radio control ----------------------------------------------------------------------------------
t_dsp_tch_control v_dsp_tch_control = {0, 0, 0, 0, 0, 0, 0, 0, 0};
t_dsp_tch_control_bis v_dsp_tch_control_bis = {0, 0, 0, 0, 0};
u8 v_dsp_TchActive = 0, v_dsp_TchData = 0, v_dsp_SpeechCodecInit_HF_Flag = 0;
u16 v_dsp_LastStartTchJobId = 0;
u8 v_dsp_CtrlSetPwrInd[8] = {};
bool v_dsp_TxRamping = false;

void DSP7_10UpdateTchControlWord() {
  const t_RtkStatusWord v = mc_rtk_save_disable_int();
  if (v_dsp_TchActive == 1 && v_dsp_TchData == 0) {
    const t_dsp_tch_control& c = v_dsp_tch_control;
    u16 low = 0;
    switch (c.Speech_codec) {
      case 0:
        low = 0x0003;
        break;
      case 2:
        low = 0x0103;
        break;
      case 3:
        low = 0x030F;
        break;
      case 4:
        low = 0x040F;
        break;
      default:
        mc_rtk_restore_int(v);
        dsp0_Blocking(0x19070A01);
        return;
    }
    const u16 id = static_cast<u16>((v_dsp_LastStartTchJobId & 0xF800) + low);
    v_dsp_JobId = id;
    u16 init = 3;
    if (v_dsp_SpeechCodecInit_HF_Flag == 1) {
      init = 1;
      v_dsp_SpeechCodecInit_HF_Flag = 0;
    }
    const u16 w1 =
        static_cast<u16>((c.Compress_EFR_HR & 1) << 14 | (c.DTX_Flag & 1) << 13 | (c.Init_Decoder_only & 1) << 12 |
                         (c.Init_HF_only & 1) << 11 | (c.HF_active & 1) << 10 | (c.HF_mode & 1) << 9 |
                         (c.Volume_info & 7) << 6 | (c.TCH_mode & 1) << 5 | (c.Speech_codec & 0x1F));
    const t_dsp_tch_control_bis& b = v_dsp_tch_control_bis;
    const u16 w2 =
        static_cast<u16>((b.NoiseSupress & 1) << 15 | (b.HandoverBS_Flag & 1) << 14 | (b.RATSCCH_Enable & 1) << 13 |
                         (b.RateAdaptation & 1) << 12 | (b.ConfigType & 1) << 11);
    const u16 r[12] = {0x410C, id, 0xB440, 0x0020, init, 0x0000, w1, w2, 0x0000, 0x0000, 0x0000, id};
    DSP0_0AppendCommand(r, 12);
  }
  mc_rtk_restore_int(v);
}

void DSP7_1CtrlUseDtx(bool vp_UseDtx) {
  v_dsp_tch_control.DTX_Flag = vp_UseDtx ? 1 : 0;
  DSP7_10UpdateTchControlWord();
}

bool DSP7_17GetCompensationTxPower(u16 vp_Freq) {
  if (vp_Freq >= 512 && vp_Freq <= 660)
    v_dsp_CompensatePwr = -20;
  else if (vp_Freq >= 661 && vp_Freq <= 885)
    v_dsp_CompensatePwr = -30;
  else
    v_dsp_CompensatePwr = 0;
  return v_dsp_CompensatePwr != 0;
}

bool DSP7_16TxPowerLevelCheck(u8 vp_TxPwrLevel, u8 vp_FreqBand) {
  return ((vp_FreqBand == 1 || vp_FreqBand == 2) && vp_TxPwrLevel == 5) ||
         ((vp_FreqBand == 4 || vp_FreqBand == 8) && vp_TxPwrLevel == 0);
}

void DSP7_2CtrlSetTxPower(const t_dsp_CtrlSetPower* pp_Power) {
  if (pp_Power == nullptr) return;
  std::memcpy(v_dsp_CtrlSetPwrInd, pp_Power->PwrInd, sizeof v_dsp_CtrlSetPwrInd);
  const bool access = (pp_Power->TS_nb & 0x08) != 0;
  // The descriptor holds four pairs: a larger count never reads past them.
  const u8 pairs = access ? 1 : (pp_Power->TS_nb > 4 ? 4 : pp_Power->TS_nb);
  const u8* pi = v_dsp_CtrlSetPwrInd;
  const bool comp = v_dsp_PdchDes.Mode != 0 && s_pa_RampParam.v_BurstType != PA_BURST_ACCESS && pp_Power->TS_nb != 8;
  if (comp)
    for (u8 i = 0; i < pairs; ++i)
      if (DSP7_16TxPowerLevelCheck(pi[2 * i], pp_Power->FreqBand)) {
        DSP7_17GetCompensationTxPower(p_dsp_GprsTxFreq());
        a_dsp_NewCompensatePwr[pi[2 * i + 1] & 7] = v_dsp_CompensatePwr;
      }
  s16* const table = access ? a_pa_PowerRamp_Control_AB : a_pa_PowerRamp_Control;
  s_pa_RampParam.v_BurstType = access ? PA_BURST_ACCESS : PA_BURST_NORMAL;
  switch (pp_Power->FreqBand) {
    case 1:
    case 2:
      s_pa_RampParam.v_FreqBand = s_pa_CtrlRampParam.s_New.v_FreqBand = 1;
      break;
    case 4:
    case 8:
    case 16:
      s_pa_RampParam.v_FreqBand = s_pa_CtrlRampParam.s_New.v_FreqBand = pp_Power->FreqBand;
      break;
    default:
      break;
  }
  // Timeslots outside 0..7 name no byte of the ramp.
  for (u8 i = pairs; i-- > 0;) a_pa_Ramp[pi[2 * i + 1] & 7] = pi[2 * i];
  const u8 temp = v_rf_RadioTemperature > a_pa_TempBound[0] ? 0 : v_rf_RadioTemperature > a_pa_TempBound[1] ? 1 : 2;
  s_pa_RampParam.v_TempBand = s_pa_CtrlRampParam.s_New.v_TempBand = temp;
  if (comp && !access) {
    s_pa_CtrlRampParam.p_PwrInd = v_dsp_CtrlSetPwrInd;
    s_pa_CtrlRampParam.v_TS_nb = pairs;
    PA0_3CtrlPowerLevelGPRS(&s_pa_CtrlRampParam);
    std::memcpy(a_pa_Ramp_saved, a_pa_Ramp, sizeof a_pa_Ramp_saved);
    const s16* t = v_dsp_Power1 ? a_pa_PowerRamp_Control : a_pa_PowerRamp_Control2;
    if (!(v_pa_FreqCompDone & 1)) v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB1 = t[16];
    if (!(v_pa_FreqCompDone & 2)) v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB2 = t[67];
    if (v_dsp_PdchDes.Mode == 0x10) v_pa_CurrPkPwrBeforeFreqCorrGSM_NB = v_pa_CurrPkPwrBeforeFreqCorrGPRS_NB1;
  } else {
    v_dsp_TxRamping = true;
    s_pa_RampParam.v_CurrentPower = pi[0];
    v_pa_TxPower = pi[0];
    s_pa_RampParam.v_GprsMode = 0;
    s_pa_RampParam.v_TS_nb = 0xFF;
    PA0_0BuildRampUpAndDown(&s_pa_RampParam, table);
    if (access)
      v_pa_CurrPkPwrBeforeFreqCorrGSM_AB = table[16];
    else
      v_pa_CurrPkPwrBeforeFreqCorrGSM_NB = table[16];
  }
  s_pa_CtrlRampParam.s_Old.v_FreqBand = s_pa_CtrlRampParam.s_New.v_FreqBand;
  const bool keep = !access && (v_dsp_PdchDes.Mode & 0x0F) != 0 && (s_din_InitStatus & DIN_TAT_IN_PROGRESS) == 0;
  std::memcpy(a_pa_OldRamp, keep ? a_pa_Ramp : a_pa_NullRamp, sizeof a_pa_OldRamp);
  std::memcpy(a_pa_Ramp, a_pa_NullRamp, sizeof a_pa_Ramp);
  if (comp) {
    for (u8 i = 0; i < pairs; ++i) {
      const u8 ts = pi[2 * i + 1] & 7;
      a_dsp_OldCompensatePwr[ts] = a_dsp_NewCompensatePwr[ts];
      a_dsp_NewCompensatePwr[ts] = 0;
    }
    v_dsp_CompensatePwr = 0;
  }
}

void DSP7_15TxPowerCompensation(u16 vl_Freq, u8 vl_nb) {
  const u8 band = dsp5_Band(vl_Freq);
  if (DSP7_17GetCompensationTxPower(vl_Freq) && DSP7_16TxPowerLevelCheck(s_pa_RampParam.v_CurrentPower, band)) {
    t_dsp_CtrlSetPower p;
    std::memcpy(p.PwrInd, v_dsp_CtrlSetPwrInd, sizeof p.PwrInd);
    p.TS_nb = vl_nb;
    p.FreqBand = band;
    DSP7_2CtrlSetTxPower(&p);
  }
  v_dsp_CompensatePwr = 0;
}

void DSP7_5CtrlDcOffsetMeasure(t_dsp_DcParam* pp_Param) {
  if (pp_Param == nullptr) return;
  u16 arfcn = 0;
  const u8 band = pp_Param->FreqBand;
  switch (band) {
    case 1:
    case 2:
      arfcn = 37;
      break;
    case 4:
    case 8:
      arfcn = 698;
      break;
    case 16:
      arfcn = 165;
      break;
    default:
      dsp0_Blocking(0x19070501);
      return;
  }
  const u16 id = dsp0_NextJob(0x00);
  pp_Param->ProcId = HW_DSPJOB_DC_OFFSET;
  pp_Param->QueueType = 0;
  const u32 p05 = s_hee_EepromBaseBand.s_TransceiverParam.v_rf_Config05h.get();
  const u32 r05 = ((p05 & 0x7F) << 7) | ((p05 & 0x1F80) << 8) | 0x600005u;
  const u32 r21 = (static_cast<u32>(arfcn & 0x3FF) << 6) | (band == 8 ? 0x10000u : 0u) | 0x600021u;
  const u32 r22 = ((static_cast<u32>(v_dsp_CAFC_value) & 0x1FFF) << 6) | 0x600022u;
  const u32 r20 = (static_cast<u32>(pp_Param->AgcOffset) << 6) | 0x600020u;
  const bool high = band == 4 || band == 8;
  const u16 r[19] = {0x1113,
                     id,
                     HW_DSPJOB_DC_OFFSET,
                     0x1040,
                     0x00A0,
                     0x0094,
                     0x0070,
                     static_cast<u16>(pp_Param->Start),
                     0x000A,
                     static_cast<u16>(r05 >> 16),
                     static_cast<u16>(r05),
                     static_cast<u16>(r21 >> 16),
                     static_cast<u16>(r21),
                     static_cast<u16>(r22 >> 16),
                     static_cast<u16>(r22),
                     static_cast<u16>(r20 >> 16),
                     static_cast<u16>(r20),
                     static_cast<u16>(high ? 0x0000 : 0x0002),
                     0x0000};
  DSP0_0AppendCommand(r, 19);
}

void DSP7_6ReadDcOffsetMeasure(const t_dsp_DcOffsetMeasure* pp_Result) {
  if (pp_Result == nullptr) return;
  a_rf_DcOffsetCompensation[0] = pp_Result->IOffset1;
  a_rf_DcOffsetCompensation[1] = pp_Result->QOffset1;
  a_rf_DcOffsetCompensation[2] = pp_Result->IOffset2;
  a_rf_DcOffsetCompensation[3] = pp_Result->QOffset2;
}

void DSP7_9CtrlFifoRadioDsp() {
  const t_RtkStatusWord v = mc_rtk_save_disable_int();
  const u16 r[4] = {0x0104, dsp0_NextJob(0xA7), 0x0080, 0x0003};
  DSP0_0AppendCommand(r, 4);
  mc_rtk_restore_int(v);
}
