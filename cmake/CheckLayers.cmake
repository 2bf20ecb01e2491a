# Fails the build when model code includes a gui header of its own folder by its bare name
# (#include "MDLoginFrm.h"): the compiler finds such a header beside the including file, past
# the per-layer include trees. Includes across folders need no check: the trees stop them.
# Run as: cmake -DSOURCE_DIR=<src> -DLISTING=<layers/files.txt> -DSTAMP=<file> -P CheckLayers.cmake

file(STRINGS ${LISTING} entries)
foreach(entry ${entries})
  string(REPLACE " " ";" pair "${entry}")
  list(GET pair 0 layer)
  list(GET pair 1 path)
  set(layer_of_${path} ${layer})
  list(APPEND files_${layer} ${path})
endforeach()

set(failures 0)
foreach(path ${files_model})
  get_filename_component(dir ${path} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    set(sibling ${dir}/${name})
    if(DEFINED layer_of_${sibling} AND layer_of_${sibling} STREQUAL "gui")
      message("${SOURCE_DIR}/${path}: error: model code includes the gui header \"${name}\"")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} upward include(s): model code may include model and platform headers only")
endif()
file(TOUCH ${STAMP})
