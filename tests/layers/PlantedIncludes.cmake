# Runs the layer check on two small planted trees: one whose include points down passes, one
# whose include points up fails and names both files.
#   cmake -DCHECK=<cmake/CheckLayers.cmake> -DWORK=<scratch folder> -P PlantedIncludes.cmake
file(REMOVE_RECURSE "${WORK}")

function(plant name from_file include_target)
  file(WRITE "${WORK}/${name}/src/core/scan/FileScanners.h" "#pragma once\n")
  file(WRITE "${WORK}/${name}/src/core/volume/Volume.h" "#pragma once\n")
  file(APPEND "${WORK}/${name}/src/${from_file}" "#include \"${include_target}\"\n")
endfunction()

plant(down core/scan/FileScanners.h core/volume/Volume.h)
plant(up core/volume/Volume.h core/scan/FileScanners.h)

execute_process(COMMAND "${CMAKE_COMMAND}" -DSRC=${WORK}/down/src -P "${CHECK}" RESULT_VARIABLE down_rc
                OUTPUT_VARIABLE down_out ERROR_VARIABLE down_out)
if(NOT down_rc EQUAL 0)
  message(FATAL_ERROR "an include that points down was refused:\n${down_out}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -DSRC=${WORK}/up/src -P "${CHECK}" RESULT_VARIABLE up_rc
                OUTPUT_VARIABLE up_out ERROR_VARIABLE up_out)
if(up_rc EQUAL 0)
  message(FATAL_ERROR "an include that points up was accepted")
endif()
string(FIND "${up_out}" "src/core/volume/Volume.h includes src/core/scan/FileScanners.h" named)
if(named EQUAL -1)
  message(FATAL_ERROR "the refusal does not name both files:\n${up_out}")
endif()
file(REMOVE_RECURSE "${WORK}")
