# Fails the build on two kinds of include:
# 1. code that includes a header of a higher layer by a path relative to its own folder
#    (#include "MDLoginFrm.h" in model code beside the login dialog, or "../x/y.h"): the
#    compiler finds such a header beside the including file, past the per-layer include
#    trees. Includes from the root of src/ need no check: the trees stop them.
# 2. gui code that includes a gui header of another subsystem's folder (its windows or
#    actions), unless the including unit wires the subsystems together ("wiring" in the
#    listing: start-up and the main window) or the header is one that every folder may
#    use ("shared": interfaces and controls). See RELVANE_GUI_WIRING in CMakeLists.txt.
# Run as: cmake -DSOURCE_DIR=<src> -DLISTING=<layers/files.txt> -DSTAMP=<file> -P CheckLayers.cmake

cmake_minimum_required(VERSION 3.25)

set(rank_platform 0)
set(rank_model 1)
set(rank_gui 2)

file(STRINGS ${LISTING} entries)
foreach(entry ${entries})
  string(REPLACE " " ";" pair "${entry}")
  list(GET pair 0 layer)
  list(GET pair 1 path)
  set(layer_of_${path} ${layer})
  list(APPEND files_${layer} ${path})
endforeach()

set(failures 0)
foreach(path ${files_platform} ${files_model})
  set(own ${layer_of_${path}})
  get_filename_component(dir ${path} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    cmake_path(SET beside NORMALIZE "${dir}/${name}")
    if(DEFINED layer_of_${beside})
      set(other ${layer_of_${beside}})
      if(rank_${other} GREATER rank_${own})
        message("${SOURCE_DIR}/${path}: error: ${own} code includes the ${other} header \"${name}\"")
        math(EXPR failures "${failures} + 1")
      endif()
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} upward include(s): a layer may include its own headers and those below it only")
endif()

# The unit (path without its suffix) and the subsystem folder of a path under src/.
function(unit_of path out_unit out_folder)
  get_filename_component(dir ${path} DIRECTORY)
  get_filename_component(base ${path} NAME_WE)
  set(${out_unit} ${dir}/${base} PARENT_SCOPE)
  string(REGEX REPLACE "/.*" "" folder "${path}")
  set(${out_folder} ${folder} PARENT_SCOPE)
endfunction()

foreach(path ${files_gui})
  unit_of(${path} unit folder)
  if(unit IN_LIST files_wiring)
    continue()
  endif()
  get_filename_component(dir ${path} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    # Beside the including file first, as the compiler looks; then from the root of src/.
    cmake_path(SET beside NORMALIZE "${dir}/${name}")
    if(DEFINED layer_of_${beside})
      set(target ${beside})
    elseif(DEFINED layer_of_${name})
      set(target ${name})
    else()
      continue()
    endif()
    if(NOT "${layer_of_${target}}" STREQUAL "gui")
      continue()
    endif()
    unit_of(${target} target_unit target_folder)
    if(NOT target_folder STREQUAL folder AND NOT target_unit IN_LIST files_shared)
      message("${SOURCE_DIR}/${path}: error: the ${folder} windows include \"${name}\", a window or action of ${target_folder}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) across gui folders: one subsystem's windows reach another's through "
                      "a table of actions or WindowCalls that mainwindow/Startup fills (RELVANE_GUI_WIRING in CMakeLists.txt)")
endif()
file(TOUCH ${STAMP})
