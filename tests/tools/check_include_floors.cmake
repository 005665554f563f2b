# Fails when an include in src/ runs back up a floor, or a class's member is
# defined outside the folder of the class. The folders of src/ stand
# on floors, the ground first; a file may include its own folder, any folder
# on its floor or below, never one above. Every folder not named here is a
# program's (driver/ for corvane, certify/, and those to come): programs stand
# on top, and no program includes another's folder, except where a program's
# library is bound: the Python module (python/) binds corvane-limit's
# (limit/, corvane_limit_lib) and corvane-dimension's (dimension/,
# corvane_dimension_lib), which its CMakeLists.txt builds for it, and
# corvane-certify's (certify/, where Arb is found).
# Usage: cmake -DSOURCE_DIR=path/to/src -P check_include_floors.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(floor_1 slice)               # the slice's arithmetic
set(floor_2 resources parallel)  # what the process may use (memory, CPUs); the ordered parallel loop
set(floor_3 files)               # safe replacement, the data file reader, number text
set(floor_4 graphics)            # the drawing devices
set(floor_5 boundary)            # SliceComputation, its walk, rays and seams
set(floor_6 output analysis group)  # a run's writers and analyses; the group of a parameter, its words and cusps
set(floors 1 2 3 4 5 6)
set(top 7)
# Program folders with a library another program binds: "from:to".
set(bound_libraries python:limit python:certify python:dimension)

function(floor_of folder result)
  foreach(level IN LISTS floors)
    if(folder IN_LIST floor_${level})
      set(${result} ${level} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} ${top} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.hpp)
list(LENGTH sources source_count)
if(source_count EQUAL 0)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}")
endif()
set(arrows 0)
set(violations "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" from ${source})
  floor_of(${from} from_floor)
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"[^/\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^/\"]+)/.*" "\\1" to "${line}")
    if(to STREQUAL from)
      continue()
    endif()
    math(EXPR arrows "${arrows} + 1")
    floor_of(${to} to_floor)
    if("${from}:${to}" IN_LIST bound_libraries)
      continue()
    endif()
    if(to_floor GREATER from_floor OR (from_floor EQUAL top AND to_floor EQUAL top))
      list(APPEND violations "${source} (floor ${from_floor}) includes ${to}/ (floor ${to_floor})")
    endif()
  endforeach()
endforeach()
# Includes between folders that matched nothing would pass for the wrong reason.
if(arrows EQUAL 0)
  message(FATAL_ERROR "no include between two folders found under ${SOURCE_DIR}")
endif()

# A class's interface is its floor's: a member defined in another folder
# (Class::member( at the start of a line of a .cpp) makes the class's header
# name what that folder defines, though no include shows it. The classes are
# those a header defines at the start of a line (class or struct Name, not a
# declaration ending in ";"), by their folder.
set(classes "")
foreach(source IN LISTS sources)
  if(NOT source MATCHES "\\.hpp$")
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" folder ${source})
  file(STRINGS ${SOURCE_DIR}/${source} defined REGEX "^(class|struct) [A-Z][A-Za-z0-9_]*[^;]*$")
  foreach(line IN LISTS defined)
    string(REGEX REPLACE "^(class|struct) ([A-Z][A-Za-z0-9_]*).*" "\\2" name "${line}")
    set(class_folder_${name} ${folder})
    list(APPEND classes ${name})
  endforeach()
endforeach()
set(members 0)
foreach(source IN LISTS sources)
  if(NOT source MATCHES "\\.cpp$")
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" folder ${source})
  file(STRINGS ${SOURCE_DIR}/${source} definitions REGEX "^[A-Za-z].*[A-Z][A-Za-z0-9_]*::~?[A-Za-z_][A-Za-z0-9_]*\\(")
  foreach(line IN LISTS definitions)
    string(REGEX MATCH "[A-Z][A-Za-z0-9_]*::~?[A-Za-z_][A-Za-z0-9_]*\\(" member "${line}")
    string(REGEX REPLACE "::.*" "" class "${member}")
    if(NOT DEFINED class_folder_${class})
      continue()
    endif()
    math(EXPR members "${members} + 1")
    if(NOT class_folder_${class} STREQUAL folder)
      string(REGEX REPLACE "\\($" "" member "${member}")
      list(APPEND violations
           "${source} defines ${member}, a member of a class of ${class_folder_${class}}/")
    endif()
  endforeach()
endforeach()
if(members EQUAL 0)
  message(FATAL_ERROR "no member definition of a class found under ${SOURCE_DIR}")
endif()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "includes that run back up a floor or into another program, or members "
                      "defined outside their class's folder:\n  ${text}")
endif()
message(STATUS "${arrows} includes between folders, none back up a floor; ${members} member "
               "definitions, each in its class's folder")
