// Registration of file systems in the generic file layer: the operation table
// every file system offers, the tables of file systems and volumes, the
// per-process state and the error translation of the flash file system.
#pragma once

#include "gfl.h"
#include "rtkgener.h"

// Each file system of the generic layer is reached through one table of function pointers, picked
// by a small index that a volume name, a path, a descriptor or a stream leads to. Volumes map a
// name to that index, and two flags per file system tell the layer whether to use the stream
// entries or to build streams from the descriptor entries. A process slot holds what must outlive
// a call: the current directory, its file system and the last error. After a failure the same
// table supplies the error number and its translation.
typedef struct st_gfl_FSCommands {
  int (*p_Chdir)(const t_gfl_Path*);                                               // 0
  int (*p_Close)(t_gfl_filedes_t);                                                 // 1
  int (*p_Closedir)(t_gfl_DIR*);                                                   // 2
  int (*p_Fclose)(t_gfl_FILE*);                                                    // 3
  t_gfl_FILE* (*p_Fopen)(const t_gfl_Path*, const char*);                          // 4
  int (*p_Formatvol)(const t_gfl_VolName*);                                        // 5
  // Used only when v_FopenInterface is set; otherwise p_Read gets size times count as one number
  // of bytes. A negative result counts as a failure.
  t_gfl_size_t (*p_Fread)(void*, t_gfl_size_t, t_gfl_size_t, t_gfl_FILE*);         // 6
  int (*p_Fseek)(t_gfl_FILE*, t_gfl_off_t, int);                                   // 7
  t_gfl_off_t (*p_Ftell)(t_gfl_FILE*);                                             // 8
  // Reached through a pointer to member, like p_Fflush, p_Ferror and p_Ffileno, so these four must
  // keep the same signature. For them -1 alone means failure.
  int (*p_Feof)(t_gfl_FILE*);                                                      // 9
  int (*p_Fflush)(t_gfl_FILE*);                                                    // 10
  int (*p_Ferror)(t_gfl_FILE*);                                                    // 11
  t_gfl_size_t (*p_Fwrite)(const void*, t_gfl_size_t, t_gfl_size_t, t_gfl_FILE*);  // 12
  t_gfl_Path* (*p_Getcwd)(t_gfl_Path*, t_gfl_size_t);                              // 13
  t_gfl_off_t (*p_Lseek)(t_gfl_filedes_t, t_gfl_off_t, int);                       // 14
  int (*p_Mkdir)(const t_gfl_Path*, t_gfl_mode_t);                                 // 15
  int (*p_Mountflash)(const t_gfl_VolName*);                                       // 16
  t_gfl_filedes_t (*p_Open)(const t_gfl_Path*, int, t_gfl_mode_t);                 // 17
  t_gfl_DIR* (*p_Opendir)(const t_gfl_Path*);                                      // 18
  t_gfl_size_t (*p_Read)(t_gfl_filedes_t, void*, t_gfl_size_t);                    // 19
  t_gfl_dirent* (*p_Readdir)(t_gfl_DIR*);                                          // 20
  int (*p_Remove)(const t_gfl_Path*);                                              // 21
  int (*p_Rename)(const t_gfl_Path*, const t_gfl_Path*);                           // 22
  int (*p_Rmdir)(const t_gfl_Path*);                                               // 23
  void (*p_Rewind)(t_gfl_FILE*);                                                   // 24
  int (*p_RewindDir)(t_gfl_DIR*);                                                  // 25
  int (*p_Stat)(const t_gfl_Path*, t_gfl_Stat*);                                   // 26
  int (*p_Truncate)(const t_gfl_Path*, t_gfl_off_t);                               // 27
  int (*p_Unmountflash)(const t_gfl_VolName*);                                     // 28
  int (*p_Vstat)(const t_gfl_VolName*, t_gfl_Vstat*);                              // 29
  t_gfl_size_t (*p_Write)(t_gfl_filedes_t, const void*, t_gfl_size_t);             // 30
  int (*p_Sync)(t_gfl_filedes_t);                                                  // 31
  int (*p_Ffileno)(t_gfl_FILE*);                                                   // 32
  int (*p_Fsetbuf)(t_gfl_FILE*, char*);                                            // 33
  int (*p_Ftruncate)(t_gfl_filedes_t, t_gfl_off_t);                                // 34
  int (*p_Fstat)(t_gfl_filedes_t, t_gfl_Stat*);                                    // 35
  int (*p_Chmod)(const t_gfl_Path*, t_gfl_mode_t);                                 // 36
  int (*p_Link)(const t_gfl_Path*, const t_gfl_Path*);                             // 37
  int (*p_Access)(const t_gfl_Path*, int);                                         // 38
  int (*p_Attribute)(const t_gfl_Path*, t_gfl_mode_t, t_gfl_mode_t*);              // 39
  // Failure is -1 cast to t_gfl_fid_t, so callers must compare with that same cast.
  t_gfl_fid_t (*p_GetFileNo)(const t_gfl_Path*);                                   // 40
  t_gfl_Path* (*p_GetFileName)(t_gfl_fid_t, t_gfl_Path*, t_gfl_size_t);            // 41
  t_gfl_Path* (*p_GetPathName)(t_gfl_fid_t, t_gfl_Path*, t_gfl_size_t);            // 42
  int (*p_SortDir)(const t_gfl_Path*, t_gfl_DirentCompare);                        // 43
  int (*p_GetQuota)(const t_gfl_Path*, u32*, u32*);                                // 44
  int (*p_GetQuotaMinMax)(const t_gfl_Path*, t_gfl_QuotaInfo*);                    // 45
  int (*p_MkdirMinMax)(const t_gfl_Path*, t_gfl_mode_t, u32, u32);                 // 46
  int (*p_Vclean)(const t_gfl_VolName*);                                           // 47
  int (*p_VstatX)(const t_gfl_VolName*, t_gfl_VstatX*);                            // 48
  t_gfl_filedes_t (*p_Creat)(const t_gfl_Path*, t_gfl_mode_t);                     // 49
  int (*p_UnLink)(const t_gfl_Path*);                                              // 50
  int (*p_DisSync)(const t_gfl_VolName*);                                          // 51
  int (*p_EnSync)(const t_gfl_VolName*);                                           // 52
  int (*p_NeedRecycle)(const t_gfl_VolName*);                                      // 53
  // Asked right after a failed call; its low eight bits become the argument of p_ErrnoTranslation.
  s16 (*p_Errno)();                                                                // 54
  s16 (*p_ErrnoTranslation)(u8);                                                   // 55
} t_gfl_FSCommands;

typedef struct st_gfl_FSSpecificities {
  // Non-zero sends opening, closing, reading, writing and seeking of streams to the p_F...
  // entries; zero makes the layer emulate them over descriptors.
  u8 v_FopenInterface;
  // Zero makes the descriptor calls return a fixed number without reaching the file system.
  u8 v_OpenInterface;
} t_gfl_FSSpecificities;

typedef struct st_gfl_VolCharacteristics {
  // Written without slashes, because it is compared with the bare first component of a path and
  // with the volume name a caller passes.
  char v_Name[256];
  // Index into a_gfl_FSCommands and a_gfl_FSSpecificities, so it must stay below GFL_NB_FS.
  u8 v_UsedFS;
} t_gfl_VolCharacteristics;

// The index also travels in the top byte of a descriptor, and negative descriptors mean failure,
// so indexes have to stay below 128.
inline constexpr u8 GFL_NB_FS = 1;
inline constexpr u8 GFL_NB_VOL = 1;
// Slots are claimed per process identity and kept, so a 31st process finds none and its path and
// volume calls fail.
inline constexpr u8 GFL_NB_PROCESS_SLOTS = 30;
inline constexpr u8 GFL_NO_FS = 0xFF;
// Same value as GFL_NO_FS; both lie above any valid index, so one comparison with GFL_NB_FS
// rejects either.
inline constexpr u8 GFL_ROUTE_FAILED = 255;
inline constexpr u8 GFL_SEM = 22;

extern const t_gfl_FSCommands s_gfl_TffsCommands;
extern const t_gfl_FSCommands* const a_gfl_FSCommands[GFL_NB_FS];
extern const t_gfl_FSSpecificities a_gfl_FSSpecificities[GFL_NB_FS];
extern const t_gfl_VolCharacteristics a_gfl_VolCharacteristics[GFL_NB_VOL];

typedef struct st_gfl_ProcessStruct {
  t_ProcessIdentity v_ProcessIdentity;  // 0xFFFF: free
  t_gfl_Path* p_CWD;                    // 256-character pool block, taken at the first change of directory
  // Set only after p_CWD has its block, so a valid index here implies a current directory to join
  // relative paths to.
  u8 v_UsedFS;                          // file system of the current directory; 0xFF none
  // Written on failures only; a successful call leaves the earlier number in place.
  s16 v_Errno;
} t_gfl_ProcessStruct;
// The initialiser has to spell out all 30 entries: an omitted one would be zeroed, giving identity
// 0 and file system 0 instead of a free slot.
extern t_gfl_ProcessStruct a_gfl_ProcessStruct[GFL_NB_PROCESS_SLOTS];

// Error numbers of the flash file system (0 to 43) to the layer's.
inline constexpr unsigned GFL_TFFS_ERRNO_ROWS = 44;
// Indexed by the file system's error number. A u8 can hold up to 255, so a number must be checked
// against the 44 rows before it is used as an index.
extern const s16 a_gfl_TffsErrorsTranslation[GFL_TFFS_ERRNO_ROWS];
s16 gfl20_98TffsErrno();
s16 gfl20_99TffsErrnoTranslation(u8 vp_FsErrno);

// Routing (exposed for the tests of the layer).
u8 gfl07_01RoutingWithPath(const t_gfl_Path* pp_Path);
u8 gfl07_03RoutingWithVolName(const t_gfl_VolName* pp_Vol);
// Mode conversions of the flash file system's bindings.
u32 gfl20_100TffsGetTffsMode(t_gfl_mode_t vp_Mode, bool vp_WithSetIds);
t_gfl_mode_t gfl20_101TffsGetGFLMode(u32 vp_TffsMode);
int gfl20_102TffsOpenFlags(int vp_GflFlags);
