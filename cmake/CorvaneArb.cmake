# Decides, from CORVANE_CERTIFY (AUTO, ON or OFF), whether the programs that
# need Arb are built, and sets CORVANE_BUILD_CERTIFY for the rest of the
# build (with the target Arb::Arb when they are).
#
# AUTO says in one line, and only one, when Arb is missing and how to get it,
# so that a researcher who only wants corvane is not stopped and one who wants
# the proofs knows what to install. ON turns that line into an error.

set(CORVANE_ARB_HOW_TO_GET
  "Debian 11 and 12: apt-get install libflint-arb-dev; Debian 13, Ubuntu 24.04 and later: \
apt-get install libflint-dev; Homebrew: brew install flint; or FLINT 3 in a prefix of your own \
(.ci/fetch-flint3 PREFIX, then -DCMAKE_PREFIX_PATH=PREFIX/usr)")

string(TOUPPER "${CORVANE_CERTIFY}" _corvane_certify)
set(CORVANE_BUILD_CERTIFY OFF)
if(_corvane_certify STREQUAL "AUTO")
  find_package(Arb QUIET)
  if(Arb_FOUND)
    set(CORVANE_BUILD_CERTIFY ON)
  else()
    message(NOTICE "corvane-certify is not built: the Arb library was not found (${CORVANE_ARB_HOW_TO_GET}; -DCORVANE_CERTIFY=OFF leaves it out without this line)")
  endif()
elseif(_corvane_certify MATCHES "^(ON|YES|TRUE|Y|1)$")
  find_package(Arb QUIET)
  if(NOT Arb_FOUND)
    message(FATAL_ERROR "CORVANE_CERTIFY is ON, but the Arb library that corvane-certify needs was not found (${CORVANE_ARB_HOW_TO_GET})")
  endif()
  set(CORVANE_BUILD_CERTIFY ON)
elseif(NOT _corvane_certify MATCHES "^(OFF|NO|FALSE|N|0)$")
  message(FATAL_ERROR "CORVANE_CERTIFY must be AUTO, ON or OFF, not '${CORVANE_CERTIFY}'")
endif()

if(CORVANE_BUILD_CERTIFY)
  list(JOIN Arb_INCLUDE_DIRS ", " _corvane_arb_dirs)
  message(STATUS "corvane-certify: built with ${Arb_KIND} (${_corvane_arb_dirs})")
endif()

# An Arb from a prefix of its own (FLINT 3 on Debian 12) stays found after
# `cmake --install`, as it is in the build tree: its directory goes into the
# installed program's run path unless the linker looks there anyway. (CMake's
# INSTALL_RPATH_USE_LINK_PATH would leave out a prefix inside the build tree.)
# Every program linking Arb calls this for itself.
function(corvane_keep_arb_found_after_install target)
  set(arb_runtime_dirs "")
  foreach(library IN LISTS Arb_LIBRARIES)
    get_filename_component(dir "${library}" DIRECTORY)
    if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
      list(APPEND arb_runtime_dirs "${dir}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES arb_runtime_dirs)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${arb_runtime_dirs}")
endfunction()
