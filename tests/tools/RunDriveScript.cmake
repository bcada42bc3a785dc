# Runs velmora_drive on one script in a fresh folder (DRIVE_TMP in the script); the script's own
# expect lines and the driver's exit status decide.
#   cmake -DDRIVE=... -DSCRIPT=... -DWORK=... -P RunDriveScript.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DRIVE_TMP=${WORK} QT_QPA_PLATFORM=offscreen ${DRIVE} ${SCRIPT}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "velmora_drive ${SCRIPT} failed (${result}):\n${errors}")
endif()
