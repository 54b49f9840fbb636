# Which folder of src/ may include which: folders only include folders below them, so the
# code has no cycles. Run at configure time, or alone:  cmake -DSRC=<src folder> -P CheckLayers.cmake
# An include that points up fails with the two files named.
#
#   gui/app ──► gui/ui ──┐        cli ──┐            helper ──► core/system, core/volume
#                        ▼              ▼
#                  core/steps, core/forget ──► core/clean
#                        │
#                        ▼
#   core/scan  core/adult  core/extensions  core/keep  core/selection  core/view  core/settings
#                   │                          │
#                   ▼                          ▼
#              core/history             core/keep/stores ──► core/keep/formats
#                   │
#                   ▼
#              core/browsers ──► core/model ──► the platform
#
#   the platform:  core/system, core/sqlite ──► core/files ──► core/threads, core/volume
#
# A folder may reach past the level below it; not every arrow is drawn.
# "core" stands for every folder of the core.
set(SWEEPORA_PLATFORM "core/threads,core/volume,core/files,core/sqlite,core/system")
set(SWEEPORA_LAYERS
  "core/threads=core/threads"
  "core/volume=core/volume"
  "core/files=core/threads,core/volume,core/files"
  "core/sqlite=core/volume,core/files,core/sqlite"
  "core/system=core/threads,core/volume,core/files,core/system"
  "core/model=${SWEEPORA_PLATFORM},core/model"
  "core/browsers=${SWEEPORA_PLATFORM},core/model,core/browsers"
  "core/settings=${SWEEPORA_PLATFORM},core/settings"
  "core/scan=${SWEEPORA_PLATFORM},core/model,core/browsers,core/scan"
  "core/history=${SWEEPORA_PLATFORM},core/model,core/browsers,core/history"
  "core/adult=${SWEEPORA_PLATFORM},core/model,core/browsers,core/history,core/adult"
  "core/extensions=${SWEEPORA_PLATFORM},core/model,core/browsers,core/extensions"
  "core/selection=${SWEEPORA_PLATFORM},core/model,core/browsers,core/selection"
  "core/view=${SWEEPORA_PLATFORM},core/model,core/view"
  "core/keep/formats=${SWEEPORA_PLATFORM},core/keep/formats"
  "core/keep/stores=${SWEEPORA_PLATFORM},core/model,core/keep/formats,core/keep/stores"
  "core/keep=${SWEEPORA_PLATFORM},core/model,core/browsers,core/keep/formats,core/keep/stores,core/keep"
  "core/clean=${SWEEPORA_PLATFORM},core/model,core/browsers,core/scan,core/history,core/adult,core/keep,core/clean"
  "core/steps=${SWEEPORA_PLATFORM},core/model,core/browsers,core/scan,core/history,core/adult,core/extensions,core/keep,core/steps"
  "core/forget=${SWEEPORA_PLATFORM},core/model,core/browsers,core/scan,core/history,core/adult,core/keep/formats,core/keep/stores,core/keep,core/clean,core/forget"
  "gui/ui=core,gui/ui"
  "gui/app=core,gui/ui,gui/app"
  "cli=core,cli"
  "helper=${SWEEPORA_PLATFORM},helper"
)

# The layer a path below src/ belongs to: "core/<folder>", "gui/<folder>", or its first folder;
# a sub-folder with a row of its own in the table ("core/keep/stores") is a layer of its own.
function(sweepora_layer_of path out)
  string(REGEX MATCH "^(core|gui)/[A-Za-z_]+" layer "${path}")
  if(NOT layer)
    string(REGEX MATCH "^[A-Za-z_]+" layer "${path}")
  endif()
  foreach(row ${SWEEPORA_LAYERS})
    string(REGEX REPLACE "=.*$" "" key "${row}")
    string(LENGTH "${key}" keyLength)
    string(LENGTH "${layer}" layerLength)
    if(keyLength GREATER layerLength AND path MATCHES "^${key}/")
      set(layer "${key}")
    endif()
  endforeach()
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
