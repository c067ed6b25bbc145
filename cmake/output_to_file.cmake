# Runs COMMAND (a list) and writes its standard output to OUTPUT; a failing
# command fails the build and leaves no file behind.
# cmake -DCOMMAND="prog;arg" -DOUTPUT=file -P output_to_file.cmake
execute_process(COMMAND ${COMMAND} OUTPUT_FILE ${OUTPUT}.tmp RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "${COMMAND}: ${result}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
