# Signed content packages: the key tool, the embedded public key and the packing functions.
#
# The key pair lives outside the sources' history in TAMBOREL_PACKAGE_KEY_DIR (".keys/" in the
# source tree by default, ignored by git). The first build makes it when it is missing; only its
# public half reaches the library, as a generated source.

set(TAMBOREL_PACKAGE_KEY_DIR "${PROJECT_SOURCE_DIR}/.keys" CACHE PATH
    "Folder holding the package signing key pair (made when missing; keep it out of the repository)")

# The tool compiles its own juce_core and juce_cryptography: linking the library would need the
# key the tool is about to make.
add_executable(tamborel_package_tool
    ${PROJECT_SOURCE_DIR}/tools/package/PackageTool.cpp
    ${PROJECT_SOURCE_DIR}/src/content/PackageSigner.cpp
    ${PROJECT_SOURCE_DIR}/src/core/SafeFileWriter.cpp)
target_include_directories(tamborel_package_tool PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(tamborel_package_tool PRIVATE
    JUCE_STANDALONE_APPLICATION=1
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_DISPLAY_SPLASH_SCREEN=0)
target_link_libraries(tamborel_package_tool PRIVATE
    juce::juce_core
    juce::juce_cryptography
    PkgConfig::SYSTEM_CODECS
    juce::juce_recommended_config_flags)

set(TAMBOREL_PACKAGE_KEY_SOURCE ${PROJECT_BINARY_DIR}/generated/PackagePublicKey.cpp)
add_custom_target(tamborel_package_key
    COMMAND tamborel_package_tool key "${TAMBOREL_PACKAGE_KEY_DIR}" "${TAMBOREL_PACKAGE_KEY_SOURCE}"
    BYPRODUCTS ${TAMBOREL_PACKAGE_KEY_SOURCE}
    COMMENT "Package signing key"
    VERBATIM)
target_sources(Tamborel2 PRIVATE ${TAMBOREL_PACKAGE_KEY_SOURCE})
add_dependencies(Tamborel2 tamborel_package_key)

# tamborel_pack_content(<target> <content folder> <package file> [DEPENDS <file>...])
# Packs and signs the folder into the package file whenever a file of the folder changes, or one
# of the files given (what makes a folder generated at build time).
function(tamborel_pack_content target folder output)
    cmake_parse_arguments(PACK "" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${folder}/*")
    add_custom_command(OUTPUT ${output}
        COMMAND tamborel_package_tool pack "${TAMBOREL_PACKAGE_KEY_DIR}" "${folder}" "${output}"
        DEPENDS ${inputs} ${PACK_DEPENDS} tamborel_package_tool tamborel_package_key
        COMMENT "Packing ${output}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# tamborel_copy_into_bundles(<target> <file> <folder> <name>)
# Copies a built file as <folder>/<name> into the resources of each plug-in bundle after the
# bundle is built, and makes each bundle depend on <target>, which builds the file.
function(tamborel_copy_into_bundles target file folder name)
    foreach(format VST3 LV2 Standalone)
        set(formatTarget Tamborel2_${format})
        if(NOT TARGET ${formatTarget})
            continue()
        endif()
        if(format STREQUAL "VST3")
            set(destination "$<TARGET_FILE_DIR:${formatTarget}>/../Resources/${folder}")
        elseif(format STREQUAL "LV2")
            set(destination "$<TARGET_FILE_DIR:${formatTarget}>/${folder}")
        else()
            set(destination "$<TARGET_FILE_DIR:${formatTarget}>/Resources/${folder}")
        endif()
        add_dependencies(${formatTarget} ${target})
        add_custom_command(TARGET ${formatTarget} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory "${destination}"
            COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}" "${destination}/${name}"
            VERBATIM)
    endforeach()
endfunction()

# tamborel_add_factory_package(<content folder> <package file name> [DEPENDS <file>...])
# Packs and signs the folder and copies the package into "Presets/" of each plug-in bundle's
# resources, where the plug-in looks for its factory packages.
function(tamborel_add_factory_package folder packageName)
    string(MAKE_C_IDENTIFIER "${packageName}" id)
    set(output ${PROJECT_BINARY_DIR}/packages/${packageName})
    tamborel_pack_content(tamborel_package_${id} "${folder}" "${output}" ${ARGN})

    tamborel_copy_into_bundles(tamborel_package_${id} "${output}" "Presets" "${packageName}")
endfunction()
