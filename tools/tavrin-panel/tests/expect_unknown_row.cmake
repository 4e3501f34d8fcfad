# Asks for a row the panel does not have; it must exit 1 naming the id on standard error, without the usage.
execute_process(COMMAND ${PROGRAM} row --seed 0 p-0009-ELBOW RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "expected exit status 1, got ${status}")
endif()
if(NOT err MATCHES "p-0009-ELBOW" OR err MATCHES "usage:")
  message(FATAL_ERROR "unexpected standard error: ${err}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "nothing belongs on standard output: ${out}")
endif()
