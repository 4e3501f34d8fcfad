# --help prints the usage on standard output and --version the program's
# version; both exit 0 and write nothing on standard error.
execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "^usage: tavrin-panel <command>")
  message(FATAL_ERROR "--help: status ${status}, standard output '${out}', standard error '${err}'")
endif()
execute_process(COMMAND ${PROGRAM} --version RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL "tavrin-panel ${VERSION}\n")
  message(FATAL_ERROR "--version: status ${status}, standard output '${out}', standard error '${err}'")
endif()
execute_process(COMMAND ${PROGRAM} --version queue RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "usage: tavrin-panel")
  message(FATAL_ERROR "--version queue: status ${status}, standard output '${out}', standard error '${err}'")
endif()
