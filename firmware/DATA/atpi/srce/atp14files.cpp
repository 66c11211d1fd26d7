// AT parser: the PC tool's media file commands (AT+FSIF, FSCD, FSCI, FSDI, FSDL, FSFE, FSFR,
// FSFW, FSSL). The file operations are the image and melody module's (process 51); this file
// checks what the PC gives, forwards it, prints the answers and runs the packet protocol of the
// file contents on the AT line:
// - a listing (FSDL) goes out in batches of five files, the last line of each ending "#OK#";
//   the PC asks for the next batch with "##>";
// - a file to the PC (FSFR) is announced with its CRC-32, then every "##>" brings the next
//   packet of 512 octets ("+FSFR: <length %6d>,<number %4d>,<octets>#OK#"), the last one holding
//   the rest, and the "##>" after it ends the transfer with OK; "#END>" ends it at once;
// - a file from the PC (FSFW) is received into a buffer of the announced size taken from
//   dynamic pool 27, "##>" asking for each next 512 octets; when the announced size is there
//   its CRC-32 is compared with the announced one and only then is the file handed to the
//   module. Octets beyond the announced size end the transfer with an error and nothing stored.
// The PC writes a packet as one chunk, which the serial link hands on in pieces (one per receive
// poll): a transfer that the PC's octets end (the file's size reached, a chunk past it, "#END>",
// the last "##>") waits until the line has been quiet for k_QuietTicks. Until then every octet is
// the rest of the same chunk: it is dropped, never echoed and never becomes a command line, and a
// file whose size it crosses is not stored. The final result goes out once the line is quiet, so
// that whatever the PC sends after it is its own.
// Paths and names from the PC stay inside the module's tree: "..", empty elements, a leading
// separator, over-long names and the forbidden characters answer +CME ERROR: 50 and nothing is
// sent. The lock password of FSSL is passed on and never traced.
#include <cstring>

#include "atppriv.h"
#include "din3def.h"
#include "rtkconf.h"

namespace {

constexpr u16 k_Status = 2;
constexpr u16 k_FsdlMax = 2 + ATP_FS_BATCH * ATP_FS_FSDL_ENTRY + k_Status;
constexpr u16 k_ErrPath = 50, k_ErrText = 24, k_ErrMemory = 20, k_ErrCrc = 105, k_ErrNoAnswer = 100;
constexpr u8 k_Separator = '/';
constexpr char k_Forbidden[] = "\\:*?\"<>|";
constexpr char k_Next[] = "##>", k_End[] = "#END>";
constexpr u16 k_WordMax = 5;          // characters of a control word
constexpr u16 k_ControlChunk = 11;    // a chunk this long is no control word: the transfer ends
constexpr u32 k_PcWaitTicks = 19500;  // the PC's next word is awaited as long as a supervisor
// The quiet that ends a chunk: 7 ticks (65 ms), more than two receive polls of the serial link
// (22.3 ms each) without an octet; a chunk's octets come back to back, so each poll brings some.
constexpr u32 k_QuietTicks = 7;
constexpr u16 k_NoError = 0xFFFF;  // the transfer ends with OK

enum : u8 {
  QUIET_NONE = 0,   // the transfer runs
  QUIET_STORE = 1,  // the upload has its size: it is checked and stored once the line is quiet
  QUIET_DROP = 2    // the transfer is over: the rest of the chunk is dropped, then its result
};

enum : u8 { MODE_NONE = 0, MODE_TO_PC = 1, MODE_FROM_PC = 2 };

// The transfer state.
u8 gv_atp_FileUpDownCheck = MODE_NONE;
bool gv_atp_FileListDownCheck = false;
bool v_atp_FileStoring = false;  // the complete upload is with the module
bool v_atp_PcTurn = false;       // the PC's control word is awaited
u16 gv_atp_FileID = 0, gv_atp_FileType = 0;
char ga_atp_FileName[ATP_FS_NAME_SIZE];
char ga_atp_Comment[ATP_FS_COMMENT_SIZE];
u32 gv_atp_FileSize = 0, gv_atp_CRC = 0, gv_atp_AccumulatedFileSize = 0;
u8* gp_atp_FileDynamicBuffer = nullptr;
u32 gv_atp_NumOfTotalPacket = 0, gv_atp_NumOfPacketSentUpToNow = 0;
u16 gv_atp_LastPacketByte = 0;
char ga_atp_ReceivedChar[k_WordMax];
u16 gv_atp_NumOfReceivedChar = 0;
char ga_atp_DirectoryPath[ATP_FS_PATH_SIZE];
bool gv_atp_FSDLLastCnfFlag = false;
// The listing batch being printed (its lines may wait for the transmit buffer).
u8 a_atp_Batch[k_FsdlMax];
u16 v_atp_BatchLength = 0;
u8 v_atp_BatchCount = 0, v_atp_BatchNext = 0;
// The end of the PC's chunk awaited (QUIET_*), and the result given once it has come.
u8 v_atp_Quiet = QUIET_NONE;
u16 v_atp_EndError = k_NoError;

void ClearState() {
  gv_atp_FileUpDownCheck = MODE_NONE;
  gv_atp_FileListDownCheck = false;
  v_atp_FileStoring = false;
  v_atp_PcTurn = false;
  gv_atp_FileID = gv_atp_FileType = 0;
  std::memset(ga_atp_FileName, 0, sizeof ga_atp_FileName);
  std::memset(ga_atp_Comment, 0, sizeof ga_atp_Comment);
  gv_atp_FileSize = gv_atp_CRC = gv_atp_AccumulatedFileSize = 0;
  gp_atp_FileDynamicBuffer = nullptr;
  gv_atp_NumOfTotalPacket = gv_atp_NumOfPacketSentUpToNow = 0;
  gv_atp_LastPacketByte = 0;
  gv_atp_NumOfReceivedChar = 0;
  gv_atp_FSDLLastCnfFlag = false;
  v_atp_BatchLength = 0;
  v_atp_BatchCount = v_atp_BatchNext = 0;
  v_atp_Quiet = QUIET_NONE;
  v_atp_EndError = k_NoError;
}

void FreeBuffer() {
  if (gp_atp_FileDynamicBuffer != nullptr) RtkReleaseMemory(gp_atp_FileDynamicBuffer);
  gp_atp_FileDynamicBuffer = nullptr;
}

// The transfer is over: its buffer freed, the customisation process takes lines again.
void EndTransfer() {
  const bool v_Was = atp14_Transferring();
  FreeBuffer();
  ClearState();
  if (v_Was) atp5_350SendMapiAtpctmConfigAtpInd();
}
t_RtkState Finish(u8 vp_Result) {
  EndTransfer();
  return atp6_EndSpvCommand(vp_Result);
}

// The request a transfer waits under (the completion timer's).
u16 TransferOp() {
  if (gv_atp_FileListDownCheck) return APPI_IMGMEL_EXEC_FSDL_REQ;
  return gv_atp_FileUpDownCheck == MODE_TO_PC ? APPI_IMGMEL_EXEC_FSFR_REQ : APPI_IMGMEL_EXEC_FSFW_REQ;
}
// The line must be quiet for k_QuietTicks from now (each octet of the chunk starts it again).
void AwaitQuiet() { atp6_WaitFor(TransferOp(), k_QuietTicks); }
// The PC's octets end the transfer: its buffer goes at once (nothing of it is stored), the rest
// of the chunk is dropped, and the result (vp_Error: k_NoError for OK, else the +CME ERROR
// number) is given when the line is quiet. The transfer state stays until then, so that the
// customisation process builds no line of the rest.
t_RtkState EndWithTheChunk(u16 vp_Error) {
  FreeBuffer();
  v_atp_Quiet = QUIET_DROP;
  v_atp_EndError = vp_Error;
  AwaitQuiet();
  return nullptr;
}

// ---- What the PC gives ---------------------------------------------------------------------------
bool Forbidden(u8 c) { return c < 0x20 || c == 0x7F || std::strchr(k_Forbidden, c) != nullptr; }

// A name: one element, not "." or "..", of 1 to vp_Max characters, none forbidden.
bool NameOk(const char* s, u16 vp_Len, u16 vp_Max) {
  if (vp_Len == 0 || vp_Len > vp_Max) return false;
  if ((vp_Len == 1 && s[0] == '.') || (vp_Len == 2 && s[0] == '.' && s[1] == '.')) return false;
  for (u16 i = 0; i < vp_Len; ++i)
    if (s[i] == k_Separator || Forbidden(static_cast<u8>(s[i]))) return false;
  return true;
}
// A path below the module's root: empty (the root itself) or names joined by the separator,
// shorter than the field it travels in.
bool PathOk(const char* s, u16 vp_Field) {
  const std::size_t n = std::strlen(s);
  if (n >= vp_Field) return false;
  std::size_t b = 0;
  while (n > 0 && b <= n) {
    const char* e = std::strchr(s + b, k_Separator);
    const std::size_t l = e == nullptr ? n - b : static_cast<std::size_t>(e - (s + b));
    if (!NameOk(s + b, static_cast<u16>(l), vp_Field)) return false;
    b += l + 1;
  }
  return true;
}

// A decimal u32 parameter: digits only, within 32 bits.
bool Number32(u8 vp_Index, u32* pp_Value) {
  const char* s = atp_Param(vp_Index);
  if (*s == 0) return false;
  u32 v = 0;
  for (; *s != 0; ++s) {
    if (*s < '0' || *s > '9') return false;
    const u32 d = static_cast<u32>(*s - '0');
    if (v > (0xFFFFFFFFu - d) / 10) return false;
    v = v * 10 + d;
  }
  *pp_Value = v;
  return true;
}
bool Number16(u8 vp_Index, u16* pp_Value) {
  u32 v = 0;
  if (!Number32(vp_Index, &v) || v > 0xFFFF) return false;
  *pp_Value = static_cast<u16>(v);
  return true;
}
u8 Params() { return s_atp_CurrentCommandInfo.v_NumberOfParam; }

// A text into its zeroed field (checked to fit before).
void Put(u8* pp_Field, const char* s) { std::memcpy(pp_Field, s, std::strlen(s)); }

// The id and name of a file command (parameters 0 and 1) into a request; 0 when they pass, else
// the error result.
u8 FileOf(u8* pp_Req, u16* pp_Id) {
  u16 v_Id = 0;
  if (!Number16(0, &v_Id)) return ATP_ERROR;
  const char* v_Name = atp_Param(1);
  if (!NameOk(v_Name, static_cast<u16>(std::strlen(v_Name)), ATP_FS_NAME_MAX)) return atp5_117ReturnCMEError(k_ErrPath);
  std::memcpy(pp_Req, &v_Id, 2);
  Put(pp_Req + 2, v_Name);
  *pp_Id = v_Id;
  return 0;
}

// A request naming one file (id, name), after the synchronisation indications.
u8 AskFile(u16 vp_Op, u16* pp_Id) {
  if (Params() != 2) return ATP_ERROR;
  u8 b[2 + ATP_FS_NAME_SIZE] = {};
  if (const u8 e = FileOf(b, pp_Id)) return e;
  atp6_SyncIndications();
  return atp6_AskSpv(PROCESS_MMI, vp_Op, b, sizeof b);
}

// A request with a path alone; the path checked first.
u8 AskPath(u16 vp_Op, u16 vp_Field, u8 vp_Extra) {
  if (Params() < 1 || Params() > 1) return ATP_ERROR;
  const char* v_Path = atp_Param(0);
  if (!PathOk(v_Path, vp_Field)) return atp5_117ReturnCMEError(k_ErrPath);
  u8 b[ATP_FS_PATH_SIZE + 1] = {};
  Put(b, v_Path);
  b[vp_Field] = vp_Extra;
  return atp6_AskSpv(PROCESS_MMI, vp_Op, b, static_cast<u16>(vp_Field + (vp_Op == APPI_IMGMEL_EXEC_FSDL_REQ ? 1 : 0)));
}

// ---- The line ----------------------------------------------------------------------------------
char* Comma(char* w) {
  *w++ = ',';
  return w;
}
char* Num(t_atp_Reader& r, u8 vp_Width, char* w) {
  return atp3_201IntegerToAscii(vp_Width == 4 ? r.Take32() : r.Take(vp_Width), w);
}
const char* ResultEnd() { return a_atp_Result + ATP_RESULT_SIZE - 8; }

// A record's fields in order, separated by commas: a positive width is a number of that many
// octets, a negative one a text field of that size, printed in double quotes.
constexpr s16 T(u16 vp_Size) { return static_cast<s16>(-static_cast<s16>(vp_Size)); }
constexpr s16 k_FsifFields[] = {2, 4, 4, 2, 2, T(ATP_FS_FORBIDDEN_SIZE), 1, 1, 1,
                                1, 1, 1, 2, 2, T(ATP_FS_FORBIDDEN_SIZE)};
constexpr s16 k_FsciFields[] = {1,
                                T(ATP_FS_DIR_NAME_SIZE),
                                2,
                                T(ATP_FS_COMMENT_SIZE),
                                2,
                                4,
                                2,
                                T(ATP_FS_TYPES_SIZE),
                                2,
                                1,
                                1,
                                T(ATP_FS_DATE_SIZE),
                                T(ATP_FS_DATE_SIZE),
                                T(ATP_FS_DATE_SIZE)};
constexpr s16 k_FsdiFields[] = {T(ATP_FS_DIR_NAME_SIZE), T(ATP_FS_COMMENT_SIZE), 2, 2, 1, T(ATP_FS_DATE_SIZE)};
constexpr s16 k_FsdlFields[] = {2,
                                T(ATP_FS_NAME_SIZE),
                                2,
                                T(ATP_FS_COMMENT_SIZE),
                                1,
                                1,
                                4,
                                1,
                                T(ATP_FS_DATE_SIZE),
                                T(ATP_FS_DATE_SIZE),
                                T(ATP_FS_DATE_SIZE)};
template <std::size_t N>
char* Fields(t_atp_Reader& r, char* w, const s16 (&pp_Fields)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) w = Comma(w);
    w = pp_Fields[i] > 0 ? Num(r, static_cast<u8>(pp_Fields[i]), w)
                         : r.Text(static_cast<u16>(-pp_Fields[i]), w, ResultEnd(), true);
  }
  return w;
}
// A decimal number right-aligned in vp_Width characters, blanks before it (as "%6d" prints).
char* Padded(u8 vp_Width, u32 vp_Value, char* w) {
  char* e = atp3_201IntegerToAscii(vp_Value, w);
  const long n = e - w;
  if (n >= vp_Width) return e;
  std::memmove(w + (vp_Width - n), w, static_cast<std::size_t>(n));
  std::memset(w, ' ', static_cast<std::size_t>(vp_Width - n));
  return w + vp_Width;
}

// The S3 S4 pair.
char* LineEnd(char* w) {
  *w++ = static_cast<char>(atp_S3());
  *w++ = static_cast<char>(atp_S4());
  return w;
}
// The prompt for the PC's next packet (S3 S4 "##>" S3 S4).
void Prompt() {
  char* w = LineEnd(a_atp_Result);
  w = atp_AddText(w, k_Next);
  atp_SendUpTo(LineEnd(w));
}

// The answer's status: 600 goes on, a short answer is no answer.
u8 StatusResult(const t_atp_Reader& r, u16 vp_Err) {
  if (r.v_Short) return atp5_117ReturnCMEError(k_ErrNoAnswer);
  return vp_Err == ATP_FS_OK ? ATP_OK : atp5_117ReturnCMEError(vp_Err);
}

// ---- Listing -----------------------------------------------------------------------------------
u8 AskBatch(u8 vp_First) {
  u8 b[ATP_FS_PATH_SIZE + 1] = {};
  std::memcpy(b, ga_atp_DirectoryPath, sizeof ga_atp_DirectoryPath);
  b[ATP_FS_PATH_SIZE] = vp_First;
  return atp6_AskSpv(PROCESS_MMI, APPI_IMGMEL_EXEC_FSDL_REQ, b, sizeof b);
}

// The batch's lines from the next one on; each may wait for the transmit buffer.
t_RtkState PrintBatch() {
  while (v_atp_BatchNext < v_atp_BatchCount) {
    t_atp_Reader r{a_atp_Batch + 2 + v_atp_BatchNext * ATP_FS_FSDL_ENTRY, ATP_FS_FSDL_ENTRY};
    char* w = atp_AddText(atp_Verbose() ? LineEnd(a_atp_Result) : a_atp_Result, "+FSDL: ");
    w = Fields(r, w, k_FsdlFields);
    ++v_atp_BatchNext;
    if (v_atp_BatchNext == v_atp_BatchCount) w = atp_AddText(w, "#OK#");
    if (v_atp_BatchNext == v_atp_BatchCount || !atp_Verbose()) w = LineEnd(w);
    if (!atp_ListLine(static_cast<u16>(w - a_atp_Result), PrintBatch)) return nullptr;
  }
  v_atp_PcTurn = true;
  atp6_WaitFor(APPI_IMGMEL_EXEC_FSDL_REQ, k_PcWaitTicks);  // the PC's word
  return nullptr;
}

t_RtkState FsdlAnswer(const u8* b, u16 n) {
  t_atp_Reader r{b, n};
  const u8 v_Count = static_cast<u8>(r.Take(1));
  const u8 v_Last = static_cast<u8>(r.Take(1));
  r.Raw(static_cast<u16>(ATP_FS_BATCH * ATP_FS_FSDL_ENTRY));
  const u16 v_Err = r.Take(2);
  if (r.v_Short || v_Count > ATP_FS_BATCH) return Finish(atp5_117ReturnCMEError(k_ErrNoAnswer));
  if (v_Err != ATP_FS_OK) return Finish(atp5_117ReturnCMEError(v_Err));
  if (v_Count == 0) return Finish(ATP_OK);  // nothing (more) to list
  std::memcpy(a_atp_Batch, b, static_cast<u16>(2 + v_Count * ATP_FS_FSDL_ENTRY));
  v_atp_BatchCount = v_Count;
  v_atp_BatchNext = 0;
  gv_atp_FSDLLastCnfFlag = v_Last != 0;
  return PrintBatch();
}

// ---- File to the PC ----------------------------------------------------------------------------
// The next packet (or the end) on the PC's "##>".
t_RtkState NextPacket() {
  u32 v_Length = 0;
  if (gv_atp_NumOfPacketSentUpToNow < gv_atp_NumOfTotalPacket)
    v_Length = ATP_FS_PACKET;
  else if (gv_atp_NumOfPacketSentUpToNow == gv_atp_NumOfTotalPacket && gv_atp_LastPacketByte > 0)
    v_Length = gv_atp_LastPacketByte;
  if (v_Length == 0) return EndWithTheChunk(k_NoError);  // the "##>" after the last packet
  const u32 v_At = gv_atp_NumOfPacketSentUpToNow * ATP_FS_PACKET;
  char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
  w = Comma(Padded(6, v_Length, w));
  w = Comma(Padded(4, gv_atp_NumOfPacketSentUpToNow, w));
  std::memcpy(w, gp_atp_FileDynamicBuffer + v_At, v_Length);
  w = LineEnd(atp_AddText(w + v_Length, "#OK#"));
  ++gv_atp_NumOfPacketSentUpToNow;
  atp6_SyncIndications();
  v_atp_PcTurn = true;
  atp6_WaitFor(APPI_IMGMEL_EXEC_FSFR_REQ, k_PcWaitTicks);
  atp_ListLine(static_cast<u16>(w - a_atp_Result), nullptr);
  return nullptr;
}

t_RtkState FsfrAnswer(const u8* b, u16 n) {
  t_atp_Reader r{b, n};
  const char* e = ResultEnd();
  char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
  w = Num(r, 2, w);
  w = r.Text(ATP_FS_NAME_SIZE, Comma(w), e, true);
  w = Num(r, 2, Comma(w));
  w = r.Text(ATP_FS_COMMENT_SIZE, Comma(w), e, true);
  w = Num(r, 1, Comma(w));
  r.Take(1);  // duplicates allowed: not printed here
  const u32 v_Size = r.Take32();
  w = atp3_201IntegerToAscii(v_Size, Comma(w));
  w = Num(r, 1, Comma(w));
  for (u8 i = 0; i < 3; ++i) w = r.Text(ATP_FS_DATE_SIZE, Comma(w), e, true);
  r.Take32();  // the module's packet size: the line's is 512
  const u8* v_Where = r.Raw(sizeof(const u8*));
  const u16 v_Err = r.Take(2);
  if (r.v_Short) return Finish(atp5_117ReturnCMEError(k_ErrNoAnswer));
  if (v_Err != ATP_FS_OK) return Finish(atp5_117ReturnCMEError(v_Err));
  const u8* v_Data = nullptr;
  std::memcpy(&v_Data, v_Where, sizeof v_Data);
  if (v_Size > 0 && v_Data == nullptr) return Finish(atp5_117ReturnCMEError(k_ErrNoAnswer));
  // The contents are copied at once: the module's stay valid only until its next request.
  if (v_Size > 0) {
    if (v_Size > Rtk50_13AvailableDynPoolSize(ATP_FS_POOL)) return Finish(atp5_117ReturnCMEError(k_ErrMemory));
    gp_atp_FileDynamicBuffer = static_cast<u8*>(Rtk50_11GetDynMemory(ATP_FS_POOL | RTK_DYN_NO_TRAP, v_Size));
    if (gp_atp_FileDynamicBuffer == nullptr) return Finish(atp5_117ReturnCMEError(k_ErrMemory));
    std::memcpy(gp_atp_FileDynamicBuffer, v_Data, v_Size);
  }
  gv_atp_FileSize = v_Size;
  gv_atp_CRC = atp6_64FileCRCCheck(0, gp_atp_FileDynamicBuffer, v_Size);
  gv_atp_NumOfTotalPacket = v_Size / ATP_FS_PACKET;
  gv_atp_LastPacketByte = static_cast<u16>(v_Size % ATP_FS_PACKET);
  gv_atp_NumOfPacketSentUpToNow = 0;
  w = atp3_201IntegerToAscii(gv_atp_CRC, Comma(w));
  w = LineEnd(atp_AddText(w, "#OK#"));
  v_atp_PcTurn = true;
  atp6_WaitFor(APPI_IMGMEL_EXEC_FSFR_REQ, k_PcWaitTicks);
  atp_ListLine(static_cast<u16>(w - a_atp_Result), nullptr);
  return nullptr;
}

// ---- File from the PC --------------------------------------------------------------------------
// The FSFW request: vp_Data null for the announcement, the contents once they are all there.
u8 AskStore(const u8* pp_Data) {
  u8 b[2 + ATP_FS_NAME_SIZE + 2 + ATP_FS_COMMENT_SIZE + 4 + sizeof(const u8*) + 4 + 2 + 4] = {};
  u8* p = b;
  std::memcpy(p, &gv_atp_FileID, 2);
  std::memcpy(p += 2, ga_atp_FileName, ATP_FS_NAME_SIZE);
  std::memcpy(p += ATP_FS_NAME_SIZE, &gv_atp_FileType, 2);
  std::memcpy(p += 2, ga_atp_Comment, ATP_FS_COMMENT_SIZE);
  std::memcpy(p += ATP_FS_COMMENT_SIZE, &gv_atp_FileSize, 4);
  std::memcpy(p += 4, &pp_Data, sizeof pp_Data);
  std::memcpy(p += sizeof pp_Data, &gv_atp_CRC, 4);
  p += 4 + 2;  // the status: the module's to give
  std::memcpy(p, &gv_atp_FileSize, 4);
  return atp6_AskSpv(PROCESS_MMI, APPI_IMGMEL_EXEC_FSFW_REQ, b, sizeof b);
}

// All octets are there: the file goes to the module only when its CRC-32 is the announced one.
t_RtkState UploadComplete() {
  if (atp6_64FileCRCCheck(0, gp_atp_FileDynamicBuffer, gv_atp_FileSize) != gv_atp_CRC)
    return Finish(atp5_117ReturnCMEError(k_ErrCrc));
  v_atp_FileStoring = true;
  const u8 r = AskStore(gp_atp_FileDynamicBuffer);
  return r == ATP_OK ? nullptr : Finish(r);
}

t_RtkState FsfwAnswer(const u8* b, u16 n) {
  t_atp_Reader r{b, n};
  const u16 v_Err = r.Take(2);
  if (r.v_Short) return Finish(atp5_117ReturnCMEError(k_ErrNoAnswer));
  if (v_Err == ATP_FS_OK || v_Err == 14 || v_Err == 11) return Finish(ATP_OK);  // stored
  if (v_Err != ATP_FS_READY || v_atp_FileStoring) return Finish(atp5_117ReturnCMEError(v_Err));
  if (gv_atp_FileUpDownCheck == MODE_FROM_PC) return nullptr;  // a second "ready" changes nothing
  // Ready to receive: the whole announced size, or the PC is told there is no room.
  if (gv_atp_FileSize > Rtk50_13AvailableDynPoolSize(ATP_FS_POOL)) return Finish(atp5_117ReturnCMEError(k_ErrMemory));
  if (gv_atp_FileSize > 0) {
    gp_atp_FileDynamicBuffer = static_cast<u8*>(Rtk50_11GetDynMemory(ATP_FS_POOL | RTK_DYN_NO_TRAP, gv_atp_FileSize));
    if (gp_atp_FileDynamicBuffer == nullptr) return Finish(atp5_117ReturnCMEError(k_ErrMemory));
  }
  gv_atp_FileUpDownCheck = MODE_FROM_PC;
  gv_atp_NumOfReceivedChar = 0;
  atp5_350SendMapiAtpctmConfigAtpInd();  // the PC's octets are data from now on
  if (gv_atp_FileSize == 0) return UploadComplete();
  Prompt();
  atp6_WaitFor(APPI_IMGMEL_EXEC_FSFW_REQ, k_PcWaitTicks);
  return nullptr;
}

t_RtkState UploadChunk(const u8* d, u16 n) {
  if (v_atp_FileStoring) return nullptr;  // the module has the file: nothing more is taken
  if (n >= sizeof k_End - 1 && std::memcmp(d, k_End, sizeof k_End - 1) == 0) return EndWithTheChunk(k_NoError);
  if (n > gv_atp_FileSize - gv_atp_AccumulatedFileSize)  // past the announced size
    return EndWithTheChunk(k_ErrText);
  const u32 v_Before = gv_atp_AccumulatedFileSize;
  std::memcpy(gp_atp_FileDynamicBuffer + v_Before, d, n);
  gv_atp_AccumulatedFileSize += n;
  if (gv_atp_AccumulatedFileSize == gv_atp_FileSize) {
    // The size is there: checked and stored only if no more of the chunk follows.
    v_atp_Quiet = QUIET_STORE;
    AwaitQuiet();
    return nullptr;
  }
  if (gv_atp_AccumulatedFileSize / ATP_FS_PACKET != v_Before / ATP_FS_PACKET) {
    Prompt();
    atp6_SyncIndications();
  }
  atp6_WaitFor(APPI_IMGMEL_EXEC_FSFW_REQ, k_PcWaitTicks);
  return nullptr;
}

// ---- Control words of a listing or a download ----------------------------------------------
bool Prefix(const char* pp_Word, u16 n) {
  return n <= std::strlen(pp_Word) && std::memcmp(ga_atp_ReceivedChar, pp_Word, n) == 0;
}
void Drop(u16 n) {
  std::memmove(ga_atp_ReceivedChar, ga_atp_ReceivedChar + n, gv_atp_NumOfReceivedChar - n);
  gv_atp_NumOfReceivedChar = static_cast<u16>(gv_atp_NumOfReceivedChar - n);
}

t_RtkState ControlWord(const u8* d, u16 n) {
  if (n >= k_ControlChunk) return EndWithTheChunk(k_NoError);
  for (u16 i = 0; i < n; ++i) {
    if (d[i] == atp_S3() || d[i] == atp_S4()) continue;
    if (gv_atp_NumOfReceivedChar < k_WordMax) ga_atp_ReceivedChar[gv_atp_NumOfReceivedChar++] = static_cast<char>(d[i]);
  }
  const u16 k = gv_atp_NumOfReceivedChar;
  if (k >= sizeof k_Next - 1 && Prefix(k_Next, sizeof k_Next - 1)) {
    Drop(sizeof k_Next - 1);
    if (gv_atp_FileListDownCheck) {
      if (gv_atp_FSDLLastCnfFlag) return EndWithTheChunk(k_NoError);
      v_atp_PcTurn = false;
      const u8 r = AskBatch(0);
      return r == ATP_OK ? nullptr : Finish(r);
    }
    v_atp_PcTurn = false;
    return NextPacket();
  }
  if (k >= sizeof k_End - 1 && Prefix(k_End, sizeof k_End - 1)) return EndWithTheChunk(k_NoError);
  if (Prefix(k_Next, k) || Prefix(k_End, k) || k < k_WordMax) return nullptr;  // more to come
  // Another word: a download ends; a listing reports it and waits on.
  if (!gv_atp_FileListDownCheck) return EndWithTheChunk(k_NoError);
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x740E0100);
  gv_atp_NumOfReceivedChar = 0;
  return nullptr;
}

}  // namespace

// ---- CRC-32 --------------------------------------------------------------------------------------
namespace {
struct t_atp_CrcTable {
  u32 a[256];
  constexpr t_atp_CrcTable() : a() {
    for (u32 i = 0; i < 256; ++i) {
      u32 c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      a[i] = c;
    }
  }
};
constexpr t_atp_CrcTable atp_crcTable;
}  // namespace

u32 atp6_64FileCRCCheck(u32 vp_Crc, const u8* pp_Data, u32 vp_Length) {
  u32 c = ~vp_Crc;
  for (u32 i = 0; i < vp_Length; ++i) c = atp_crcTable.a[(c ^ pp_Data[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

// ---- The commands -------------------------------------------------------------------------------
u8 atp14_FsifCommand() {
  if (Params() != 0) return ATP_ERROR;
  return atp6_AskSpv(PROCESS_MMI, APPI_IMGMEL_READ_FSIF_REQ, nullptr, 0);
}

u8 atp14_FscdReadCommand() { return atp6_AskSpv(PROCESS_MMI, APPI_IMGMEL_READ_FSCD_REQ, nullptr, 0); }
u8 atp14_FscdSetCommand() { return AskPath(APPI_IMGMEL_EXEC_FSCD_REQ, ATP_FS_PATH_SIZE, 0); }
u8 atp14_FsciCommand() { return AskPath(APPI_IMGMEL_EXEC_FSCI_REQ, ATP_FS_FSCI_PATH_SIZE, 0); }
u8 atp14_FsdiCommand() { return AskPath(APPI_IMGMEL_EXEC_FSDI_REQ, ATP_FS_PATH_SIZE, 0); }

u8 atp14_FsdlCommand() {
  const u8 r = AskPath(APPI_IMGMEL_EXEC_FSDL_REQ, ATP_FS_PATH_SIZE, 1);
  if (v_atp_ReturnState != ATP_RETURN_SPV_WAIT) return r;
  ClearState();
  std::memset(ga_atp_DirectoryPath, 0, sizeof ga_atp_DirectoryPath);
  Put(reinterpret_cast<u8*>(ga_atp_DirectoryPath), atp_Param(0));
  gv_atp_FileListDownCheck = true;
  atp5_350SendMapiAtpctmConfigAtpInd();
  return r;
}

u8 atp14_FsfeCommand() {
  u16 v_Id = 0;
  return AskFile(APPI_IMGMEL_EXEC_FSFE_REQ, &v_Id);
}

u8 atp14_FsfrCommand() {
  u16 v_Id = 0;
  const u8 r = AskFile(APPI_IMGMEL_EXEC_FSFR_REQ, &v_Id);
  if (v_atp_ReturnState != ATP_RETURN_SPV_WAIT) return r;
  ClearState();
  gv_atp_FileID = v_Id;
  gv_atp_FileUpDownCheck = MODE_TO_PC;
  atp5_350SendMapiAtpctmConfigAtpInd();
  return r;
}

u8 atp14_FsfwCommand() {
  if (Params() != 6) return ATP_ERROR;
  u8 b[2 + ATP_FS_NAME_SIZE] = {};
  u16 v_Id = 0, v_Type = 0;
  u32 v_Size = 0, v_Crc = 0;
  if (const u8 e = FileOf(b, &v_Id)) return e;
  if (!Number16(2, &v_Type) || !Number32(4, &v_Size) || !Number32(5, &v_Crc)) return ATP_ERROR;
  const char* v_Comment = atp_Param(3);
  if (std::strlen(v_Comment) >= ATP_FS_COMMENT_SIZE) return atp5_117ReturnCMEError(k_ErrText);
  if (v_Size > Rtk50_14InitialDynPoolSize(ATP_FS_POOL)) return atp5_117ReturnCMEError(k_ErrMemory);
  ClearState();
  gv_atp_FileID = v_Id;
  std::memcpy(ga_atp_FileName, b + 2, ATP_FS_NAME_SIZE);
  gv_atp_FileType = v_Type;
  std::memcpy(ga_atp_Comment, v_Comment, std::strlen(v_Comment));
  gv_atp_FileSize = v_Size;
  gv_atp_CRC = v_Crc;
  atp6_SyncIndications();
  return AskStore(nullptr);
}

u8 atp14_FsslCommand() {
  if (Params() != 5) return ATP_ERROR;
  u8 b[2 + ATP_FS_NAME_SIZE + 1 + 1 + ATP_FS_PASSWORD_SIZE] = {};
  u16 v_Id = 0, v_Attribute = 0, v_Lock = 0;
  if (const u8 e = FileOf(b, &v_Id)) return e;
  if (!Number16(2, &v_Attribute) || !Number16(3, &v_Lock) || v_Attribute > 0xFF || v_Lock > 0xFF) return ATP_ERROR;
  const char* v_Password = atp_Param(4);
  if (std::strlen(v_Password) >= ATP_FS_PASSWORD_SIZE) return atp5_117ReturnCMEError(k_ErrText);
  b[2 + ATP_FS_NAME_SIZE] = static_cast<u8>(v_Attribute);
  b[3 + ATP_FS_NAME_SIZE] = static_cast<u8>(v_Lock);
  Put(b + 4 + ATP_FS_NAME_SIZE, v_Password);
  atp6_SyncIndications();
  const u8 r = atp6_AskSpv(PROCESS_MMI, APPI_IMGMEL_EXEC_FSSL_REQ, b, sizeof b);
  std::memset(b, 0, sizeof b);  // no copy of the password stays behind
  return r;
}

// ---- The answers --------------------------------------------------------------------------------
bool atp14_IsFileAnswer(u16 vp_Op) {
  const u16 v_Req = static_cast<u16>(vp_Op & ~7u);
  return v_Req >= APPI_IMGMEL_READ_FSIF_REQ && v_Req <= APPI_IMGMEL_EXEC_FSSL_REQ && (vp_Op & 7) == 1;
}

t_RtkState atp14_FileAnswer(u16 vp_Op, const u8* b, u16 n) {
  if (v_atp_Quiet != QUIET_NONE) return nullptr;  // nothing was asked: the transfer's end is awaited
  t_atp_Reader r{b, n};
  const char* e = ResultEnd();
  char* w = atp3_214FillExtendedCmdResult(a_atp_Result);
  switch (static_cast<u16>(vp_Op & ~7u)) {
    case APPI_IMGMEL_READ_FSIF_REQ:
      w = Fields(r, w, k_FsifFields);
      break;
    case APPI_IMGMEL_READ_FSCD_REQ:
      w = r.Text(ATP_FS_PATH_SIZE, w, e, true);
      break;
    case APPI_IMGMEL_EXEC_FSCI_REQ:
      w = Fields(r, w, k_FsciFields);
      break;
    case APPI_IMGMEL_EXEC_FSDI_REQ: {
      // One line per directory; all lines fit the result (five short entries).
      const u8* v_Entries = r.Raw(ATP_FS_BATCH * ATP_FS_FSDI_ENTRY);
      const u8 v_Count = static_cast<u8>(r.Take(1));
      const u16 v_Err = r.Take(2);
      const u8 v_Result = StatusResult(r, v_Err);
      if (v_Result != ATP_OK) return atp6_EndSpvCommand(v_Result);
      w = a_atp_Result;
      for (u8 i = 0; i < v_Count && i < ATP_FS_BATCH; ++i) {
        t_atp_Reader d{v_Entries + i * ATP_FS_FSDI_ENTRY, ATP_FS_FSDI_ENTRY};
        w = Fields(d, atp_AddText(atp_Verbose() ? LineEnd(w) : w, "+FSDI: "), k_FsdiFields);
        if (!atp_Verbose()) w = LineEnd(w);
      }
      if (v_Count > 0 && atp_Verbose()) w = LineEnd(w);
      if (w != a_atp_Result) atp_SendUpTo(w);
      return atp6_EndSpvCommand(ATP_OK);
    }
    case APPI_IMGMEL_EXEC_FSDL_REQ:
      if (!gv_atp_FileListDownCheck) return nullptr;
      return FsdlAnswer(b, n);
    case APPI_IMGMEL_EXEC_FSFR_REQ:
      if (gv_atp_FileUpDownCheck != MODE_TO_PC || v_atp_PcTurn || gv_atp_NumOfPacketSentUpToNow > 0) return nullptr;
      return FsfrAnswer(b, n);
    case APPI_IMGMEL_EXEC_FSFW_REQ:
      return FsfwAnswer(b, n);
    default: {  // FSCD set, FSFE, FSSL: the status alone
      const u16 v_Err = r.Take(2);
      return atp6_EndSpvCommand(StatusResult(r, v_Err));
    }
  }
  const u16 v_Err = r.Take(2);
  const u8 v_Result = StatusResult(r, v_Err);
  if (v_Result == ATP_OK) atp_SendUpTo(atp3_215AddCRLF(w));
  return atp6_EndSpvCommand(v_Result);
}

// ---- The PC's characters during a transfer ---------------------------------------------------
bool atp14_Transferring() { return gv_atp_FileUpDownCheck != MODE_NONE || gv_atp_FileListDownCheck; }

t_RtkState atp14_ReceivedData(const u8* d, u16 n) {
  if (v_atp_Quiet == QUIET_STORE) return EndWithTheChunk(k_ErrText);  // the chunk crosses the size
  if (v_atp_Quiet == QUIET_DROP) {  // the rest of the chunk: dropped, the quiet awaited again
    AwaitQuiet();
    return nullptr;
  }
  if (gv_atp_FileUpDownCheck == MODE_FROM_PC) return UploadChunk(d, n);
  if (!v_atp_PcTurn) return nullptr;  // the module has not answered yet: nothing is asked of the PC
  return ControlWord(d, n);
}

bool atp14_AwaitsQuiet() { return v_atp_Quiet != QUIET_NONE; }

t_RtkState atp14_QuietLine() {
  if (v_atp_Quiet == QUIET_STORE) {
    v_atp_Quiet = QUIET_NONE;
    return UploadComplete();
  }
  return Finish(v_atp_EndError == k_NoError ? ATP_OK : atp5_117ReturnCMEError(v_atp_EndError));
}

void atp14_Abort() {
  const bool v_Was = atp14_Transferring();
  FreeBuffer();
  ClearState();
  if (v_Was && v_atp_ManTransactionId != 0xFF) atp5_350SendMapiAtpctmConfigAtpInd();
}

void atp14_Forget() { ClearState(); }
