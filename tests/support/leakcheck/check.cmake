# Runs the JVM leak probe twice (cmake -DPROGRAM=<probe> -P check.cmake):
# without a leak it must pass, with one it must fail with LeakSanitizer's
# report of that block.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "the probe without a leak failed (${_rc}):\n${_out}\n${_err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env MVR_LEAK=1 ${PROGRAM}
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(_rc EQUAL 0)
  message(FATAL_ERROR "the probe's leak did not fail it:\n${_out}\n${_err}")
endif()
if(NOT _err MATCHES "Direct leak of 4321 byte")
  message(FATAL_ERROR "the probe failed (${_rc}) without reporting its leak:\n${_out}\n${_err}")
endif()
message(STATUS "the leak check passes the probe and fails it when it leaks")
