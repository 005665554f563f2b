# The build of a machine whose Python lacks numpy and pybind11, run with
# cmake -P:
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -P configure_without_python.cmake
# The interpreter named is one that imports nothing (false). Then:
#   - the default configuration (the main job's plain cmake -S . -B build)
#     succeeds and says in one line that the module is not built and how to
#     get it;
#   - CORVANE_BUILD_PYTHON=ON stops the configuration with an error;
#   - OFF succeeds without the line; any other value is refused;
#   - a cache written when the switch was a BOOL option (ON meaning "when
#     found") is read as AUTO and rewritten so, while an ON given afterwards
#     on the command line is honoured.

foreach(var SOURCE_DIR WORK_DIR CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "configure_without_python.cmake needs -D${var}=...")
  endif()
endforeach()
find_program(no_python false REQUIRED)
set(configure_options -DPython3_EXECUTABLE=${no_python} -DCORVANE_CERTIFY=OFF)
include(${CMAKE_CURRENT_LIST_DIR}/configure_support.cmake)

set(notice "-- Python module: not built: ${no_python} does not import numpy and pybind11")
set(refusal "CORVANE_BUILD_PYTHON is ON, but the Python module cannot be built")

configure(auto)
expect("auto_result;EQUAL;0" "the default configuration failed without the module's packages" "${auto_output}")
count_lines("${auto_output}" "${notice}" lines)
expect("lines;EQUAL;1" "expected the line '${notice}' once, found it ${lines} times" "${auto_output}")

configure(forced_on -DCORVANE_BUILD_PYTHON=ON)
expect("NOT;forced_on_result;EQUAL;0" "CORVANE_BUILD_PYTHON=ON configured without numpy and pybind11" "${forced_on_output}")
string(FIND "${forced_on_output}" "${refusal}" at)
expect("NOT;at;EQUAL;-1" "CORVANE_BUILD_PYTHON=ON failed without saying why" "${forced_on_output}")

configure(forced_off -DCORVANE_BUILD_PYTHON=OFF)
expect("forced_off_result;EQUAL;0" "CORVANE_BUILD_PYTHON=OFF failed" "${forced_off_output}")
string(FIND "${forced_off_output}" "Python module" at)
expect("at;EQUAL;-1" "CORVANE_BUILD_PYTHON=OFF still speaks of the module" "${forced_off_output}")

configure(unknown -DCORVANE_BUILD_PYTHON=perhaps)
expect("NOT;unknown_result;EQUAL;0" "CORVANE_BUILD_PYTHON=perhaps was accepted" "${unknown_output}")
string(FIND "${unknown_output}" "CORVANE_BUILD_PYTHON must be AUTO, ON or OFF" at)
expect("NOT;at;EQUAL;-1" "CORVANE_BUILD_PYTHON=perhaps was refused without saying why" "${unknown_output}")

# An old cache: the BOOL that option() wrote.
file(REMOVE_RECURSE "${WORK_DIR}/old_cache")
file(WRITE "${WORK_DIR}/old_cache/CMakeCache.txt"
     "CORVANE_BUILD_PYTHON:BOOL=ON\n")
configure(old KEEP old_cache)
expect("old_result;EQUAL;0" "an old cache's CORVANE_BUILD_PYTHON ON was read as required" "${old_output}")
count_lines("${old_output}" "${notice}" lines)
expect("lines;EQUAL;1" "the old cache's configuration did not say the module is not built" "${old_output}")
file(STRINGS "${WORK_DIR}/old_cache/CMakeCache.txt" entry REGEX "^CORVANE_BUILD_PYTHON:")
expect("entry;STREQUAL;CORVANE_BUILD_PYTHON:STRING=AUTO" "the old cache holds '${entry}'" "${old_output}")
configure(old_then_on KEEP old_cache -DCORVANE_BUILD_PYTHON=ON)
expect("NOT;old_then_on_result;EQUAL;0" "ON given on an old build directory was not honoured" "${old_then_on_output}")
string(FIND "${old_then_on_output}" "${refusal}" at)
expect("NOT;at;EQUAL;-1" "ON on an old build directory failed without saying why" "${old_then_on_output}")

file(REMOVE_RECURSE "${WORK_DIR}")
