# The build of a machine without Arb, run with cmake -P:
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -P configure_without_arb.cmake
# Arb is hidden from the search (CMAKE_DISABLE_FIND_PACKAGE_Arb, as if it were
# not installed). Then:
#   - the default configuration succeeds, says so in one line naming the
#     packages to install, and builds and runs corvane, with no corvane-certify;
#   - CORVANE_CERTIFY=ON stops the configuration with an error;
#   - CORVANE_CERTIFY=OFF succeeds without the line;
#   - any other value of CORVANE_CERTIFY is refused.

foreach(var SOURCE_DIR WORK_DIR CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "configure_without_arb.cmake needs -D${var}=...")
  endif()
endforeach()

set(notice "corvane-certify is not built: the Arb library was not found")

set(configure_options -DCMAKE_DISABLE_FIND_PACKAGE_Arb=ON)
include(${CMAKE_CURRENT_LIST_DIR}/configure_support.cmake)

configure(auto)
expect("auto_result;EQUAL;0" "the default configuration failed without Arb" "${auto_output}")
count_lines("${auto_output}" "${notice}" lines)
expect("lines;EQUAL;1" "expected the line '${notice}' once, found it ${lines} times" "${auto_output}")
foreach(package libflint-arb-dev libflint-dev -DCORVANE_CERTIFY=OFF)
  string(FIND "${auto_output}" "${package}" at)
  expect("NOT;at;EQUAL;-1" "the line does not name ${package}" "${auto_output}")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}/auto" --parallel 4 --target corvane
                RESULT_VARIABLE built OUTPUT_VARIABLE build_out ERROR_VARIABLE build_err)
expect("built;EQUAL;0" "corvane did not build without Arb" "${build_out}${build_err}")
execute_process(COMMAND "${WORK_DIR}/auto/corvane" --version
                RESULT_VARIABLE ran OUTPUT_VARIABLE version)
expect("ran;EQUAL;0" "corvane --version failed" "${version}")
string(FIND "${version}" "corvane " at)
expect("at;EQUAL;0" "corvane --version printed '${version}'" "${version}")
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}/auto" --target help
                OUTPUT_VARIABLE targets)
string(FIND "${targets}" "corvane-certify" at)
expect("at;EQUAL;-1" "the build without Arb has a corvane-certify target" "${targets}")

# Installing a build of corvane alone puts in bin and man1 only what was
# built: corvane and corvane-plot with their pages, no page of corvane-limit
# (not built) or corvane-certify (no target).
execute_process(COMMAND ${CMAKE_COMMAND} --install "${WORK_DIR}/auto" --prefix "${WORK_DIR}/prefix"
                RESULT_VARIABLE installed OUTPUT_VARIABLE install_out ERROR_VARIABLE install_err)
expect("installed;EQUAL;0" "installing the build of corvane alone failed" "${install_out}${install_err}")
foreach(folder bin share/man/man1)
  file(GLOB present RELATIVE "${WORK_DIR}/prefix/${folder}" "${WORK_DIR}/prefix/${folder}/*")
  list(SORT present)
  string(JOIN "," present ${present})
  if(folder STREQUAL "bin")
    set(wanted "corvane,corvane-plot")
  else()
    set(wanted "corvane-plot.1,corvane.1")
  endif()
  expect("present;STREQUAL;${wanted}" "${folder} holds '${present}', not '${wanted}'" "${install_out}")
endforeach()

configure(forced_on -DCORVANE_CERTIFY=ON)
expect("NOT;forced_on_result;EQUAL;0" "CORVANE_CERTIFY=ON configured without Arb" "${forced_on_output}")
string(FIND "${forced_on_output}" "CORVANE_CERTIFY is ON, but the Arb library" at)
expect("NOT;at;EQUAL;-1" "CORVANE_CERTIFY=ON failed without saying why" "${forced_on_output}")

configure(forced_off -DCORVANE_CERTIFY=OFF)
expect("forced_off_result;EQUAL;0" "CORVANE_CERTIFY=OFF failed" "${forced_off_output}")
string(FIND "${forced_off_output}" "${notice}" at)
expect("at;EQUAL;-1" "CORVANE_CERTIFY=OFF still prints the line" "${forced_off_output}")

configure(unknown -DCORVANE_CERTIFY=perhaps)
expect("NOT;unknown_result;EQUAL;0" "CORVANE_CERTIFY=perhaps was accepted" "${unknown_output}")
string(FIND "${unknown_output}" "CORVANE_CERTIFY must be AUTO, ON or OFF" at)
expect("NOT;at;EQUAL;-1" "CORVANE_CERTIFY=perhaps was refused without saying why" "${unknown_output}")

file(REMOVE_RECURSE "${WORK_DIR}")
