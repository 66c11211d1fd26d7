// The circuit-switched link of a driver slot (link type 8): the slot's stream over the data
// service manager's downlink and uplink buffers, opened with a registration for its data
// events, and the run on each such event.
#include <cstring>

#include "basictypes.h"
#include "dsm.h"
#include "enip.h"
#include "ipstack.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace {
// Connects a slot's stream to the data service manager's buffers. os_link_up prepares the stream
// buffers, then dsm_link_up registers for the data event and sets gfPPPLinkOpened, the flag that
// the stream procedures and Link_RunProc test before they act. On each event Link_RunProc
// announces data to read and, if flow control allows, room to write. os_link_down frees the
// buffers and clears the flag.
void CopyText(char* pp_To, std::size_t vp_Size, const char* pp_Text) {
  std::strncpy(pp_To, pp_Text, vp_Size - 1);
  pp_To[vp_Size - 1] = 0;
}

// Finds the slot by the stream's address in gPPPStream; a stream from elsewhere gives
// ENIP_NO_SLOT.
u8 SlotOfStream(const TStream* pp_Stream) {
  for (u8 n = 0; n < ENIP_NB_DRIVERS; ++n)
    if (&gPPPStream[n] == pp_Stream) return n;
  return ENIP_NO_SLOT;
}

// Works on a half-allocated pair, as os_free ignores null. The pointers have to be cleared because
// os_link_up allocates only where it finds null.
void FreeBuffers(TStream& s) {
  os_free(s.itsReadBuf);
  os_free(s.itsWriteBuf);
  s.itsReadBuf = s.itsWriteBuf = nullptr;
  s.itsReadStart = s.itsReadEnd = s.itsWriteStart = s.itsWriteEnd = nullptr;
}
}  // namespace

bool os_load_config(const char*, TOSHelpConfig* pp_Config) {
  std::memset(pp_Config, 0, sizeof *pp_Config);
  pp_Config->itsInitStrCount = 2;
  CopyText(pp_Config->itsInitStr[0], sizeof pp_Config->itsInitStr[0], "ATZ\r\n");
  CopyText(pp_Config->itsInitStr[1], sizeof pp_Config->itsInitStr[1], "ATE0M1L1&H0&K1&M0&R1\r\n");
  CopyText(pp_Config->itsLinkName, sizeof pp_Config->itsLinkName, "COM1:9600,n,8,1");
  // os_link_up accepts nothing but OS_LINK_CSD in this field.
  pp_Config->itsLinkType = OS_LINK_DEFAULT;
  pp_Config->itsPPPAuth = 7;
  return true;
}

// Lengths beyond the 32 octets of the fields are cut to them.
bool os_set_config(const t_IPNetDesc* pp_NetDesc, TOSHelpConfig* pp_Config) {
  if (!pp_NetDesc || !pp_Config) return false;
  // The whole field is copied whatever its length says; the count stored below tells how much of
  // it is valid. A stated length of 40 becomes 32.
  std::memcpy(pp_Config->itsUserName, pp_NetDesc->username, sizeof pp_Config->itsUserName);
  std::memcpy(pp_Config->itsPassword, pp_NetDesc->password, sizeof pp_Config->itsPassword);
  pp_Config->itsUserNameReturn = pp_NetDesc->username_len < 32 ? pp_NetDesc->username_len : 32;
  pp_Config->itsPasswordReturn = pp_NetDesc->password_len < 32 ? pp_NetDesc->password_len : 32;
  return true;
}

void os_link_flush() {}
u16 os_link_configure() { return ENIP_OK; }

u16 os_link_up(u8 vp_Slot, TOSHelpConfig* pp_Config, bool) {
  if (vp_Slot >= ENIP_NB_DRIVERS || !pp_Config || pp_Config->itsLinkType != OS_LINK_CSD) return ENIP_ERR_INVALID;
  TStream& s = gPPPStream[vp_Slot];
  // Buffers left from an earlier call are used again, so a second call does not leak them.
  if (!s.itsReadBuf) s.itsReadBuf = static_cast<u8*>(os_malloc(ENIP_STREAM_BUF_LEN));
  if (!s.itsWriteBuf) s.itsWriteBuf = static_cast<u8*>(os_malloc(ENIP_STREAM_BUF_LEN));
  if (!s.itsReadBuf || !s.itsWriteBuf) {
    FreeBuffers(s);
    return ENIP_ERR_RESOURCES;
  }
  // Equal start and end mean empty, so data left in reused buffers is dropped.
  s.itsReadStart = s.itsReadEnd = s.itsReadBuf;
  s.itsWriteStart = s.itsWriteEnd = s.itsWriteBuf;
  // Opened last, because the stream procedures start to move data once the flag is set.
  return dsm_link_up(vp_Slot, nullptr) ? ENIP_OK : ENIP_ERR_LINK_OPEN;
}

u16 os_link_down(u8 vp_Slot, TOSHelpConfig* pp_Config) {
  if (vp_Slot >= ENIP_NB_DRIVERS || !pp_Config || pp_Config->itsLinkType != OS_LINK_CSD) return ENIP_ERR_INVALID;
  FreeBuffers(gPPPStream[vp_Slot]);
  dsm_link_down(vp_Slot);
  return ENIP_OK;
}

bool dsm_link_up(u8 vp_Slot, void*) {
  const t_dsm_StatusParam on{0, 0, 0, 0};  // the link's lines on
  dsm5_02WriteFlow(&on);
  auto* m = static_cast<t_dsm_RegisterReq*>(RtkGetMemory(sizeof(t_dsm_RegisterReq)));
  m->s_Header.v_Length = sizeof(t_dsm_RegisterReq);
  m->v_TimeOut = 100;
  m->v_RegisterType = DSM_REGISTER_EVENT;
  // The event is to be delivered to the PPP process, which also appears as the sender of the
  // request.
  m->v_TaskId = PROCESS_PPP;
  m->v_EventNumber = IPSTACK_LINK_EVENT;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_PPP), Rtk_Identity(0, PROCESS_DSM), DSM_REGISTER_REQ, &m->s_Header);
  // Set at once, without waiting for an answer to the registration.
  gfPPPLinkOpened[vp_Slot] = true;
  return true;
}

// No message is sent to withdraw the registration; an event that still arrives finds the slot
// closed in Link_RunProc.
void dsm_link_down(u8 vp_Slot) { gfPPPLinkOpened[vp_Slot] = false; }

// The slot is not used: there is one downlink buffer, whichever slot reads.
bool dsm_link_read(u8, u8* pp_Buffer, u32 vp_Length, u32* pp_Read) {
  *pp_Read = dsm3_01ReadData(pp_Buffer, static_cast<u16>(vp_Length < 0xFFFF ? vp_Length : 0xFFFF), DSM_BUFFER_DOWNLINK);
  return false;
}

bool dsm_link_write(u8, const u8* pp_Buffer, u32 vp_Length, u32* pp_Written) {
  // The count is 16 bits wide: without the limit a length of 0x10000 would be cut to 0, with it
  // 0xFFFF octets are offered.
  const u16 n = static_cast<u16>(vp_Length < 0xFFFF ? vp_Length : 0xFFFF);
  *pp_Written = dsm3_02WriteData(pp_Buffer, n, DSM_BUFFER_UPLINK);  // fewer when the buffer is full
  return true;
}

// A closed link or an unknown stream reads as 0 octets, just like a link with no data waiting.
u32 PPP_StreamReadProc(TStream* pp_Stream, u8* pp_Buffer, u32 vp_Length) {
  const u8 n = SlotOfStream(pp_Stream);
  u32 read = 0;
  if (n != ENIP_NO_SLOT && gfPPPLinkOpened[n]) dsm_link_read(n, pp_Buffer, vp_Length, &read);
  return read;
}

// The result may be less than vp_Length; the octets not taken stay with the caller.
u32 PPP_StreamWriteProc(TStream* pp_Stream, u8* pp_Buffer, u32 vp_Length) {
  const u8 n = SlotOfStream(pp_Stream);
  u32 written = 0;
  if (n != ENIP_NO_SLOT && gfPPPLinkOpened[n]) dsm_link_write(n, pp_Buffer, vp_Length, &written);
  return written;
}

// The data service manager's event: the circuit-switched slot may read, and write unless the
// network side holds the flow off (status line X).
void Link_RunProc(bool) {
  const t_dsm_StatusParam* flow = dsm5_01ReadFlow();
  for (u8 n = 0; n < ENIP_NB_DRIVERS; ++n) {
    if (!gPPP[n] || !gfPPPLinkOpened[n] || gPPP[n]->its_ntype != ENIP_NTYPE_CSD) continue;
    TStream& s = gPPPStream[n];
    // Reading is announced even while the flow is off, since the flow state concerns sending
    // alone.
    enip_stream_notify_read_available(&s);
    // A missing status counts as flow on.
    if (flow && flow->v_X == 1) {
      s.itsFlags |= ENIP_STREAM_FLOW_OFF;
    } else {
      s.itsFlags &= static_cast<u8>(~ENIP_STREAM_FLOW_OFF);
      if (s.itsFlags & ENIP_STREAM_FLUSH_PENDING) enip_stream_do_flush(&s);
      // Tested again because the flush may have finished; new data is invited only when nothing
      // older is pending, which keeps the octets in order.
      if (!(s.itsFlags & ENIP_STREAM_FLUSH_PENDING)) enip_stream_notify_write_available(&s);
    }
    // Only the first matching slot is served, as all slots would share the same buffers.
    return;
  }
}
