# Notification sounds. "Submarine", the default sound, is our own: a short
# sonar-like ping synthesised with sox when the bundle is built.
find_program(SOX_EXECUTABLE sox REQUIRED)
set(AMPORA_SUBMARINE_SOUND "${AMPORA_RESOURCES_DIR}/Sounds/Submarine.oga")
add_custom_command(OUTPUT "${AMPORA_SUBMARINE_SOUND}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${AMPORA_RESOURCES_DIR}/Sounds"
  COMMAND ${SOX_EXECUTABLE} -q -n -r 44100 -c 1 -t ogg "${AMPORA_SUBMARINE_SOUND}"
          synth 1.1 sine 1180-1120 fade h 0.004 1.1 1.05 gain -8 echo 0.8 0.6 180 0.3
  DEPENDS "${CMAKE_CURRENT_LIST_FILE}"
  COMMENT "Synthesising Sounds/Submarine.oga")
list(APPEND AMPORA_GENERATED_RESOURCES "${AMPORA_SUBMARINE_SOUND}")
