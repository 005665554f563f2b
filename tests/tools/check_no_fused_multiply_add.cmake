# Fails when a binary holds a fused multiply-add instruction of any kind: one
# rounding where the code asks for two gives other bytes than the plain build.
# Usage: cmake -DOBJDUMP=objdump -DBINARY=path -P check_no_fused_multiply_add.cmake
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${BINARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not disassemble ${BINARY}")
endif()
# A listing without the multiplies themselves would pass for the wrong reason.
if(NOT listing MATCHES "\tv?mul[sp]d")
  message(FATAL_ERROR "no multiply instruction found in ${BINARY}: not a disassembly?")
endif()
string(REGEX MATCHALL "\tv?f(n?m(add|sub)|maddsub|msubadd)[0-9a-z]*" fused "${listing}")
list(LENGTH fused count)
if(count GREATER 0)
  list(REMOVE_DUPLICATES fused)
  message(FATAL_ERROR "${BINARY} holds ${count} fused multiply-add instructions: ${fused}")
endif()
message(STATUS "${BINARY}: no fused multiply-add instruction")
