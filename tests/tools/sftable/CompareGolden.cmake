# cmake -DTOOL=... -DMODE=... -DGOLDEN=... -DOUT=... -P CompareGolden.cmake: runs the tool for
# the mode and fails with a unified diff when its output differs from the golden list.
execute_process(COMMAND ${TOOL} ${MODE} OUTPUT_FILE ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sftable ${MODE} exited with ${result}")
endif()
execute_process(COMMAND diff -u ${GOLDEN} ${OUT} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "sftable ${MODE} differs from ${GOLDEN}")
endif()
