// Porting layer of the flash file system: the operating-system interface the
// file system is written against, implemented on the handset's kernel (task
// identity and per-task environment, memory, named semaphores, time stamps,
// and the NOR flash hooks served by the parameter-store process).
#pragma once

#include <cstdint>
#include <ctime>

#include "basictypes.h"
#include "tffs.h"

// Per-task environment of the file system, indexed by kernel task number.
typedef struct _taskenv {
  unsigned cwd[2];  // the file system's current-directory state (opaque)
  int error;        // the file system's last error number for the task
} t_tffsal_taskenv;
inline constexpr unsigned TFFSAL_NB_TASKENV = 256;
extern t_tffsal_taskenv tffsenv[TFFSAL_NB_TASKENV];

// Named semaphores of the file system and the kernel semaphores behind them.
typedef struct s_SemNames {
  char name[15];
  u8 v_Sem;  // 255 ends the table
} t_tffsal_SemName;
inline constexpr unsigned TFFSAL_NB_SEM_NAMES = 11;
extern const t_tffsal_SemName a_ListOfSems[TFFSAL_NB_SEM_NAMES];
typedef u8 SEM;

unsigned char getTaskId();
void FsGetId(u16* pp_Uid, u16* pp_Gid);
void FsSaveCWD(unsigned vp_Word1, unsigned vp_Word2);
void FsReadCWD(unsigned* pp_Word1, unsigned* pp_Word2);
int InvalidNameFFS(const char* pp_Name, int vp_IgnoreLast);

void* mallocAL(u32 vp_Size);
void* callocAL(u32 vp_Number, u32 vp_Size);
void freeAL(void* pp_Block);
void* reallocAL(void* pp_Block, u32 vp_Size);

SEM semCreate(const char* pp_Name, int vp_Count, int vp_Mode);
int semPend(SEM vp_Sem, int vp_WaitOption);
void semPost(SEM vp_Sem);
void semDelete(SEM* pp_Sem);

// Packed local date and time: hour | minute << 5 | (seconds / 2) << 11 |
// (year - 1980, low 6 bits) << 16 | month << 22 | (year - 1980, bit 6) << 26 |
// day << 27. The year's seventh bit lies in the otherwise unused bit 26, so
// years up to 2107 keep their value and never spill into the month.
unsigned timeAL(unsigned* pp_Location);
unsigned tffsal_PackTime(unsigned vp_Year, unsigned vp_Month, unsigned vp_Day, unsigned vp_Hour, unsigned vp_Minute,
                         unsigned vp_Second);
unsigned tffsal_TimeYear(unsigned vp_Packed);  // the full year of a packed stamp
unsigned mktimeAL(struct tm* pp_Time);
void diagnostics(const char* pp_Format, ...);

// NOR flash hooks of the volume: a request to the parameter-store process
// (or, while TAT_Mode is 1, the flash operation in the calling task).
int write_byte(u32 vp_Address, u8 vp_Data, void* pp_Vol);
int write_page(const u8* pp_Buffer, u32 vp_Address, void* pp_Vol);
int read_page(u8* pp_Buffer, u32 vp_Address, void* pp_Vol);
int erase_block(u32 vp_Address, void* pp_Vol);
int page_erased(u32 vp_Address, void* pp_Vol);

// NOR driver module entry: request 0 registers the "app" volume.
void* NorDriverModule(int vp_Request);
void* NorMbcDriverModule(int vp_Request);
extern const t_FfsModuleEntry ModuleList_Stage1[3];

inline constexpr u32 TFFSAL_ERR_SEM_COUNT = 0x4D040000;
inline constexpr u32 TFFSAL_ERR_SEM_MODE = 0x4D040001;
inline constexpr u32 TFFSAL_ERR_SEM_NAME = 0x4D040002;
inline constexpr u8 TFFSAL_DYN_POOL = 27;
