# Precompiled framework, standard library and test framework headers (PELLIX_PCH). Nearly every
# source of ours parses the framework's large module headers; with them precompiled once per
# target a clang tree builds in far less time (GCC's precompiled header of this size costs about
# as much to load as it saves, or more). A precompiled header is included into every
# source, so it would hide a missing include: the ThreadSanitizer tree of the test command is
# built without it (and without batches) and keeps every source of the library honest.

set(PELLIX_PCH_COMMON_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <functional> <limits> <map>
    <memory> <mutex> <optional> <set> <string> <thread> <utility> <vector>
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_audio_processors/juce_audio_processors.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_gui_extra/juce_gui_extra.h>)

# The library: our own sources only. The framework's module sources set their own macros before
# they include the module headers, so they are compiled as they come.
function(pellix_precompile_library_headers target)
    target_precompile_headers(${target} PRIVATE ${PELLIX_PCH_COMMON_HEADERS})
    file(GLOB framework_sources "${JUCE_MODULES_DIR}/*/*.cpp" "${JUCE_MODULES_DIR}/*/*.mm")
    set_source_files_properties(${framework_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Sources with options of their own (a wider instruction set for one kernel, the framework's
# modules) cannot share the header compiled with the target's options: they parse the headers
# themselves. Called once every source of the library is known.
function(pellix_exclude_sources_with_own_options target)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        get_source_file_property(options "${source}" COMPILE_OPTIONS)
        get_source_file_property(flags "${source}" COMPILE_FLAGS)
        get_source_file_property(definitions "${source}" COMPILE_DEFINITIONS)
        if(options OR flags OR definitions)
            set_source_files_properties("${source}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()

# The test executables share the header compiled for the test support library. A shared
# precompiled header must match each user's position-independence flag, so the executables are
# compiled as the library is: -fPIC, given after the -fPIE that CMake puts first (the last one
# counts); they still link as position-independent executables.
function(pellix_precompile_test_headers support_target)
    target_precompile_headers(${support_target} PRIVATE
        ${PELLIX_PCH_COMMON_HEADERS}
        <gtest/gtest.h>
        <gmock/gmock.h>)
endfunction()

function(pellix_reuse_test_headers target support_target)
    target_compile_options(${target} PRIVATE -fPIC)
    target_precompile_headers(${target} REUSE_FROM ${support_target})
endfunction()
