# Sorts the sources into the layers platform, model and gui (the rule is at the top of the
# main CMakeLists.txt) and builds one include tree per layer, so that each library sees only
# the headers of its own layer and those below.

set(RELVANE_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# The layer of a file, given by its path under src/ ("repository/MDLoginFrm.cpp").
function(relvane_layer_of path out)
  get_filename_component(dir ${path} DIRECTORY)
  get_filename_component(base ${path} NAME_WE)
  set(unit ${dir}/${base})
  if(path MATCHES "^platform/")
    set(layer platform)
  elseif(path MATCHES "^(mainwindow|diagrams)/" OR base MATCHES "Frm|Form$" OR unit IN_LIST RELVANE_GUI_FILES)
    set(layer gui)
  else()
    set(layer model)
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# Sets RELVANE_LAYER_platform / _model / _gui to the sources of each layer and links every
# header into ${RELVANE_LAYER_ROOT}/<layer>/<path under src>.
function(relvane_sort_into_layers sources)
  file(REMOVE_RECURSE ${RELVANE_LAYER_ROOT})
  set(listing "")
  foreach(source ${sources})
    file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR}/src ${source})
    relvane_layer_of(${path} layer)
    list(APPEND files_${layer} ${source})
    string(APPEND listing "${layer} ${path}\n")
    if(path MATCHES "\\.h$")
      get_filename_component(folder ${RELVANE_LAYER_ROOT}/${layer}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${source} ${RELVANE_LAYER_ROOT}/${layer}/${path} SYMBOLIC)
    endif()
  endforeach()
  # What the check before the build reads: the layer of every file, and the units
  # of the rules inside gui.
  foreach(unit ${RELVANE_GUI_WIRING})
    string(APPEND listing "wiring ${unit}\n")
  endforeach()
  foreach(unit ${RELVANE_GUI_SHARED})
    string(APPEND listing "shared ${unit}\n")
  endforeach()
  file(WRITE ${RELVANE_LAYER_ROOT}/files.txt "${listing}")
  foreach(layer platform model gui)
    set(RELVANE_LAYER_${layer} ${files_${layer}} PARENT_SCOPE)
  endforeach()
endfunction()

# Runs cmake/CheckLayers.cmake whenever a source changes, before the libraries compile.
function(relvane_add_layer_check)
  set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/src -DLISTING=${RELVANE_LAYER_ROOT}/files.txt
            -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${RELVANE_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake ${RELVANE_LAYER_ROOT}/files.txt
    COMMENT "Checking that no include reaches up a layer"
    VERBATIM)
  add_custom_target(layer_check DEPENDS ${stamp})
  foreach(target ${ARGN})
    add_dependencies(${target} layer_check)
  endforeach()
endfunction()
