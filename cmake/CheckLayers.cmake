# Which folder of src/ may include which: folders only include folders below them, so the
# code has no cycles. Run at configure time, or alone:  cmake -DSRC=<src folder> -P CheckLayers.cmake
# An include that points up fails with the two files named.
#
#   gui/app ──► gui/ui ──┐        cli ──┐            helper ──► core/platform
#                        ▼              ▼
#   core/steps ──► core/scan, core/adult, core/extensions ◄── core/clean
#   core/selection ─┐      │            │
#                   ▼      ▼            ▼
#                 core/browsers ──► core/model ──► core/platform
#   core/settings ──► core/platform
#   core/keep ──► core/browsers, core/model (included by core/clean and core/steps)
#   core/forget ──► core/clean, core/adult, core/keep (a site taken out of every store)
#
# "core" stands for every folder of the core.
set(SWEEPORA_LAYERS
  "core/platform=core/platform"
  "core/model=core/platform,core/model"
  "core/browsers=core/platform,core/model,core/browsers"
  "core/settings=core/platform,core/settings"
  "core/scan=core/platform,core/model,core/browsers,core/scan"
  "core/adult=core/platform,core/model,core/browsers,core/adult"
  "core/extensions=core/platform,core/model,core/browsers,core/extensions"
  "core/selection=core/platform,core/model,core/browsers,core/selection"
  "core/keep=core/platform,core/model,core/browsers,core/keep"
  "core/clean=core/platform,core/model,core/browsers,core/scan,core/adult,core/keep,core/clean"
  "core/steps=core/platform,core/model,core/browsers,core/scan,core/adult,core/extensions,core/keep,core/steps"
  "core/forget=core/platform,core/model,core/browsers,core/scan,core/adult,core/keep,core/clean,core/forget"
  "gui/ui=core,gui/ui"
  "gui/app=core,gui/ui,gui/app"
  "cli=core,cli"
  "helper=core/platform,helper"
)

# The layer a path below src/ belongs to: "core/<folder>", "gui/<folder>", or its first folder.
function(sweepora_layer_of path out)
  string(REGEX MATCH "^(core|gui)/[A-Za-z_]+" layer "${path}")
  if(NOT layer)
    string(REGEX MATCH "^[A-Za-z_]+" layer "${path}")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

function(sweepora_check_layers src)
  set(problems "")
  file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
  foreach(file ${files})
    sweepora_layer_of("${file}" from)
    set(allowed "")
    foreach(row ${SWEEPORA_LAYERS})
      string(REGEX REPLACE "=.*$" "" key "${row}")
      if(key STREQUAL from)
        string(REGEX REPLACE "^[^=]*=" "" allowed "${row}")
        string(REPLACE "," ";" allowed "${allowed}")
      endif()
    endforeach()
    file(STRINGS "${src}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(core|gui|cli|helper)/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" target "${line}")
      sweepora_layer_of("${target}" to)
      set(ok FALSE)
      foreach(layer ${allowed})
        if(layer STREQUAL to OR (layer STREQUAL "core" AND to MATCHES "^core/"))
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(APPEND problems "\n  src/${file} includes src/${target}: ${from} may not include ${to}")
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "An include points up (the layer table is in cmake/CheckLayers.cmake):${problems}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED SRC)
  sweepora_check_layers("${SRC}")
endif()
