// Fuzz target: CSN.1 packet messages from the air. Every decoding kind (known or not) over any
// octets: reads stay inside the buffer and the bit limit, every loop ends, every list count stays
// within its record's capacity, nothing restarts the handset. Then the measurement report and
// cell change failure encoders over any report contents: every block stays within 184 bits and
// a segmented report completes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "rrm.h"
#include "rrmcsn1.h"

namespace {
// A trap instead of assert keeps the check in builds that define NDEBUG, and it ends the process
// so that the fuzzer keeps the input.
void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}

// Checks the decoded record in s_rrm_PakDLinkMsg, so it must run straight after a decode that
// returned 0. Kinds without a case get only the bit offset check, where the offset may equal the
// limit: every bit has then been read.
void CheckCounts(u32 vp_Kind) {
  const t_PakDLinkMessageType& m = s_rrm_PakDLinkMsg;
  Require(v_rrm_Offset <= v_rrm_Csn1BitLimit);
  switch (vp_Kind) {
    case RRM_CSN_PSI2:
      Require(m.s_Psi2Msg.RefFreqLen <= RRM_CSN_PSI2_RFL && m.s_Psi2Msg.CellAllocLen <= RRM_CSN_PSI2_CA &&
              m.s_Psi2Msg.GprsMALen <= RRM_CSN_PSI2_MA && m.s_Psi2Msg.PccchDescLen <= RRM_CSN_PSI2_PCCCH);
      // The loops here run over whole arrays, not just the decoded number of entries, so unused
      // entries must hold counts within range too.
      for (const auto& r : m.s_Psi2Msg.s_ReferenceFrequencyList) Require(r.RflContLen <= RRM_CSN_RFL_CONTENTS);
      for (const auto& d : m.s_Psi2Msg.s_PccchDescriptionList) {
        Require(d.HCarrierLen <= (d.NonHoppingCarriersFlag ? RRM_CSN_NONHOP_CARRIERS : RRM_CSN_HOP_CARRIERS));
      }
      for (const auto& a : m.s_Psi2Msg.s_GprsMobileAllocationList) {
        Require(a.s_GprsMobileAllocation.RflNumberLen <= RRM_CSN_MA_RFL);
        // The index list is one of two alternatives under u_ArfcnIndex; its length means something
        // only when the flag is set.
        Require(!a.s_GprsMobileAllocation.ArfcnIndexPresentFlag ||
                a.s_GprsMobileAllocation.u_ArfcnIndex.s_ArfcnIndexListType.ArfcnIndexLen <= RRM_CSN_ARFCN_INDEX);
      }
      break;
    case RRM_CSN_PSI3:
      Require(m.s_Psi3Msg.NeiCellParamsLen <= RRM_CSN_PSI3_NEIGHBOURS);
      break;
    case RRM_CSN_PSI3BIS:
      Require(m.s_Psi3bisMsg.NeiCellLen <= RRM_CSN_PSI3BIS_NEIGHBOURS && m.s_Psi3bisMsg.NeiCell2Len <= RRM_CSN_NCP2);
      for (const auto& n : m.s_Psi3bisMsg.s_NeiCellParams2) {
        Require(n.NumFreq <= RRM_CSN_NCP2_CELLS);
        // Strictly below the limit, because this is an index into the parameter sets and not a
        // count.
        for (const auto& c : n.s_params) Require(c.CellParamPointer < RRM_CSN_NCP2_SETS);
      }
      break;
    case RRM_CSN_PSI4:
      Require(m.s_Psi4Msg.ChannelListLen <= RRM_CSN_PSI4_CHANNELS);
      break;
    case RRM_CSN_PSI5:
    case RRM_CSN_PMO: {
      // Both kinds carry the same extended measurement structure, each in its own message record,
      // so one set of checks serves both.
      const t_ExtMeasParamsStructType& e =
          vp_Kind == RRM_CSN_PSI5 ? m.s_Psi5Msg.s_ExtMeasParams : m.s_PakMeasOrd.s_ExtMeasParamsStruct;
      Require(e.s_Em1Info.ExtFreqListLen <= RRM_CSN_EXT_LISTS);
      for (const auto& l : e.s_Em1Info.s_ExtFreqList) Require(l.NrOfFreq <= RRM_CSN_FREQ_DIFF);
      if (vp_Kind == RRM_CSN_PMO) {
        Require(m.s_PakMeasOrd.s_NcMeasParams.s_NcFreqList.NrOfRemFreq <= RRM_CSN_REMOVED_FREQ);
        Require(m.s_PakMeasOrd.s_NcMeasParams.s_NcFreqList.AddFreqListLen <= RRM_CSN_ADDED_FREQ);
      }
      break;
    }
    case RRM_CSN_PCCO:
      Require(m.s_PakCellChgOrd.s_NcMeasParamsStruct.s_NcFreqList.NrOfRemFreq <= RRM_CSN_REMOVED_FREQ);
      Require(m.s_PakCellChgOrd.s_NcMeasParamsStruct.s_NcFreqList.AddFreqListLen <= RRM_CSN_ADDED_FREQ);
      break;
    case RRM_CSN_SI13:
    case RRM_CSN_PSI13: {
      // SI13 and PSI13 are both checked in the PSI13 record.
      const t_GprsMobileAllocationType& a = m.s_Psi13Msg.s_ChgMarkGprsMAStructType.s_GprsMobileAllocation;
      Require(a.RflNumberLen <= RRM_CSN_MA_RFL);
      Require(a.ArfcnIndexPresentFlag ? a.u_ArfcnIndex.s_ArfcnIndexListType.ArfcnIndexLen <= RRM_CSN_ARFCN_INDEX
                                      : a.u_ArfcnIndex.s_MaDescription.MaLength <= 63);
      break;
    }
    default:
      break;
  }
}

// Any report from the input, encoded block after block until complete.
void EncodeReports(const std::uint8_t* pp_Data, std::size_t vp_Size) {
  // Holds the three reports back to back. Input shorter than that leaves the rest zero, and longer
  // input is cut.
  std::uint8_t raw[sizeof(t_NcMeasRepStructType) + sizeof(t_ExtMeasRepStructType) + sizeof(t_PakCellChgFailType)] = {};
  std::memcpy(raw, pp_Data, vp_Size < sizeof raw ? vp_Size : sizeof raw);
  std::memcpy(&s_rrm_PackNcMeasReport, raw, sizeof s_rrm_PackNcMeasReport);
  std::memcpy(&s_rrm_PackExtMeasReport, raw + sizeof s_rrm_PackNcMeasReport, sizeof s_rrm_PackExtMeasReport);
  std::memcpy(&s_rrm_PackCellChFailureRep, raw + sizeof s_rrm_PackNcMeasReport + sizeof s_rrm_PackExtMeasReport,
              sizeof s_rrm_PackCellChFailureRep);
  // The first two octets serve twice: they are also the start of the measurement report copied
  // above.
  v_rrm_PsiRcvFlags = raw[0];
  v_rrm_Psi5ChangeMark = raw[1];
  // The failure message must come to 66 bits whatever the record holds.
  Require(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PCCF, 0) == 66);
  for (u32 report : {RRM_CSN_NC_REPORT, RRM_CSN_EXT_REPORT}) {
    bool done = false;
    for (int k = 0; k < 40 && !done; ++k) {
      // Only the first call starts a report; later calls continue it with the next block. A report
      // still unfinished after 40 blocks traps below.
      v_rrm_Csn1EncodInitFlag = k == 0 ? 1 : 0;
      const s32 bits = rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, report);
      Require(bits > 0 && bits <= 184);
      // The two completion flags have opposite senses: one becomes 1 when all is sent, the other 0
      // when nothing is left.
      done = report == RRM_CSN_NC_REPORT ? v_rrm_EntireNcReportSent == 1 : v_rrm_ExtReportPending == 0;
    }
    Require(done);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  v_rrm_ConfigFreqBand = 0x3B;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Gives 0 to 21, where 0 selects the encoders.
  const u32 kind = data[0] % 22;
  const bool exact = (data[1] & 1) != 0;
  // Sets one bit of the four lowest: a second octet of 5 selects the exact-length decoder and band
  // value 4.
  v_rrm_FreqBandInUse = static_cast<u8>(1u << ((data[1] >> 1) & 3));
  data += 2;
  size -= 2;
  if (kind == 0) {
    EncodeReports(data, size);
    return 0;
  }
  // Exactly the input's octets (any length), or a buffer of the kind's full size.
  std::vector<u8> octets(data, data + size);
  s16 rc = 0;
  if (exact) {
    rc = rrm85_02Csn1InitMsgDecodeLength(kind, octets.empty() ? nullptr : octets.data(), static_cast<u32>(size));
  } else {
    // This entry point takes no length, so the buffer always gets 44 octets: short input is
    // padded, longer input truncated.
    octets.resize(44, 0x2B);
    rc = rrm85_01Csn1InitMsgDecode(kind, octets.data());
  }
  if (rc == 0) CheckCounts(kind);
  return 0;
}
