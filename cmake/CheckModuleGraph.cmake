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

# Every USES is needed (a file of the module includes a header of it) and names a module of the
# module's layer or below, unless firmware/uses-pending.txt lists the pair (tools/fwcheck uses).
execute_process(COMMAND ${HANDSET_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/../tools/fwcheck/fwcheck.py uses
                        --src ${HANDSET_SOURCE}
                RESULT_VARIABLE _uses_rc OUTPUT_VARIABLE _uses_out ERROR_VARIABLE _uses_err)
if(NOT _uses_rc EQUAL 0)
  message(FATAL_ERROR "${_uses_err}${_uses_out}")
endif()
