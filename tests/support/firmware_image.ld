/* Linker script fragment of the test programs: the variables of the firmware archive and of the
   platform components' archives in two output sections of their own, initialised ones and
   zero-initialised ones, so that support/fresh_board.cpp can give each case the variables a new
   process has. INSERT keeps the linker's own script for everything else. Read-only data after
   relocation (.data.rel.ro*) stays where it is: the patterns name every other .data section. */
SECTIONS {
  handset_fw_data : {
    handset_fw_data_begin = .;
    *libfirmware.a:*(.data .data.[!r]* .data.r .data.r[!e]* .data.re .data.re[!l]* .data.rel .data.rel[!.]* .data.rel.[!r]* .data.rel.r .data.rel.r[!o]*)
    *libplatform.a:*(.data .data.[!r]* .data.r .data.r[!e]* .data.re .data.re[!l]* .data.rel .data.rel[!.]* .data.rel.[!r]* .data.rel.r .data.rel.r[!o]*)
    *libffscore.a:*(.data .data.[!r]* .data.r .data.r[!e]* .data.re .data.re[!l]* .data.rel .data.rel[!.]* .data.rel.[!r]* .data.rel.r .data.rel.r[!o]*)
    handset_fw_data_end = .;
  }
} INSERT BEFORE .data;
SECTIONS {
  handset_fw_bss (NOLOAD) : {
    handset_fw_bss_begin = .;
    *libfirmware.a:*(.bss .bss.*)
    *libplatform.a:*(.bss .bss.*)
    *libffscore.a:*(.bss .bss.*)
    handset_fw_bss_end = .;
  }
} INSERT BEFORE .bss;
