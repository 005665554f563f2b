# The helpers of the configuration tests run with cmake -P
# (configure_without_arb.cmake, configure_without_python.cmake): they set
# SOURCE_DIR, WORK_DIR, CXX and configure_options (what the machine lacks)
# before including this file.

# Configures a fresh build directory; sets <name>_result and <name>_output.
# KEEP configures the directory again instead of afresh.
function(configure name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "KEEP" "")
  set(dir "${WORK_DIR}/${name}")
  if(arg_KEEP)
    set(dir "${WORK_DIR}/${arg_KEEP}")
  else()
    file(REMOVE_RECURSE "${dir}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${dir}" -DCMAKE_CXX_COMPILER=${CXX}
            ${configure_options} -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCHMARKS=OFF ${arg_UNPARSED_ARGUMENTS}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${name}_result "${result}" PARENT_SCOPE)
  set(${name}_output "${out}${err}" PARENT_SCOPE)
endfunction()

# Fails the test unless the condition, given as a list ("x;EQUAL;0"), holds.
function(expect condition text output)
  if(NOT (${condition}))
    message(FATAL_ERROR "${text}\n--- output:\n${output}")
  endif()
endfunction()

# How often a line beginning with `prefix` occurs in `text`.
function(count_lines text prefix out)
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  foreach(line IN LISTS lines)
    string(FIND "${line}" "${prefix}" at)
    if(at EQUAL 0)
      math(EXPR n "${n} + 1")
    endif()
  endforeach()
  set(${out} ${n} PARENT_SCOPE)
endfunction()

