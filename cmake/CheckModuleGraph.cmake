# Stops configure when the firmware's module graph has a cycle that
# firmware/cycles.txt does not list, or names a module that does not exist
# (cmake/modgraph.py). Included by firmware/CMakeLists.txt; also runs alone as
# `cmake -DHANDSET_SOURCE=<tree> -P cmake/CheckModuleGraph.cmake`.
if(NOT HANDSET_SOURCE)
  set(HANDSET_SOURCE ${CMAKE_SOURCE_DIR})
endif()
find_program(HANDSET_PYTHON3 python3 REQUIRED)
execute_process(COMMAND ${HANDSET_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/modgraph.py --src ${HANDSET_SOURCE}
                RESULT_VARIABLE _modgraph_rc OUTPUT_VARIABLE _modgraph_out ERROR_VARIABLE _modgraph_err)
if(NOT _modgraph_rc EQUAL 0)
  message(FATAL_ERROR "${_modgraph_err}${_modgraph_out}")
endif()
