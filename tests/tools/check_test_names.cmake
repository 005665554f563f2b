# Every test of the build is listed by a name a reader can use: no
# parameterised test may be named by a dump of its parameter's bytes
# ("48-byte object <...>") or carry gtest's "# GetParam() = ..." comment.
#   cmake -DCTEST=... -DBUILD_DIR=... -P check_test_names.cmake
execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} -N
                RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest -N failed: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(bad "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *Test +#[0-9]+: ")
    math(EXPR count "${count} + 1")
    string(REGEX REPLACE "^ *Test +#[0-9]+: " "" name "${line}")
    if(name MATCHES "GetParam|TypeParam|-byte object| #")
      string(APPEND bad "\n${line}")
    endif()
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "ctest -N listed no test:\n${listing}")
endif()
if(bad)
  message(FATAL_ERROR "tests named by their parameters' bytes:${bad}")
endif()
