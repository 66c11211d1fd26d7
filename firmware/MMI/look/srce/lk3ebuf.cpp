// The edit buffer (see lk3ebuf.h). The slot array grows by five slots and
// never shrinks while in use; texts are copied once on write and handed out
// by pointer on read.
#include "lk3ebuf.h"

#include <cstring>
#include "basictypes.h"

#include "lk0trace.h"
#include "lk1look.h"
#include "rtkgener.h"

t_InterfaceLookSg gs_InterfaceLookSg;
t_InterfaceLookSg gs_BackupInterfaceLookSg;

namespace {
// A new slot array of n cleared slots.
t_EBEntry** NewSlots(u16 n) {
  auto* p = static_cast<t_EBEntry**>(RtkGetMemory(static_cast<u16>(n * sizeof(t_EBEntry*))));
  std::memset(p, 0, n * sizeof(t_EBEntry*));
  return p;
}
// A copy of the text in a block of its length plus one.
char* CopyText(const char* s) {
  const std::size_t n = std::strlen(s) + 1;
  auto* p = static_cast<char*>(RtkGetMemory(static_cast<u16>(n)));
  std::memcpy(p, s, n);
  return p;
}
// Releases every entry below the count, its text first, and clears its slot.
void ReleaseEntries(t_EditBuffer& b) {
  if (b.a_Entry == nullptr) return;
  for (u16 i = 0; i < b.v_NumEntries; ++i) {
    t_EBEntry* e = b.a_Entry[i];
    if (e == nullptr) continue;
    if (e->a_Buffer != nullptr) RtkReleaseMemory(e->a_Buffer);
    RtkReleaseMemory(e);
    b.a_Entry[i] = nullptr;
  }
}
// The entry at slot i of the array, made when the slot is empty, without text.
t_EBEntry* EmptyEntryAt(t_EBEntry** a, u16 i) {
  t_EBEntry* e = a[i];
  if (e == nullptr) {
    e = static_cast<t_EBEntry*>(RtkGetMemory(sizeof(t_EBEntry)));
    a[i] = e;
  } else if (e->a_Buffer != nullptr) {
    RtkReleaseMemory(e->a_Buffer);
  }
  e->a_Buffer = nullptr;
  e->v_Size = 0;
  return e;
}
}  // namespace

void lk3_0InitEditBuffer() {
  t_EditBuffer& b = gs_InterfaceLookSg.s_EditBuffer;
  if (b.a_Entry != nullptr) {
    ReleaseEntries(b);
  } else {
    b.a_Entry = NewSlots(LK3_GROWTH);
  }
  b.v_Index = 0;
  b.v_NumEntries = LK3_GROWTH;
}

void lk3_1SetEditBufferPosition(int v_position) {
  t_EditBuffer& b = gs_InterfaceLookSg.s_EditBuffer;
  if (v_position == LK3_FIRST) {
    b.v_Index = 0;
  } else if (v_position == LK3_NEXT) {
    ++b.v_Index;
    if (b.v_Index == b.v_NumEntries) {
      // Grow: the existing entries (and their texts) keep their blocks.
      const u16 n = static_cast<u16>(b.v_NumEntries + LK3_GROWTH);
      t_EBEntry** a = NewSlots(n);
      if (b.a_Entry != nullptr) {
        std::memcpy(a, b.a_Entry, b.v_NumEntries * sizeof(t_EBEntry*));
        RtkReleaseMemory(b.a_Entry);
      }
      b.a_Entry = a;
      b.v_NumEntries = n;
    }
  }
}

void lk3_2WriteEditBuffer(const char* p_String) {
  t_EditBuffer& b = gs_InterfaceLookSg.s_EditBuffer;
  // A record without slots (restored over a machine that held none) cannot
  // take a text: it stays as it is rather than write through a null array.
  if (b.a_Entry == nullptr || b.v_Index >= b.v_NumEntries) return;
  t_EBEntry* e = EmptyEntryAt(b.a_Entry, b.v_Index);
  if (p_String != nullptr) e->a_Buffer = CopyText(p_String);
}

char* lk3_3ReadEditBuffer() {
  const t_EditBuffer& b = gs_InterfaceLookSg.s_EditBuffer;
  if (b.a_Entry == nullptr || b.v_Index >= b.v_NumEntries) return nullptr;
  const t_EBEntry* e = b.a_Entry[b.v_Index];
  return e == nullptr ? nullptr : e->a_Buffer;
}

void lk3_DestroyEditBuffer(void* pME) {
  t_InterfaceLookSg& r = static_cast<t_me*>(pME)->s_InterfaceLookSg;
  if (r.s_EditBuffer.a_Entry != nullptr) {
    ReleaseEntries(r.s_EditBuffer);
    RtkReleaseMemory(r.s_EditBuffer.a_Entry);
  }
  std::memset(&r, 0, sizeof r);
}

void lk3_4StoreEditBuffer() {
  lk3_DestroyEditBuffer(&gs_look.s_me);
  gs_look.s_me.s_InterfaceLookSg = gs_InterfaceLookSg;
  gs_InterfaceLookSg.s_EditBuffer.a_Entry = nullptr;
  lk3_0InitEditBuffer();
}

void lk3_5RestoreEditBuffer() {
  t_EditBuffer& b = gs_InterfaceLookSg.s_EditBuffer;
  if (b.a_Entry != nullptr) {
    ReleaseEntries(b);
    RtkReleaseMemory(b.a_Entry);
  }
  gs_InterfaceLookSg = gs_look.s_me.s_InterfaceLookSg;
  std::memset(&gs_look.s_me.s_InterfaceLookSg, 0, sizeof gs_look.s_me.s_InterfaceLookSg);
}

int lk3_6ReadVariable() { return static_cast<int>(gs_InterfaceLookSg.v_VarU32); }
void lk3_7WriteVariable(int v_InVar) { gs_InterfaceLookSg.v_VarU32 = static_cast<u32>(v_InVar); }

namespace {
u32* IntegerSlot(u16 type) {
  switch (type) {
    case INTEGER1:
      return &gs_InterfaceLookSg.v_int1;
    case INTEGER2:
      return &gs_InterfaceLookSg.v_int2;
    case INTEGER3:
      return &gs_InterfaceLookSg.v_int3;
    default:
      return nullptr;
  }
}
}  // namespace

int lk3_6ReadInteger(u16 type) {
  const u32* p = IntegerSlot(type);
  const int v = p == nullptr ? 0 : static_cast<int>(*p);
  LK_TRACE(55, "lk3_6ReadInteger(TYPE:%d, VALUE:%d)", type, v);
  return v;
}

void lk3_7WriteInteger(u16 type, int v_int) {
  if (u32* p = IntegerSlot(type)) *p = static_cast<u32>(v_int);
  LK_TRACE(55, "lk3_7WriteInteger(TYPE:%d, VALUE:%d)", type, v_int);
}

void* lk3_8ReadPointer() { return gs_InterfaceLookSg.v_Pointer; }
void lk3_9WritePointer(void* v_InVar) { gs_InterfaceLookSg.v_Pointer = v_InVar; }

void lk3_BackupEditBuffer() {
  t_InterfaceLookSg& c = gs_InterfaceLookSg;
  t_InterfaceLookSg& k = gs_BackupInterfaceLookSg;
  const u16 n = c.s_EditBuffer.v_NumEntries < LK3_GROWTH ? LK3_GROWTH : c.s_EditBuffer.v_NumEntries;
  if (k.s_EditBuffer.a_Entry != nullptr) {
    ReleaseEntries(k.s_EditBuffer);
    RtkReleaseMemory(k.s_EditBuffer.a_Entry);
  }
  k.s_EditBuffer.a_Entry = NewSlots(n);
  k.v_VarU32 = c.v_VarU32;
  k.v_int1 = c.v_int1;
  k.v_int2 = c.v_int2;
  k.v_int3 = c.v_int3;
  k.v_Pointer = c.v_Pointer;
  k.s_EditBuffer.v_NumEntries = n;
  k.s_EditBuffer.v_Index = c.s_EditBuffer.v_Index;
  for (u16 i = 0; i < c.s_EditBuffer.v_NumEntries && c.s_EditBuffer.a_Entry != nullptr; ++i) {
    t_EBEntry* e = EmptyEntryAt(k.s_EditBuffer.a_Entry, i);
    const t_EBEntry* from = c.s_EditBuffer.a_Entry[i];
    if (from != nullptr && from->a_Buffer != nullptr) e->a_Buffer = CopyText(from->a_Buffer);
  }
  c.s_EditBuffer.v_Index = 0;
}

void lk3_RestoreBackupEditBuffer() {
  t_EditBuffer& k = gs_BackupInterfaceLookSg.s_EditBuffer;
  lk3_0InitEditBuffer();
  if (k.a_Entry == nullptr) return;
  for (u16 i = 0; i < k.v_NumEntries; ++i) {
    t_EBEntry* e = k.a_Entry[i];
    if (e == nullptr) continue;
    if (e->a_Buffer != nullptr) {
      lk3_2WriteEditBuffer(e->a_Buffer);
      lk3_1SetEditBufferPosition(LK3_NEXT);
      RtkReleaseMemory(e->a_Buffer);
    }
    RtkReleaseMemory(e);
    k.a_Entry[i] = nullptr;
  }
  RtkReleaseMemory(k.a_Entry);
  k.a_Entry = nullptr;
}
