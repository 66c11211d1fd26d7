# Helpers shared by the project's CMake files.

# handset_glob_sources(OUT dir...): every .cpp/.c below the given directories.
function(handset_glob_sources out)
  set(all)
  foreach(d IN LISTS ARGN)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND all ${s})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# handset_add_test(NAME [SHARED_PROCESS] sources... LIBS libs...): one GoogleTest
# executable whose cases CTest runs one process each (every case boots a fresh
# handset, as a reset does). SHARED_PROCESS: the whole program is one CTest
# entry, its cases in one process; only for programs whose cases boot nothing
# and leave no state behind (checked by scripts/check-shared-process.sh: the
# program whole and shuffled gives the results of its cases run alone).
# PEER_HOST: the program's *PeerHost.* cases use the host kernel as their peer (a tun
# device in a private network namespace); they carry the label peer-host and run with the
# peer tests, not in the normal suite.
# A program whose cases run one process each also runs once whole (NAME_whole, label whole): all
# its cases in one process, in their order, each on a new board and a new firmware image
# (tests/support/fresh_board.cpp), so that a case that leaves state behind for the next one in
# the test's own code or rigs fails there. Not in the sanitizer tree, whose per-case run is the
# slow one: the GCC tree's whole runs take about 460 to 550 s of CPU time for all programs (four to five
# minutes on two cores).
function(handset_add_test name)
  cmake_parse_arguments(T "SHARED_PROCESS;PEER_HOST" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(T_SHARED_PROCESS)
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=-*VirtualBts.*)
    # A long entry is started early so that it does not run alone at the end.
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 COST 1000 LABELS shared-process)
  else()
    # NO_PRETTY_VALUES: a case's CTest name ends in its gtest name (an index or the name its
    # generator gives), never in a print of its parameter, which for a record holds addresses
    # that differ from one run to the next.
    # Cases against a real virtual base station (*VirtualBts.*) run under scripts/peer-osmo.sh
    # vbts, inside the cell's network namespace (tests/CMakeLists.txt), not here.
    if(T_PEER_HOST)
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_FILTER "-*VirtualBts.*:*PeerHost.*" PROPERTIES TIMEOUT 300)
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_FILTER "*PeerHost.*"
                           PROPERTIES TIMEOUT 300 LABELS peer-host)
    else()
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_FILTER "-*VirtualBts.*" PROPERTIES TIMEOUT 300)
    endif()
    if(NOT HANDSET_SANITIZE)
      add_test(NAME ${name}_whole COMMAND ${name} --gtest_brief=1 --gtest_filter=-*VirtualBts.*:*PeerHost.*)
      # Started early (a high cost), so that the long ones do not run alone at the end.
      set_tests_properties(${name}_whole PROPERTIES TIMEOUT 900 COST 5000 LABELS whole)
    endif()
  endif()
endfunction()

# The layers the firmware's modules stand on, lowest first (cmake/layers.txt). A module names its
# layer second in handset_module(); it may use modules of its own layer and below (cmake/modgraph.py
# checks the USES at configure, tools/fwcheck the calls of the built objects).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/layers.txt _layer_lines REGEX "^[a-z]")
set(HANDSET_LAYERS)
foreach(l IN LISTS _layer_lines)
  string(REGEX MATCH "^[a-z0-9]+" l ${l})
  list(APPEND HANDSET_LAYERS ${l})
endforeach()

# handset_module(NAME LAYER [USES module...] [PUBLIC_USES module...]): the firmware
# module in the current directory, on LAYER (one of HANDSET_LAYERS). Its incl/ is its only public include
# directory (target fw_NAME_incl); USES names the modules whose headers its
# sources include, PUBLIC_USES those its own incl/ headers include ("hw" is the
# board's hardware-access header). The sources in srce/ become the object
# library fw_NAME; while srce/ holds none, the stand-in in stub/ is compiled in
# its place (both at once is an error: a stub left behind). Every module's
# objects are gathered into the one `firmware` archive, so modules that call
# each other in cycles still link.
# handset_module_headers(OUT module...): the header targets of the named modules.
function(handset_module_headers out)
  set(targets)
  foreach(u IN LISTS ARGN)
    if(u STREQUAL "hw")
      list(APPEND targets board_hw)
    else()
      list(APPEND targets fw_${u}_incl)
    endif()
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(handset_module name layer)
  if(NOT layer IN_LIST HANDSET_LAYERS)
    message(FATAL_ERROR "module ${name}: \"${layer}\" is no layer (one of: ${HANDSET_LAYERS})")
  endif()
  cmake_parse_arguments(M "" "" "USES;PUBLIC_USES" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/srce/*.cpp ${dir}/srce/*.c)
  file(GLOB stubs CONFIGURE_DEPENDS ${dir}/stub/*.cpp)
  if(srcs AND stubs)
    message(FATAL_ERROR "module ${name}: has sources, so its stub (${dir}/stub) must go")
  endif()
  handset_module_headers(pub ${M_PUBLIC_USES})
  add_library(fw_${name}_incl INTERFACE)
  if(EXISTS ${dir}/incl)
    target_include_directories(fw_${name}_incl INTERFACE ${dir}/incl)
  endif()
  target_link_libraries(fw_${name}_incl INTERFACE ${pub})
  set_property(GLOBAL APPEND PROPERTY HANDSET_MODULE_HEADERS fw_${name}_incl)
  if(NOT srcs AND NOT stubs)
    return()
  endif()
  handset_module_headers(priv ${M_USES})
  if(srcs)
    add_library(fw_${name} OBJECT ${srcs})
    target_include_directories(fw_${name} PRIVATE ${dir}/srce)
  else()
    add_library(fw_${name} OBJECT ${stubs})
    set_property(GLOBAL APPEND PROPERTY HANDSET_STUBS ${name})
    # A stub's steering functions (set its answer, where its data goes), declared in a header
    # beside it: only tests include it (target firmware_stub_steering), and it goes with the stub.
    file(GLOB steering CONFIGURE_DEPENDS ${dir}/stub/*.h)
    if(steering)
      set_property(GLOBAL APPEND PROPERTY HANDSET_STUB_STEERING ${dir}/stub)
    endif()
  endif()
  target_link_libraries(fw_${name} PRIVATE fw_${name}_incl ${priv})
  set_property(GLOBAL APPEND PROPERTY HANDSET_MODULE_OBJECTS $<TARGET_OBJECTS:fw_${name}>)
endfunction()
