# Run by `cmake --install`: copies the package into the site-packages
# directory of CORVANE_PYTHON that lies under the install prefix (given at
# install time, so `--prefix` decides). Among the interpreter's import
# directories (sys.path and the user site, which is not on sys.path before it
# exists) the first one under the prefix is taken; when none is, the
# prefix's lib/python3.X/site-packages, and the user is told to put it on
# PYTHONPATH. CORVANE_PYTHON_INSTALL_DIR, when set, is the directory
# (relative to the prefix unless absolute).

# A build of the programs alone (--target corvane) has no module to install.
foreach(file IN LISTS CORVANE_PACKAGE_FILES)
  if(NOT EXISTS "${file}")
    message(STATUS "The Python module was not built, so it is not installed "
                   "(cmake --build BUILD --target corvane_python)")
    return()
  endif()
endforeach()

# The directories are those of the installed tree; file(INSTALL) puts a
# DESTDIR in front of them by itself.
if(CORVANE_PYTHON_INSTALL_DIR)
  if(IS_ABSOLUTE "${CORVANE_PYTHON_INSTALL_DIR}")
    set(site "${CORVANE_PYTHON_INSTALL_DIR}")
  else()
    set(site "${CMAKE_INSTALL_PREFIX}/${CORVANE_PYTHON_INSTALL_DIR}")
  endif()
  set(on_path TRUE)
else()
  execute_process(
    COMMAND "${CORVANE_PYTHON}" -c [[
import os, site, sys, sysconfig
prefix = os.path.realpath(sys.argv[1])
candidates = [p for p in sys.path if p] + [site.getusersitepackages()]
for path in candidates:
    real = os.path.realpath(path)
    if os.path.basename(real) in ("site-packages", "dist-packages") and \
            os.path.commonpath([real, prefix]) == prefix:
        print("on-path", path)
        break
else:
    print("off-path", sysconfig.get_path("platlib", "posix_prefix",
                                         {"base": sys.argv[1], "platbase": sys.argv[1]}))
]] "${CMAKE_INSTALL_PREFIX}"
    OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT answer MATCHES "^(on-path|off-path) ")
    message(FATAL_ERROR "corvane: ${CORVANE_PYTHON} could not name its site-packages directory")
  endif()
  string(REGEX REPLACE "^(on-path|off-path) " "" site "${answer}")
  if(answer MATCHES "^on-path")
    set(on_path TRUE)
  else()
    set(on_path FALSE)
  endif()
endif()

file(INSTALL DESTINATION "${site}/corvane" TYPE FILE FILES ${CORVANE_PACKAGE_FILES})
if(NOT on_path)
  message(STATUS "The Python package is in ${site}, which ${CORVANE_PYTHON} does not search: "
                 "export PYTHONPATH=${site}")
endif()
