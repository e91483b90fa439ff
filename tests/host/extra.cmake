# The host tests load the built bundles through JUCE's hosting classes, so they are built first.
add_dependencies(${target} Pellix_VST3 Pellix_LV2)
target_link_libraries(${target} PRIVATE pellix_host_session)
# JUCE stores the bundle paths as generator expressions of their own.
target_compile_definitions(${target} PRIVATE
    PELLIX_VST3_BUNDLE="$<TARGET_GENEX_EVAL:Pellix_VST3,$<TARGET_PROPERTY:Pellix_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    PELLIX_LV2_BUNDLE="$<TARGET_GENEX_EVAL:Pellix_LV2,$<TARGET_PROPERTY:Pellix_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
# Hostile support folders are loaded by our command-line host in a child process, which a hang
# or a crash then takes down instead of the test run.
add_dependencies(${target} pellix-host)
target_compile_definitions(${target} PRIVATE PELLIX_HOST_TOOL="$<TARGET_FILE:pellix-host>")
# The state thread test calls a VST3 component's own state call from a thread of its own.
target_include_directories(${target} SYSTEM PRIVATE "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
