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

# handset_add_test(NAME sources... LIBS libs...): one GoogleTest executable whose
# cases CTest runs one process each (every case boots a fresh handset, as a reset does).
function(handset_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Cases against a real virtual base station (*VirtualBts.*) run under scripts/peer-osmo.sh
  # vbts, inside the cell's network namespace (tests/CMakeLists.txt), not here.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-*VirtualBts.*" PROPERTIES TIMEOUT 300)
endfunction()

# handset_module(NAME [USES module...] [PUBLIC_USES module...]): the firmware
# module in the current directory. Its incl/ is its only public include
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

function(handset_module name)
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
  endif()
  target_link_libraries(fw_${name} PRIVATE fw_${name}_incl ${priv})
  set_property(GLOBAL APPEND PROPERTY HANDSET_MODULE_OBJECTS $<TARGET_OBJECTS:fw_${name}>)
endfunction()
