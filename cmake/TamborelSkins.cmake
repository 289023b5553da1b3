# Skins drawn at build time by tamborel_skin_tool (tools/skintool): each layout at a reference
# width, packed and signed with the package key. Included from the top directory, where the
# bundles' targets live.

set(TAMBOREL_SKIN_FONTS ${PROJECT_SOURCE_DIR}/src/resources/fonts)
file(GLOB TAMBOREL_SKIN_TOOL_INPUTS CONFIGURE_DEPENDS ${TAMBOREL_SKIN_FONTS}/*)

# tamborel_add_skin(<layout> <theme> <reference width> [BUNDLES] [FOLDER <build-tree folder>])
# Draws the layout at the width into <folder>/<theme>/<width>.orvoskin (the folder is "Skins" of
# the build tree unless given). With BUNDLES the package is also copied into "Skins/<theme>/" of
# each plug-in bundle's resources, where the editor looks for its skins.
function(tamborel_add_skin layout theme width)
    cmake_parse_arguments(SKIN "BUNDLES" "FOLDER" "" ${ARGN})
    if(NOT SKIN_FOLDER)
        set(SKIN_FOLDER ${PROJECT_BINARY_DIR}/Skins)
    endif()
    set(output ${SKIN_FOLDER}/${theme}/${width}.orvoskin)
    string(MAKE_C_IDENTIFIER "tamborel_skin_${layout}_${theme}_${width}" target)
    add_custom_command(OUTPUT ${output}
        COMMAND tamborel_skin_tool ${layout} ${width} "${TAMBOREL_SKIN_FONTS}" "${TAMBOREL_PACKAGE_KEY_DIR}" "${output}"
        DEPENDS tamborel_skin_tool tamborel_package_key ${TAMBOREL_SKIN_TOOL_INPUTS}
        COMMENT "Drawing the ${layout} skin at ${width}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${output})

    if(NOT SKIN_BUNDLES)
        return()
    endif()
    tamborel_copy_into_bundles(${target} "${output}" "Skins/${theme}" "${width}.orvoskin")
endfunction()

# The showcase skin (every widget kind), at the base editor's reference width and drawn again at
# 200 %: a skin of the build tree for the tests and benchmarks of the skin system, not shipped
# beside the product's default skin.
set(TAMBOREL_TEST_SKINS ${PROJECT_BINARY_DIR}/test-skins)
tamborel_add_skin(showcase Showcase 1200 FOLDER ${TAMBOREL_TEST_SKINS})
tamborel_add_skin(showcase Showcase 2400 FOLDER ${TAMBOREL_TEST_SKINS})
foreach(consumer tamborel_tests_tools tamborel_tests_gui tamborel_tests_skin tamborel_tests_dmeditor)
    if(TARGET ${consumer})
        add_dependencies(${consumer} tamborel_skin_showcase_Showcase_1200 tamborel_skin_showcase_Showcase_2400)
    endif()
endforeach()

# The product's skin at 100 % and 200 %: the default skin of every bundle.
tamborel_add_skin(product Default 1290 BUNDLES)
tamborel_add_skin(product Default 2580 BUNDLES)
foreach(consumer tamborel_tests_dmeditor tamborel_tests_gui tamborel_bench)
    if(TARGET ${consumer})
        add_dependencies(${consumer} tamborel_skin_product_Default_1290 tamborel_skin_product_Default_2580)
    endif()
endforeach()
