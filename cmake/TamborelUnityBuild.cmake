# Unity builds: a target's sources are compiled a batch at a time, each batch as one translation
# unit, so JUCE's and GoogleTest's headers are parsed once per batch instead of once per file;
# that parsing is most of a clean build's time. Only the project's own sources join batches;
# JUCE's module sources (batches of their own already) and generated files are compiled alone.
# A developer who rebuilds one file at a time can set the size to 0 (each file alone, as before).
set(TAMBOREL_UNITY_BATCH_SIZE 16 CACHE STRING "Sources compiled together as one unit; 0 compiles each alone")

# Files compiled alone all the same: each defines in its unnamed namespace a name that another file
# of its batch defines too, or declares a name there that a later file's locals would shadow (paths
# from the top of the tree; a file no longer there is ignored).
set(TAMBOREL_UNITY_LONERS
    src/browser/FiltersEditor.cpp
    src/browser/SourcesManager.cpp
    src/core/BasePluginState.cpp
    src/core/MidiControlMap.cpp
    src/dmeditor/PatternEditorComp.cpp
    src/dmeditor/PatternEditorSteps.cpp
    src/dsp/effects/OverloadDistortion.cpp
    src/engine/DrumMachineCore.cpp
    src/engine/DrumMachinePresetLoads.cpp
    src/engine/FactoryContentBuilder.cpp
    src/engine/PatternDocument.cpp
    src/engine/SubStepClockSet.cpp
    src/gui/DefaultLookAndFeelParts.cpp
    tests/browser/PaneScreenshotTest.cpp
    tests/browser/ProductKindsBrowserTest.cpp
    tests/content/FilterDesignTest.cpp
    tests/core/StateDocumentTest.cpp
    tests/dmeditor/PatternEditorCommandsTest.cpp
    tests/dmeditor/PatternEditorSelectionTest.cpp
    tests/dmeditor/PatternEditorStepsTest.cpp
    tests/dmeditor/PatternImportSetupTest.cpp
    tests/dmeditor/ProductBrowsersTest.cpp
    tests/dmeditor/ProductSkinGroundTest.cpp
    tests/dmeditor/ProductSkinImagesTest.cpp
    tests/dsp/blocks/DelayLineTest.cpp
    tests/dsp/blocks/LimiterTest.cpp
    tests/dsp/blocks/StateVariableFilterResponseTest.cpp
    tests/dsp/effects/LfoTest.cpp
    tests/dsp/voices/VoiceCommonTest.cpp
    tests/engine/DrumMachineCoreRoutingTest.cpp
    tests/engine/DrumMachineCoreTest.cpp
    tests/engine/DrumMachineInstrumentTest.cpp
    tests/engine/EngineAllocationTest.cpp
    tests/engine/FactoryContentTest.cpp
    tests/engine/LatencyCompensationTest.cpp
    tests/host/PluginAudioProcessorTest.cpp
    tests/host/StateChunkFuzzTest.cpp
    tests/skin/PanelAndFrameTest.cpp
    tests/skin/WidgetFactoryTest.cpp
    tests/support/LockCounter.cpp
    tests/tools/SkinToolTest.cpp
    tools/skintool/ProductLayoutViews.cpp
    tools/skintool/SkinArtDisplays.cpp
    # X11's headers define macros (None, Bool, Status, ...) that would reach the files after them,
    # and JUCE's X headers are only seen where they are asked for before JUCE's own are included.
    tests/support/RefusingWindowManager.cpp
    tests/support/WindowManagerAtoms.cpp
    tests/support/XEventDelivery.cpp
    tests/support/XTestPointer.cpp
    src/gui/QueuedEventsHandOver.cpp
    src/gui/WindowResizeSettler.cpp
    src/gui/XImageReleaseRoundTrip.cpp
    tests/support/LaggingXServer.cpp
    tests/support/XErrorLog.cpp
    tests/gui/XErrorLogTest.cpp
)
list(TRANSFORM TAMBOREL_UNITY_LONERS PREPEND ${PROJECT_SOURCE_DIR}/)

# tamborel_unity_build(<target>)
# The target's own sources in the order given, cut into batches of the size; a file compiled alone
# leaves a gap in its batch rather than moving the files after it into other batches.
function(tamborel_unity_build target)
    if(NOT TAMBOREL_UNITY_BATCH_SIZE GREATER 1)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(directory ${target} SOURCE_DIR)
    set(index 0)
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${directory} NORMALIZE)
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${source} NORMALIZE generated)
        if(NOT source MATCHES "\\.cpp$" OR generated)
            continue()
        endif()
        math(EXPR batch "${index} / ${TAMBOREL_UNITY_BATCH_SIZE}")
        math(EXPR index "${index} + 1")
        if(NOT source IN_LIST TAMBOREL_UNITY_LONERS)
            set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${batch})
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC takes every file but the batch's own for a header, and warns of each class there that
    # derives from or holds a type of an unnamed namespace (each test fixture, for one): in a
    # source file that is no fault, and compiled alone the file draws no such warning.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
