# FindArb: the Arb ball arithmetic library, in either of its two packagings.
#
#   FLINT 3 and later hold Arb: the headers are flint/acb.h, flint/arb.h, ...
#   beside flint/flint.h, and the one library is libflint (Debian 13,
#   Ubuntu 24.04, Fedora 40, Homebrew's flint).
#   Before that, Arb 2 was a library of its own on top of FLINT 2: acb.h, arb.h
#   in the include directory itself (Debian 11 and 12: libflint-arb-dev) or in
#   arb/, and libflint-arb or libarb beside libflint.
#
# FLINT 3 is taken when both are there. A prefix of either is found through
# CMAKE_PREFIX_PATH (-DCMAKE_PREFIX_PATH=/opt/flint3/usr). Both packagings have
# the same C interface for what corvane uses, and both are used through
# `#include <acb.h>` and `#include <flint/flint.h>`: for FLINT 3 the include
# directories are .../include/flint and .../include.
#
# Sets Arb_FOUND, Arb_KIND ("FLINT 3.1.0" or "Arb 2.23.0 with FLINT 2.9.0"),
# Arb_INCLUDE_DIRS, Arb_LIBRARIES and the imported target Arb::Arb.
# -DCMAKE_DISABLE_FIND_PACKAGE_Arb=ON hides it, as on a machine without it.

include(FindPackageHandleStandardArgs)

# The value of `#define NAME value` in a header, or "" when it has none.
function(_arb_define header name out)
  set(value "")
  if(EXISTS "${header}")
    file(STRINGS "${header}" line REGEX "^#define[ \t]+${name}[ \t]+")
    if(line)
      list(GET line 0 line)
      string(REGEX REPLACE "^#define[ \t]+${name}[ \t]+\"?([^\" \t]*)\"?.*$" "\\1" value "${line}")
    endif()
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

find_library(GMP_LIBRARY NAMES gmp)

# FLINT 3: flint/acb.h next to a flint/flint.h of version 3 or later.
find_path(Arb_FLINT3_INCLUDE_DIR NAMES flint/acb.h)
set(_arb_flint3 FALSE)
if(Arb_FLINT3_INCLUDE_DIR)
  _arb_define("${Arb_FLINT3_INCLUDE_DIR}/flint/flint.h" __FLINT_VERSION _arb_major)
  _arb_define("${Arb_FLINT3_INCLUDE_DIR}/flint/flint.h" FLINT_VERSION _arb_version)
  if(_arb_major GREATER_EQUAL 3)
    # The library of the same prefix as the headers, before any other.
    get_filename_component(_arb_root "${Arb_FLINT3_INCLUDE_DIR}" DIRECTORY)
    find_library(Arb_FLINT3_LIBRARY NAMES flint
      HINTS "${_arb_root}/lib/${CMAKE_LIBRARY_ARCHITECTURE}" "${_arb_root}/lib" "${_arb_root}/lib64"
      NO_CACHE)
    if(Arb_FLINT3_LIBRARY)
      set(_arb_flint3 TRUE)
      set(Arb_KIND "FLINT ${_arb_version}")
      set(Arb_INCLUDE_DIRS "${Arb_FLINT3_INCLUDE_DIR}/flint" "${Arb_FLINT3_INCLUDE_DIR}")
      set(Arb_LIBRARIES "${Arb_FLINT3_LIBRARY}" ${GMP_LIBRARY})
      set(_arb_required Arb_FLINT3_INCLUDE_DIR Arb_FLINT3_LIBRARY GMP_LIBRARY)
    endif()
  endif()
endif()

# Arb 2 on FLINT 2.
if(NOT _arb_flint3)
  find_path(Arb_ARB2_INCLUDE_DIR NAMES acb.h PATH_SUFFIXES arb)
  find_library(Arb_ARB2_LIBRARY NAMES flint-arb arb)
  find_library(Arb_FLINT2_LIBRARY NAMES flint)
  _arb_define("${Arb_ARB2_INCLUDE_DIR}/arb.h" ARB_VERSION _arb_version)
  find_path(Arb_FLINT2_INCLUDE_DIR NAMES flint/flint.h)
  _arb_define("${Arb_FLINT2_INCLUDE_DIR}/flint/flint.h" FLINT_VERSION _arb_flint_version)
  set(Arb_KIND "Arb ${_arb_version} with FLINT ${_arb_flint_version}")
  set(Arb_INCLUDE_DIRS "${Arb_ARB2_INCLUDE_DIR}" "${Arb_FLINT2_INCLUDE_DIR}")
  list(REMOVE_DUPLICATES Arb_INCLUDE_DIRS)
  set(Arb_LIBRARIES "${Arb_ARB2_LIBRARY}" "${Arb_FLINT2_LIBRARY}" ${GMP_LIBRARY})
  set(_arb_required Arb_ARB2_INCLUDE_DIR Arb_ARB2_LIBRARY Arb_FLINT2_INCLUDE_DIR
                    Arb_FLINT2_LIBRARY GMP_LIBRARY)
endif()

find_package_handle_standard_args(Arb REQUIRED_VARS ${_arb_required} FAIL_MESSAGE
  "Arb not found")

if(Arb_FOUND AND NOT TARGET Arb::Arb)
  add_library(Arb::Arb INTERFACE IMPORTED)
  set_target_properties(Arb::Arb PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${Arb_INCLUDE_DIRS}"
    INTERFACE_LINK_LIBRARIES "${Arb_LIBRARIES}")
endif()
