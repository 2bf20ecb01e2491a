# Fails the build when code includes a header of a higher layer by a path relative to its own
# folder (#include "MDLoginFrm.h" in model code beside the login dialog, or "../x/y.h"): the
# compiler finds such a header beside the including file, past the per-layer include trees.
# Includes from the root of src/ need no check: the trees stop them.
# Run as: cmake -DSOURCE_DIR=<src> -DLISTING=<layers/files.txt> -DSTAMP=<file> -P CheckLayers.cmake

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
file(TOUCH ${STAMP})
