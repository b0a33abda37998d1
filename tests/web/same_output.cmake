# SPDX-License-Identifier: GPL-3.0-or-later
# Runs FIRST and SECOND (command lines, |-separated) with ARGS and fails unless both succeed and
# print the same.
string(REPLACE "|" ";" FIRST "${FIRST}")
string(REPLACE "|" ";" ARGS "${ARGS}")
if(NOT EXISTS "${SECOND}")
  message(FATAL_ERROR "${SECOND} is missing: build the native debug preset first "
                      "(cmake --build --preset debug), or set QUENDA_NATIVE_BUILD")
endif()
execute_process(COMMAND ${FIRST} ${ARGS} OUTPUT_VARIABLE first RESULT_VARIABLE first_status)
execute_process(COMMAND ${SECOND} ${ARGS} OUTPUT_VARIABLE second RESULT_VARIABLE second_status)
if(NOT first_status EQUAL 0 OR NOT second_status EQUAL 0)
  message(FATAL_ERROR "exit status ${first_status} and ${second_status}\n${first}\n${second}")
endif()
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the two builds played differently:\n--- browser build\n${first}"
                      "--- native build\n${second}")
endif()
string(REGEX MATCHALL "\n" lines "${first}")
list(LENGTH lines count)
message(STATUS "${count} seeds played the same in both builds")
