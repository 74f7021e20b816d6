# Runs COMMAND (a ;-list) and fails unless it exits with STATUS, and, where given, its standard
# output matches STDOUT and its standard error matches STDERR (regular expressions).
separate_arguments(command UNIX_COMMAND "${COMMAND}")
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err INPUT_FILE /dev/null)
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "'${COMMAND}' exited with ${status}, not ${STATUS}\nstdout: ${out}\nstderr: ${err}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "'${COMMAND}' printed on stdout:\n${out}\nwhich does not match '${STDOUT}'")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "'${COMMAND}' printed on stderr:\n${err}\nwhich does not match '${STDERR}'")
endif()
