// Handlers of GMM whose behaviour comes with the procedures they serve (attach and
// detach, routing-area updating, the common procedures). Until then each one records
// the event as the stand-in process did and keeps the state.
#include "gmm_hdl.h"
#include "plh.h"

namespace {
t_RtkState gmm_NotYetServed(t_RtkObject* pp_Obj) { return plh_Consume(pp_Obj); }
}  // namespace

t_RtkState gmm12_RnmlMmgmDetachReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm12_RnmlMmgmLauReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm12_RnmlMmgmCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm12_RnmlMmgmNoCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm12_RnmlMmgmSuspendReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm12_RnmlLlmStatusInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm12_RnmlGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm12_RnmlT3312Expiry(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm13_RimdMmgmDetachReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm13_RimdMmgmLauReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm13_RimdMmgmCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm13_RimdMmgmNoCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm13_RimdMmgmSuspendReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm13_RimdLlmSuspendCnf(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm13_RimdLlmStatusInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm13_RimdRrPacketPagingInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm13_RimdRrPccchPacketPagingInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm13_RimdT3321Expiry(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm14_RupmMmgmDetachReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm14_RupmMmgmLauReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm14_RupmMmgmCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm14_RupmMmgmNoCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm14_RupmMmgmSuspendReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm14_RupmLlmStatusInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm14_RupmGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm14_RupmT3302Expiry(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm14_RupmT3311Expiry(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm15_RnocMmgmDetachReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm15_RnocMmgmLauReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm15_RnocMmgmCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm15_RnocMmgmNoCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm15_RnocMmgmSuspendReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm15_RnocLlmStatusInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm15_RnocGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm15_RnocT3302Expiry(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm15_RnocT3311Expiry(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm15_RnocT3312Expiry(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm15_RnocT3321Expiry(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm16_RlimMmgmDetachReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm16_RlimMmgmLauReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm16_RlimMmgmCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm16_RlimMmgmNoCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm16_RlimMmgmSuspendReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm16_RlimLlmStatusInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm16_RlimGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuMmgmDetachReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuMmgmLauReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuMmgmCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuMmgmNoCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuMmgmSuspendReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuMmgmForceToUpdateInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuMmsmEstReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuLlmStatusInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuRrPacketPagingInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuRrPccchPacketPagingInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuT3302Expiry(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm17_RatuT3311Expiry(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm18_RundMmgmDetachReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm18_RundMmgmLauReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm18_RundMmgmCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm18_RundMmgmNoCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm18_RundMmgmSuspendReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm18_RundLlmStatusInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm18_RundGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm19_RsusMmgmDetachReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm19_RsusMmgmCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm19_RsusMmgmNoCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm19_RsusMmgmSuspendReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm19_RsusMmgmResumeReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm19_RsusLlmSuspendCnf(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm19_RsusLlmStatusInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm19_RsusGmgmMmLauPendingReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm20_RauiMmgmDetachReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm20_RauiMmgmLauReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm20_RauiMmgmCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm20_RauiMmgmNoCellInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm20_RauiMmgmSuspendReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm20_RauiMmsmUnitdataReq(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm20_RauiMmsmSeqRsp(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm20_RauiLlmSuspendCnf(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm20_RauiLlmStatusInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm20_RauiRrPacketPagingInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm20_RauiRrPccchPacketPagingInd(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }
t_RtkState gmm20_RauiT3330Expiry(t_RtkObject* pp_Obj) { return gmm_NotYetServed(pp_Obj); }

// The registered states' rows of the frame reception (routing-area updating).
t_RtkState gmm48_01RegisteredFrame(t_RtkState, const t_gmm_Decoded*, u8) { return nullptr; }
