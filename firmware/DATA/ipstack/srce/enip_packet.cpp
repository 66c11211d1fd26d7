// Packets and their pools (static groups, reassembly packets, the data pools 23 and 25, headers
// over SNDCP's buffers), reference-counted release, the GPRS uplink flow control, and the
// plumbing every module uses: ports, list ports, streams and parameters.
#include <cstddef>
#include <cstring>
#include <new>

#include "basictypes.h"
#include "din3def.h"
#include "dmm.h"
#include "enip.h"
#include "enip_err.h"
#include "ipstack.h"

bool gfPacketInit = false;
bool IsGprsDmmUplinkAvailable = true;
bool gfOutOfWriteBuf = false;

namespace {
// The stack's own packets carry their buffer behind the record. The host's record is larger
// than the target's, so the static groups are the module's storage rather than the kernel's
// 1,568- and 8,352-octet clusters; they exist once and are handed out from the first start.
struct StaticPacket {
  TPacket s_Record;
  u8 a_Buffer[ENIP_PACKET_CAPACITY];
};
struct ReasPacket {
  TPacket s_Record;
  u8 a_Buffer[ENIP_REAS_BUFFER_LEN];
};
StaticPacket a_StaticStorage[ENIP_NB_STATIC_PACKETS];
ReasPacket a_ReasStorage[ENIP_NB_REAS_PACKETS];
TPacket* a_ReasTable[ENIP_NB_REAS_PACKETS];
TPacket* a_ReasTableCopy[ENIP_NB_REAS_PACKETS];
os_mutex v_PacketMutex = 0;
u16 v_DmmHeld = 0, v_HeaderHeld = 0;

void Lock() { os_get_mutex(v_PacketMutex); }
void Unlock() { os_release_mutex(v_PacketMutex); }

void Prepare(TPacket* pp_Packet, u8* pp_Buffer, u32 vp_Capacity, PacketFlags vp_Flags) {
  pp_Packet->itsNext = pp_Packet->itsPrev = nullptr;
  pp_Packet->itsBuffer = pp_Buffer;
  pp_Packet->itsBufferLen = vp_Capacity;
  pp_Packet->itsFlags = vp_Flags;
  pp_Packet->itsRefCount = 0;
  pp_Packet->itsFreeProc = nullptr;
}

// The first packet of a group whose flags hold the kind and the free bit, taken.
TPacket* TakeFrom(TPacket* const* pp_Table, u8 vp_Count, PacketFlags vp_Kind) {
  TPacket* found = nullptr;
  Lock();
  for (u8 i = 0; i < vp_Count && !found; ++i) {
    TPacket* p = pp_Table[i];
    if ((p->itsFlags & vp_Kind) && (p->itsFlags & ENIP_PKT_FREE)) {
      p->itsFlags = static_cast<PacketFlags>(p->itsFlags & ~ENIP_PKT_FREE);
      found = p;
    }
  }
  Unlock();
  return found;
}

TPacket* a_StaticTable[ENIP_NB_STATIC_PACKETS];

TPacket* FromDataPool(TModule* pp_Module, PacketFlags vp_Kind) {
  u8 pool = ENIP_POOL_PPP;
  u32 code = ENIP_ERR_CODE_NO_DMM;
  if (vp_Kind == ENIP_PKT_TX) {
    // While pool 23 is congested the uplink traffic goes to pool 25, which CSD and PPP share.
    if (IsGprsDmmUplinkAvailable)
      pool = ENIP_POOL_GPRS;
    else
      code = ENIP_ERR_CODE_TX_CONGESTED;
  }
  void* b = dmm0_4GetMemoryNoTrap(pool, pp_Module ? pp_Module->its_nsapi : 0, ENIP_DMM_BLOCK_SIZE);
  if (!b) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, code);
    return nullptr;
  }
  auto* p = new (b) TPacket{};
  Prepare(p, reinterpret_cast<u8*>(p + 1), ENIP_PACKET_CAPACITY, ENIP_PKT_DMM);
  Lock();
  ++v_DmmHeld;
  Unlock();
  return p;
}

u32 Capacity(PacketFlags vp_Kind) {
  switch (vp_Kind) {
    case ENIP_PKT_PPP_RX:
    case ENIP_PKT_TX:
    case ENIP_PKT_TCP:
    case ENIP_PKT_STATIC2:
      return ENIP_PACKET_CAPACITY;
    case ENIP_PKT_REAS:
      return ENIP_REAS_CAPACITY;
    default:
      return 0;
  }
}

void PostStreamRun(TStream* pp_Stream) {
  if (pp_Stream->itsModule) enip_module_post_run(pp_Stream->itsModule);
}
}  // namespace

bool enip_packet_create_mutex() {
  if (v_PacketMutex == 0) v_PacketMutex = os_create_mutex();
  return v_PacketMutex != 0;
}

void enip_packet_destroy_mutex() {
  os_destroy_mutex(v_PacketMutex);
  v_PacketMutex = 0;
}

bool enip_packet_init() {
  if (!enip_packet_create_mutex()) return false;
  Lock();
  if (!gfPacketInit) {
    for (u8 i = 0; i < ENIP_NB_STATIC_PACKETS; ++i) {
      // Three for TCP alone, three for the second group alone, six shared by both.
      const PacketFlags kind = i < 3 ? ENIP_PKT_TCP : i < 6 ? ENIP_PKT_STATIC2 : ENIP_PKT_TCP | ENIP_PKT_STATIC2;
      a_StaticTable[i] = &a_StaticStorage[i].s_Record;
      Prepare(a_StaticTable[i], a_StaticStorage[i].a_Buffer, ENIP_PACKET_CAPACITY,
              static_cast<PacketFlags>(kind | ENIP_PKT_FREE));
    }
    for (u8 i = 0; i < ENIP_NB_REAS_PACKETS; ++i) {
      a_ReasTable[i] = a_ReasTableCopy[i] = &a_ReasStorage[i].s_Record;
      Prepare(a_ReasTable[i], a_ReasStorage[i].a_Buffer, ENIP_REAS_BUFFER_LEN, ENIP_PKT_REAS | ENIP_PKT_FREE);
    }
    gfPacketInit = true;
  }
  Unlock();
  return true;
}

void enip_packet_term() {
  if (!gfPacketInit) return;
  Lock();
  if (std::memcmp(a_ReasTable, a_ReasTableCopy, sizeof a_ReasTable) != 0) {
    std::memcpy(a_ReasTable, a_ReasTableCopy, sizeof a_ReasTable);
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, ENIP_ERR_CODE_REAS_TABLE);
  }
  std::memset(a_ReasTableCopy, 0, sizeof a_ReasTableCopy);
  gfPacketInit = false;
  Unlock();
  enip_packet_destroy_mutex();
}

TPacket* enip_packet_allocate(TModule* pp_Module, u32 vp_Length, PacketFlags vp_Kind) {
  if (!gfPacketInit) return nullptr;
  TPacket* p = nullptr;
  switch (vp_Kind) {
    case ENIP_PKT_PPP_RX:
    case ENIP_PKT_TX:
      if (vp_Length <= ENIP_PACKET_CAPACITY) p = FromDataPool(pp_Module, vp_Kind);
      break;
    case ENIP_PKT_TCP:
    case ENIP_PKT_STATIC2:
      if (vp_Length <= ENIP_PACKET_CAPACITY) p = TakeFrom(a_StaticTable, ENIP_NB_STATIC_PACKETS, vp_Kind);
      break;
    case ENIP_PKT_HEADER:
      if (void* b = os_malloc(sizeof(TPacket))) {
        p = new (b) TPacket{};
        Prepare(p, nullptr, 0, ENIP_PKT_HEADER);
        Lock();
        ++v_HeaderHeld;
        Unlock();
      }
      break;
    case ENIP_PKT_REAS:
      if (vp_Length <= ENIP_REAS_CAPACITY) p = TakeFrom(a_ReasTable, ENIP_NB_REAS_PACKETS, vp_Kind);
      break;
    default:
      break;
  }
  if (!p) {
    if (vp_Kind == ENIP_PKT_TCP) {
      gfOutOfWriteBuf = true;
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, ENIP_ERR_CODE_NO_WRITE_BUF);
    }
    return nullptr;
  }
  p->itsFlags = static_cast<PacketFlags>(p->itsFlags & ~ENIP_PKT_FREE);
  p->itsData = p->itsMarker = p->itsBuffer;
  p->itsDataLen = vp_Length;
  p->itsNext = p->itsPrev = nullptr;
  p->itsRefCount = 1;
  p->itsTCPSegment = {};
  return p;
}

void enip_packet_hold(TPacket* pp_Packet) {
  Lock();
  if (!(pp_Packet->itsFlags & ENIP_PKT_FREE) && pp_Packet->itsRefCount < 0xFF) ++pp_Packet->itsRefCount;
  Unlock();
}

void enip_packet_release(TPacket* pp_Packet) {
  if (!pp_Packet) return;
  Lock();
  if ((pp_Packet->itsFlags & ENIP_PKT_FREE) || pp_Packet->itsRefCount > 1) {
    if (!(pp_Packet->itsFlags & ENIP_PKT_FREE)) --pp_Packet->itsRefCount;
    Unlock();
    return;
  }
  const PacketFlags kind = pp_Packet->itsFlags;
  pp_Packet->itsRefCount = 0;
  pp_Packet->itsFlags = static_cast<PacketFlags>(kind | ENIP_PKT_FREE);
  if (kind == ENIP_PKT_DMM) --v_DmmHeld;
  if (kind == ENIP_PKT_HEADER) --v_HeaderHeld;
  Unlock();
  // The data memory manager may call the flow-control functions: never under the packet mutex.
  if (kind == ENIP_PKT_DMM) {
    dmm0_5ReleaseMemory(pp_Packet);
  } else if (kind == ENIP_PKT_HEADER) {
    if (pp_Packet->itsFreeProc && pp_Packet->itsBuffer && pp_Packet->itsBuffer != reinterpret_cast<u8*>(pp_Packet + 1))
      pp_Packet->itsFreeProc(pp_Packet->itsBuffer);
    os_free(pp_Packet);
  }
  for (TIPDriver* d : gPPP)
    if (d) enip_module_packet_avail(&d->itsModule, kind, 1);
  if (gfOutOfWriteBuf && (kind & ENIP_PKT_TCP)) {
    gfOutOfWriteBuf = false;
    enip_module_packet_avail(&gIP.itsModule, kind, 1);
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, ENIP_ERR_CODE_WRITE_BUF_BACK);
  }
}

bool enip_packet_detach(TPacket* pp_Packet, TPacketFreeProc vp_BlockFree, u8** pp_Block, u16* pp_Offset) {
  if (!pp_Packet || !pp_Block || !pp_Offset) return false;
  Lock();
  const PacketFlags kind = pp_Packet->itsFlags;
  const bool dmm = kind == ENIP_PKT_DMM;
  const bool header = kind == ENIP_PKT_HEADER && vp_BlockFree && pp_Packet->itsFreeProc == vp_BlockFree &&
                      pp_Packet->itsBuffer && pp_Packet->itsBuffer != reinterpret_cast<u8*>(pp_Packet + 1);
  u8* const block = dmm ? reinterpret_cast<u8*>(pp_Packet) : pp_Packet->itsBuffer;
  const std::ptrdiff_t offset = pp_Packet->itsData - block;
  if (pp_Packet->itsRefCount != 1 || (!dmm && !header) || offset < 0 || offset > 0xFFFF) {
    Unlock();
    return false;
  }
  pp_Packet->itsRefCount = 0;
  pp_Packet->itsFlags = static_cast<PacketFlags>(kind | ENIP_PKT_FREE);
  if (dmm) --v_DmmHeld;
  if (header) --v_HeaderHeld;
  Unlock();
  if (header) os_free(pp_Packet);
  *pp_Block = block;
  *pp_Offset = static_cast<u16>(offset);
  return true;
}

TPacket* enip_packet_duplicate(TModule* pp_Module, const TPacket* pp_Packet, PacketFlags vp_Kind) {
  TPacket* p = enip_packet_allocate(pp_Module, pp_Packet->itsBufferLen, vp_Kind);
  if (!p) return nullptr;
  const u32 n = pp_Packet->itsBufferLen < p->itsBufferLen ? pp_Packet->itsBufferLen : p->itsBufferLen;
  std::memcpy(p->itsBuffer, pp_Packet->itsBuffer, n);
  p->itsData = p->itsBuffer + (pp_Packet->itsData - pp_Packet->itsBuffer);
  p->itsMarker = p->itsBuffer + (pp_Packet->itsMarker - pp_Packet->itsBuffer);
  p->itsTCPSegment = pp_Packet->itsTCPSegment;
  p->itsDataLen = pp_Packet->itsDataLen;
  return p;
}

TPacket* enip_packet_convert(TModule* pp_Module, const t_enip_Npdu* pp_Npdu, TPacketFreeProc pp_FreeProc) {
  TPacket* p = enip_packet_allocate(pp_Module, 0, ENIP_PKT_HEADER);
  if (!p) return nullptr;
  p->itsBuffer = pp_Npdu->p_NpduPtr;
  p->itsData = p->itsMarker = pp_Npdu->p_NpduPtr + pp_Npdu->v_NpduOffset;
  p->itsDataLen = pp_Npdu->v_NpduLength;
  p->itsBufferLen = static_cast<u32>(pp_Npdu->v_NpduLength) + pp_Npdu->v_NpduOffset;
  p->itsFreeProc = pp_FreeProc;
  return p;
}

u32 enip_packet_maxdatalen(TModule*, PacketFlags vp_Kind, const TPacket* pp_Packet) {
  if (vp_Kind == ENIP_PKT_HEADER) return pp_Packet ? pp_Packet->itsBufferLen : 0;
  return Capacity(vp_Kind);
}
u32 enip_packet_max_size(TModule*) { return ENIP_PACKET_CAPACITY; }
void enip_packet_shrink(TModule*, TPacket*) {}

PacketFlags enip_get_tcp_packets_flag(u8 vp_Index) {
  if (!gfPacketInit || vp_Index >= ENIP_NB_STATIC_PACKETS) return 0;
  return a_StaticTable[vp_Index]->itsFlags;
}

t_enip_PoolCounts enip_packet_counts() {
  t_enip_PoolCounts c{};
  if (!gfPacketInit) return c;
  Lock();
  for (const TPacket* p : a_StaticTable)
    c.v_StaticFree = static_cast<u8>(c.v_StaticFree + (p->itsFlags & ENIP_PKT_FREE));
  for (const TPacket* p : a_ReasTable) c.v_ReasFree = static_cast<u8>(c.v_ReasFree + (p->itsFlags & ENIP_PKT_FREE));
  c.v_DmmHeld = v_DmmHeld;
  c.v_HeaderHeld = v_HeaderHeld;
  Unlock();
  return c;
}

void ipstack_dmm_gprs_fc(u8 vp_Congested) {
  IsGprsDmmUplinkAvailable = vp_Congested == 0;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR,
                       vp_Congested ? ENIP_ERR_CODE_GPRS_CONGESTED : ENIP_ERR_CODE_GPRS_RELIEVED);
  enip_module_packet_avail(&gIP.itsModule, ENIP_PKT_DMM, IsGprsDmmUplinkAvailable ? 1 : 0);
}

namespace {
bool v_CsdDmmAvailable = true;
}
void ipstack_dmm_csd_fc(u8 vp_Congested) {
  v_CsdDmmAvailable = vp_Congested == 0;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Congested ? ENIP_ERR_CODE_CSD_CONGESTED : ENIP_ERR_CODE_CSD_RELIEVED);
}

// ---- Ports ---------------------------------------------------------------------------------------
void enip_port_init(TPort* pp_Port, TModule* pp_Module, TPortReceiveProc pp_Receive) {
  pp_Port->itsNext = pp_Port->itsPrev = nullptr;
  pp_Port->itsModule = pp_Module;
  pp_Port->itsReceiveProc = pp_Receive;
}

void enip_port_send(TPort* pp_Port, TPacket* pp_Packet) {
  if (!pp_Port || !pp_Port->itsReceiveProc || !pp_Port->itsModule ||
      enip_module_class(pp_Port->itsModule) == ENIP_CLASS_DOWN) {
    enip_packet_release(pp_Packet);
    return;
  }
  pp_Port->itsReceiveProc(pp_Port, pp_Packet);
}

void enip_listport_init(TListPort* pp_Port, TModule* pp_Module) {
  enip_port_init(pp_Port, pp_Module, enip_listport_recv_proc);
  DLL_Init(&pp_Port->itsPacketList);
  DLL_InsTail(&pp_Module->itsListPortList, pp_Port);
}

void enip_listport_recv_proc(TPort* pp_Port, TPacket* pp_Packet) {
  auto* lp = static_cast<TListPort*>(pp_Port);
  const bool was_empty = lp->itsPacketList.itsHead == nullptr;
  DLL_InsTail(&lp->itsPacketList, pp_Packet);
  if (was_empty) enip_module_post_run(lp->itsModule);
}

TPacket* enip_listport_take(TListPort* pp_Port) { return static_cast<TPacket*>(DLL_RemHead(&pp_Port->itsPacketList)); }

// ---- Streams -------------------------------------------------------------------------------------
void enip_stream_init(TStream* pp_Stream, TStreamProc pp_Read, TStreamProc pp_Write) {
  pp_Stream->itsFlags = ENIP_STREAM_NEW;
  pp_Stream->itsModule = nullptr;
  pp_Stream->itsReadStart = pp_Stream->itsReadEnd = pp_Stream->itsReadBuf;
  pp_Stream->itsWriteStart = pp_Stream->itsWriteEnd = pp_Stream->itsWriteBuf;
  pp_Stream->itsReadProc = pp_Read;
  pp_Stream->itsWriteProc = pp_Write;
}

void enip_module_connect_to_stream(TModule* pp_Module, TStream* pp_Stream) {
  pp_Stream->itsModule = pp_Module;
  if (pp_Stream->itsFlags & (ENIP_STREAM_ERROR | ENIP_STREAM_WRITE_PENDING | ENIP_STREAM_READ_PENDING))
    PostStreamRun(pp_Stream);
}

void enip_stream_notify_read_available(TStream* pp_Stream) {
  pp_Stream->itsFlags |= ENIP_STREAM_READABLE;
  if (!(pp_Stream->itsFlags & ENIP_STREAM_READ_PENDING)) {
    pp_Stream->itsFlags |= ENIP_STREAM_READ_PENDING;
    PostStreamRun(pp_Stream);
  }
}

void enip_stream_notify_write_available(TStream* pp_Stream) {
  if (!(pp_Stream->itsFlags & ENIP_STREAM_WRITABLE)) {
    pp_Stream->itsFlags |= ENIP_STREAM_WRITABLE;
    PostStreamRun(pp_Stream);
  }
}

void enip_stream_notify_error(TStream* pp_Stream) {
  pp_Stream->itsFlags = ENIP_STREAM_IN_ERROR;
  PostStreamRun(pp_Stream);
}

void enip_stream_flush(TStream* pp_Stream) {
  if (pp_Stream->itsWriteEnd > pp_Stream->itsWriteStart) {
    pp_Stream->itsFlags |= ENIP_STREAM_FLUSH_PENDING;
    enip_stream_do_flush(pp_Stream);
  }
}

void enip_stream_do_flush(TStream* pp_Stream) {
  while ((pp_Stream->itsFlags & ENIP_STREAM_WRITABLE) && pp_Stream->itsWriteEnd > pp_Stream->itsWriteStart) {
    pp_Stream->itsFlags &= static_cast<u8>(~ENIP_STREAM_WRITABLE);
    const u32 left = static_cast<u32>(pp_Stream->itsWriteEnd - pp_Stream->itsWriteStart);
    u32 moved = pp_Stream->itsWriteProc ? pp_Stream->itsWriteProc(pp_Stream, pp_Stream->itsWriteStart, left) : 0;
    pp_Stream->itsFlags |= ENIP_STREAM_WRITABLE;
    if (moved == 0) return;  // the flush stays pending
    if (moved > left) moved = left;
    pp_Stream->itsWriteStart += moved;
  }
  if (pp_Stream->itsWriteEnd > pp_Stream->itsWriteStart) return;
  pp_Stream->itsWriteStart = pp_Stream->itsWriteEnd = pp_Stream->itsWriteBuf;
  pp_Stream->itsFlags &= static_cast<u8>(~ENIP_STREAM_FLUSH_PENDING);
  if ((pp_Stream->itsFlags & ENIP_STREAM_WRITABLE) && !(pp_Stream->itsFlags & ENIP_STREAM_WRITE_PENDING)) {
    pp_Stream->itsFlags |= ENIP_STREAM_WRITE_PENDING;
    PostStreamRun(pp_Stream);
  }
}

// ---- Parameters ----------------------------------------------------------------------------------
void enip_param_init(TParam* pp_Param, TModule* pp_Module, ParamID vp_Id, TParamQueryProc pp_Query) {
  pp_Param->itsModule = pp_Module;
  pp_Param->itsQueryProc = pp_Query;
  pp_Param->itsState = ENIP_PARAM_UNKNOWN;
  pp_Param->itsID = vp_Id;
}

ParamState enip_param_query(TParam* pp_Param) {
  if (pp_Param->itsState == ENIP_PARAM_UNKNOWN && pp_Param->itsQueryProc) {
    pp_Param->itsState = ENIP_PARAM_QUERYING;
    pp_Param->itsQueryProc(pp_Param);
  }
  return pp_Param->itsState;
}

namespace {
void SetParam(TParam* pp_Param, ParamState vp_State) {
  if (pp_Param->itsState == vp_State) return;
  pp_Param->itsState = vp_State;
  if (pp_Param->itsModule) enip_module_post_run(pp_Param->itsModule);
}
}  // namespace
void enip_param_set_known(TParam* pp_Param) { SetParam(pp_Param, ENIP_PARAM_KNOWN); }
void enip_param_set_error(TParam* pp_Param) { SetParam(pp_Param, ENIP_PARAM_ERROR); }
