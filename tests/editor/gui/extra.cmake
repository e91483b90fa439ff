# The window tests open the editor of the built bundles and of the Standalone, so those are built
# first; the display helpers come from our command-line host. The thread suites kept in the
# ThreadSanitizer tree open the editor in the test process only and need none of them.
if(NOT PELLIX_THREAD_TESTS_ONLY)
    add_dependencies(${target} Pellix_VST3 Pellix_LV2 Pellix_Standalone pellix-host)
endif()
target_link_libraries(${target} PRIVATE pellix_host_session)
# Xlib for looking at the display; its test extension for real clicks and key presses.
find_package(X11 REQUIRED)
target_link_libraries(${target} PRIVATE X11::X11 X11::Xtst)
target_compile_definitions(${target} PRIVATE
    PELLIX_VST3_BUNDLE="$<TARGET_GENEX_EVAL:Pellix_VST3,$<TARGET_PROPERTY:Pellix_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    PELLIX_LV2_BUNDLE="$<TARGET_GENEX_EVAL:Pellix_LV2,$<TARGET_PROPERTY:Pellix_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
    PELLIX_STANDALONE_APP="$<TARGET_FILE:Pellix_Standalone>"
    PELLIX_HOST_TOOL="$<TARGET_FILE:pellix-host>")
