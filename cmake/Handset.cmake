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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
