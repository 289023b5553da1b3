# The 21 factory packages: tamborel_factory_tool (tools/) expands the readable sources in
# src/resources/factory through a real instrument; each folder is then packed, signed with the
# package key and copied into every bundle's "Presets/". Included from the top directory, where the
# bundles' targets live.

set(TAMBOREL_FACTORY_SOURCES ${PROJECT_SOURCE_DIR}/src/resources/factory)
set(TAMBOREL_FACTORY_CONTENT ${PROJECT_BINARY_DIR}/factory-content)
set(TAMBOREL_FACTORY_STAMP ${TAMBOREL_FACTORY_CONTENT}/.expanded)
file(GLOB_RECURSE factory_inputs CONFIGURE_DEPENDS ${TAMBOREL_FACTORY_SOURCES}/*)
add_custom_command(OUTPUT ${TAMBOREL_FACTORY_STAMP}
    COMMAND tamborel_factory_tool expand "${TAMBOREL_FACTORY_SOURCES}" "${TAMBOREL_FACTORY_CONTENT}"
    COMMAND ${CMAKE_COMMAND} -E touch "${TAMBOREL_FACTORY_STAMP}"
    DEPENDS ${factory_inputs} tamborel_factory_tool
    COMMENT "Expanding the factory content"
    VERBATIM)
# One target owns the expansion, so parallel package targets never run it twice at once.
add_custom_target(tamborel_factory_content DEPENDS ${TAMBOREL_FACTORY_STAMP})

set(TAMBOREL_FACTORY_PACKAGES
    "Scene Presets" "Drum Kit Presets" "Master Bus Presets" "Sequencer Patterns"
    "Bass Drum Presets" "Laser Gun Presets" "Snare Drum Presets" "Rim Shot Presets" "Hand Clap Presets"
    "Low Conga Presets" "Mid Conga Presets" "Hi Conga Presets" "Low Tom Presets" "Mid Tom Presets"
    "Hi Tom Presets" "Closed Hi Hat Presets" "Open Hi Hat Presets" "Cymbal Presets" "Claves Presets"
    "Maracas Presets" "Cow Bell Presets")
set(factory_package_targets "")
foreach(package IN LISTS TAMBOREL_FACTORY_PACKAGES)
    tamborel_add_factory_package("${TAMBOREL_FACTORY_CONTENT}/${package}" "${package}.orvopkg" DEPENDS ${TAMBOREL_FACTORY_STAMP})
    string(MAKE_C_IDENTIFIER "${package}.orvopkg" id)
    add_dependencies(tamborel_package_${id} tamborel_factory_content)
    list(APPEND factory_package_targets tamborel_package_${id})
endforeach()

# The engine tests play every factory item from the build's packages; the browser tests read their
# tag groups; the editor's browser tests open them (their init items among them).
foreach(consumer tamborel_tests_engine tamborel_tests_browser tamborel_tests_dmeditor)
    if(TARGET ${consumer})
        add_dependencies(${consumer} ${factory_package_targets})
    endif()
endforeach()

# On request: rewrite the embedded factory state from the sources ("cmake --build build --target
# tamborel_factory_state"); a test fails while the committed file and the sources disagree.
add_custom_target(tamborel_factory_state
    COMMAND tamborel_factory_tool state "${TAMBOREL_FACTORY_SOURCES}" "${PROJECT_SOURCE_DIR}/src/resources/FactoryState.xml"
    COMMENT "Rewriting src/resources/FactoryState.xml from the factory sources"
    VERBATIM)
