// Fuzz target: LLC frames from the air into the frame analysis, the FRMR answer built from a
// rejected frame and the UI receive window. Each input is two steering octets (N201-I and N201-U
// in units of 8 octets, the window's V(UR) from the second) and the frame from its address octet
// on, FCS included. Whatever the analysis finds must lie inside the frame; AddressSanitizer sees
// any read past it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "llc_frame.h"

namespace {
void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}
t_ll_UIRcvState g_window;
bool g_started = false;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 2 + 1600) return 0;
  if (!g_started) {
    ll_InitUIRcv(&g_window);
    g_started = true;
  }
  const u16 n201i = static_cast<u16>(data[0] * 8);
  const u16 n201u = static_cast<u16>((data[1] & 0x7F) * 8);
  // The frame in a buffer of its own size, so that a read past it is seen.
  std::vector<std::uint8_t> frame(data + 2, data + size);
  const u16 n = static_cast<u16>(frame.size());
  t_ll_FrameDescription d;
  const u8 t = llm01_14AnalyseDownlinkFrameType(frame.empty() ? nullptr : frame.data(), n, n201i, n201u, &d);
  if (ll_IsFrameType(t)) {
    Require(n >= 5);
    Require(d.v_HeaderLgth + LL_FCS_SIZE <= n);
    if (d.v_SACKBitmapLgth != 0) Require(d.v_BitmapOffset + d.v_SACKBitmapLgth + LL_FCS_SIZE <= n);
    if (t == LL_UI_FRAME) {
      Require(n <= n201u + 6);
      Require(d.v_SndSequenceNb < LL_SEQ_MOD);
      u32 stored = 0;
      (void)llm02_17UpdateOC_UI_Dn(d.v_SndSequenceNb, g_window.v_VUR, g_window.v_OC_Dn, &stored);
      (void)ll_TakeUI(&g_window, d.v_SndSequenceNb);
      Require(g_window.v_VUR < LL_SEQ_MOD);
    }
  } else if (ll_FrmrReason(t, false) != 0) {
    u8 info[10];
    llc_FrmrInfo(info, frame.data(), n, d.v_CtrlLgth, 0, 0, ll_FrmrReason(t, (data[1] & 0x80) != 0));
  }
  return 0;
}
