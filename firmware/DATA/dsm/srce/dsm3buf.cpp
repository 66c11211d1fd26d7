// The two ring buffers of the data path: clusters of 512 octets taken once per call, one writer
// and one reader per buffer. Each side moves only its own position and takes the other's once
// at the start of an operation; the octet count and the break queue, changed by both sides, are
// changed with the DSP interrupt held off.
#include <cstring>

#include "din3def.h"
#include "dsmpriv.h"

namespace {

// One buffer of vp_Clusters clusters, positions at the start of cluster 0; null when the pools
// have no room (whatever was taken is given back).
t_dsm_Buffer* NewBuffer(u8 vp_Clusters) {
  auto* b = static_cast<t_dsm_Buffer*>(RtkGetFittingMemoryNoTrap(sizeof(t_dsm_Buffer)));
  if (b == nullptr) return nullptr;
  std::memset(b, 0, sizeof *b);
  b->p_Cluster = static_cast<u8**>(RtkGetFittingMemoryNoTrap(static_cast<u16>(vp_Clusters * sizeof(u8*))));
  if (b->p_Cluster == nullptr) {
    dsm_Release(b);
    return nullptr;
  }
  for (u8 i = 0; i < vp_Clusters; ++i) {
    b->p_Cluster[i] = static_cast<u8*>(RtkGetFittingMemoryNoTrap(DSM_CLUSTER_SIZE));
    if (b->p_Cluster[i] == nullptr) {
      for (u8 j = 0; j < i; ++j) dsm_Release(b->p_Cluster[j]);
      dsm_Release(b->p_Cluster);
      dsm_Release(b);
      return nullptr;
    }
  }
  b->v_ClusterCount = vp_Clusters;
  b->p_WR = b->p_RD = b->p_Cluster[0];
  b->p_WREnd = b->p_RDEnd = b->p_Cluster[0] + DSM_CLUSTER_SIZE;
  b->p_RD1 = b->p_Cluster[vp_Clusters - 1] + DSM_CLUSTER_SIZE - 1;
  return b;
}

void FreeBuffer(t_dsm_Buffer* pp_Buffer) {
  if (pp_Buffer == nullptr) return;
  for (t_dsm_Break* k = pp_Buffer->p_Break; k != nullptr;) {
    t_dsm_Break* next = k->p_Break;
    dsm_Release(k);
    k = next;
  }
  for (u8 i = 0; i < pp_Buffer->v_ClusterCount; ++i) dsm_Release(pp_Buffer->p_Cluster[i]);
  dsm_Release(pp_Buffer->p_Cluster);
  dsm_Release(pp_Buffer);
}

void AddCount(t_dsm_Buffer* pp_Buffer, s16 vp_Delta) {
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  pp_Buffer->v_ByteCount = static_cast<s16>(pp_Buffer->v_ByteCount + vp_Delta);
  mc_rtk_restore_int(s);
}

}  // namespace

bool dsm3_10AllocBuffers(t_dsm* pp_Dsm) {
  u8 up = 20, dn = 6;
  if (pp_Dsm->v_ServiceType == DSM_SERVICE_FAX) {
    const bool moc = pp_Dsm->p_Service->v_Origination == DSM_MOC;
    up = moc ? 25 : 1;
    dn = moc ? 1 : 25;
  }
  pp_Dsm->p_BufferUp = NewBuffer(up);
  pp_Dsm->p_BufferDn = NewBuffer(dn);
  return pp_Dsm->p_BufferUp != nullptr && pp_Dsm->p_BufferDn != nullptr;
}

void dsm3_11FreeBuffers(t_dsm* pp_Dsm) {
  FreeBuffer(pp_Dsm->p_BufferUp);
  FreeBuffer(pp_Dsm->p_BufferDn);
  pp_Dsm->p_BufferUp = pp_Dsm->p_BufferDn = nullptr;
}

t_dsm_Buffer* dsm3_12Buffer(u8 v_BufferType) {
  if (p_dsm == nullptr) return nullptr;
  if (v_BufferType == DSM_BUFFER_TYPE_UP) return p_dsm->p_BufferUp;
  if (v_BufferType == DSM_BUFFER_TYPE_DN) return p_dsm->p_BufferDn;
  return nullptr;
}

u16 dsm3_02WriteData(const u8* pp_Buffer, u16 vp_BytesToCopy, u8 v_BufferType) {
  t_dsm_Buffer* b = dsm3_12Buffer(v_BufferType);
  if (b == nullptr || pp_Buffer == nullptr) return 0;
  u8* const rd1 = b->p_RD1;  // the reader's side, taken once
  u16 copied = 0;
  while (copied < vp_BytesToCopy) {
    u8* wr = b->p_WR;
    std::size_t chunk = static_cast<std::size_t>(vp_BytesToCopy - copied);
    const std::size_t room = static_cast<std::size_t>(b->p_WREnd - wr);
    if (chunk > room) chunk = room;
    if (rd1 >= wr && rd1 < b->p_WREnd && chunk > static_cast<std::size_t>(rd1 - wr))
      chunk = static_cast<std::size_t>(rd1 - wr);
    if (chunk == 0) break;
    std::memcpy(wr, pp_Buffer + copied, chunk);
    copied = static_cast<u16>(copied + chunk);
    wr += chunk;
    if (wr == b->p_WREnd) {
      b->v_WRCluster = static_cast<u8>((b->v_WRCluster + 1) % b->v_ClusterCount);
      wr = b->p_Cluster[b->v_WRCluster];
      b->p_WREnd = wr + DSM_CLUSTER_SIZE;
    }
    b->p_WR = wr;  // published once the octets are in place
    AddCount(b, static_cast<s16>(chunk));
    if (wr == rd1) break;
  }
  return copied;
}

u16 dsm3_01ReadData(u8* pp_Buffer, u16 vp_BytesToCopy, u8 v_BufferType) {
  t_dsm_Buffer* b = dsm3_12Buffer(v_BufferType);
  if (b == nullptr || pp_Buffer == nullptr || b->v_BreakPending) return 0;
  u8* const wr = b->p_WR;  // the writer's side, taken once
  u16 copied = 0;
  while (copied < vp_BytesToCopy && b->p_RD != wr) {
    u8* rd = b->p_RD;
    std::size_t chunk = static_cast<std::size_t>(vp_BytesToCopy - copied);
    const std::size_t left = static_cast<std::size_t>(b->p_RDEnd - rd);
    if (chunk > left) chunk = left;
    if (wr >= rd && wr < b->p_RDEnd && chunk > static_cast<std::size_t>(wr - rd))
      chunk = static_cast<std::size_t>(wr - rd);
    const t_dsm_Break* k = b->p_Break;
    if (k != nullptr && k->v_BreakPos >= rd && k->v_BreakPos < rd + chunk) {
      chunk = static_cast<std::size_t>(k->v_BreakPos - rd);
      b->v_BreakPending = true;
    }
    if (chunk == 0) break;
    std::memcpy(pp_Buffer + copied, rd, chunk);
    copied = static_cast<u16>(copied + chunk);
    rd += chunk;
    if (rd == b->p_RDEnd) {
      b->v_RDCluster = static_cast<u8>((b->v_RDCluster + 1) % b->v_ClusterCount);
      rd = b->p_Cluster[b->v_RDCluster];
      b->p_RDEnd = rd + DSM_CLUSTER_SIZE;
    }
    // The octet before the new read position in ring order.
    u8* rd1 = rd - 1;
    if (rd == b->p_Cluster[b->v_RDCluster]) {
      const u8 prev = static_cast<u8>((b->v_RDCluster + b->v_ClusterCount - 1) % b->v_ClusterCount);
      rd1 = b->p_Cluster[prev] + DSM_CLUSTER_SIZE - 1;
    }
    b->p_RD = rd;
    b->p_RD1 = rd1;
    AddCount(b, static_cast<s16>(-static_cast<s16>(chunk)));
    if (b->v_BreakPending) break;
  }
  return copied;
}

u16 dsm3_08ReadDataSize(u8 v_BufferType) {
  const t_dsm_Buffer* b = dsm3_12Buffer(v_BufferType);
  return b == nullptr || b->v_ByteCount < 0 ? 0 : static_cast<u16>(b->v_ByteCount);
}

void dsm3_13QueueBreak(t_dsm_Buffer* pp_Buffer, u8 vp_Length) {
  if (pp_Buffer == nullptr || vp_Length == 0) return;
  if (pp_Buffer->v_NumOfBreaks >= DSM_MAX_BREAKS) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DSM_ERR_BREAK_DROPPED);
    return;
  }
  auto* k = static_cast<t_dsm_Break*>(RtkGetFittingMemoryNoTrap(sizeof(t_dsm_Break)));
  if (k == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, DSM_ERR_BREAK_DROPPED);
    return;
  }
  std::memset(k, 0, sizeof *k);
  k->v_BreakPos = pp_Buffer->p_WR;
  k->v_BreakLen = vp_Length;
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  t_dsm_Break** at = &pp_Buffer->p_Break;
  while (*at != nullptr) at = &(*at)->p_Break;
  *at = k;
  ++pp_Buffer->v_NumOfBreaks;
  mc_rtk_restore_int(s);
}

u8 dsm3_14TakePendingBreak(t_dsm_Buffer* pp_Buffer) {
  if (pp_Buffer == nullptr || !pp_Buffer->v_BreakPending) return 0;
  const t_RtkStatusWord s = mc_rtk_save_disable_int();
  t_dsm_Break* k = pp_Buffer->p_Break;
  u8 len = 0;
  if (k != nullptr) {
    pp_Buffer->p_Break = k->p_Break;
    --pp_Buffer->v_NumOfBreaks;
    len = k->v_BreakLen;
  }
  pp_Buffer->v_BreakPending = false;
  mc_rtk_restore_int(s);
  dsm_Release(k);
  return len;
}
