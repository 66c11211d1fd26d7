// The edit buffer: the record through which the application modules and the
// screen scripts hand each other texts and values (a growable list of texts
// at a current position, one variable, three integer slots, one pointer).
// Every slot array, entry and text copy is a kernel pool block owned by the
// buffer; a text read stays the buffer's.
#pragma once

#include "basictypes.h"

typedef struct st_EBEntry {
  char* a_Buffer;  // the entry's own copy of its text, null when it holds none
  u16 v_Size;      // kept 0
} t_EBEntry;

typedef struct st_EditBuffer {
  u16 v_Index;          // current position (0: the first entry)
  u16 v_NumEntries;     // slots in a_Entry: 5 after emptying, grows by 5
  t_EBEntry** a_Entry;  // one pointer per position, null where no entry was made
} t_EditBuffer;

typedef struct st_InterfaceLookSg {
  t_EditBuffer s_EditBuffer;
  u32 v_VarU32;  // the script variable (read and written as an int)
  u32 v_int1, v_int2, v_int3;
  void* v_Pointer;  // held only, never released by the buffer
} t_InterfaceLookSg;

// Integer slot numbers (also the editor sizes that read their value from a slot).
enum : u16 { INTEGER1 = 0xFFF1, INTEGER2 = 0xFFF2, INTEGER3 = 0xFFF3 };
// Positions for lk3_1SetEditBufferPosition.
inline constexpr int LK3_FIRST = 1, LK3_NEXT = 2;
inline constexpr u16 LK3_GROWTH = 5;

extern t_InterfaceLookSg gs_InterfaceLookSg;        // the current record
extern t_InterfaceLookSg gs_BackupInterfaceLookSg;  // the hot-key path's backup

void lk3_0InitEditBuffer();
void lk3_1SetEditBufferPosition(int v_position);
void lk3_2WriteEditBuffer(const char* p_String);
char* lk3_3ReadEditBuffer();
void lk3_4StoreEditBuffer();
void lk3_5RestoreEditBuffer();
void lk3_DestroyEditBuffer(void* pME);
int lk3_6ReadVariable();
void lk3_7WriteVariable(int v_InVar);
int lk3_6ReadInteger(u16 type);
void lk3_7WriteInteger(u16 type, int v_int);
void* lk3_8ReadPointer();
void lk3_9WritePointer(void* v_InVar);
void lk3_BackupEditBuffer();
void lk3_RestoreBackupEditBuffer();
