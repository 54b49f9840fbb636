# Runs the layer check on small planted trees: each whose include points down passes, each
# whose include points up fails and names both files. The cases: a scanner and the volume, a
# folder of the platform and another below it, and the two sub-folders of the keep list.
#   cmake -DCHECK=<cmake/CheckLayers.cmake> -DWORK=<scratch folder> -P PlantedIncludes.cmake
file(REMOVE_RECURSE "${WORK}")

# A tree holding the two files, `from_file` including `include_target`, checked; `expect` is
# "passes" or "fails".
function(plant name upper lower from_file include_target expect)
  file(WRITE "${WORK}/${name}/src/${upper}" "#pragma once\n")
  file(WRITE "${WORK}/${name}/src/${lower}" "#pragma once\n")
  file(APPEND "${WORK}/${name}/src/${from_file}" "#include \"${include_target}\"\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSRC=${WORK}/${name}/src -P "${CHECK}" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect STREQUAL "passes" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: an include that points down was refused:\n${out}")
  endif()
  if(expect STREQUAL "fails")
    if(rc EQUAL 0)
      message(FATAL_ERROR "${name}: an include that points up was accepted")
    endif()
    string(FIND "${out}" "src/${from_file} includes src/${include_target}" named)
    if(named EQUAL -1)
      message(FATAL_ERROR "${name}: the refusal does not name both files:\n${out}")
    endif()
  endif()
endfunction()

foreach(pair "core/scan/FileScanners.h;core/volume/Volume.h"
             "core/files/FileManager.h;core/volume/Volume.h"
             "core/keep/stores/SiteStores.h;core/keep/formats/BinaryCookies.h")
  list(GET pair 0 upper)
  list(GET pair 1 lower)
  string(MAKE_C_IDENTIFIER "${upper}" name)
  plant(down_${name} ${upper} ${lower} ${upper} ${lower} passes)
  plant(up_${name} ${upper} ${lower} ${lower} ${upper} fails)
endforeach()
file(REMOVE_RECURSE "${WORK}")
