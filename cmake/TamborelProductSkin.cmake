# The product skin: tamborel_product_skin (tools/) draws the surface at 1290 and at 2580 reference
# pixels wide; each size is packed, signed with the package key and copied into every bundle's
# "Skins/Default/", where the editor finds its default skin. Included from the top directory,
# where the bundles' targets live.

set(TAMBOREL_PRODUCT_SKIN_FOLDER ${CMAKE_BINARY_DIR}/product-skin)
set(TAMBOREL_PRODUCT_SKIN_PACKAGES "")
foreach(width 1290 2580)
    set(package ${CMAKE_BINARY_DIR}/skins/Default/${width}.orvoskin)
    add_custom_command(OUTPUT ${package}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/skins/Default
        COMMAND tamborel_product_skin ${width} "${TAMBOREL_PRODUCT_SKIN_FOLDER}/${width}"
                --pack "${TAMBOREL_PACKAGE_KEY_DIR}" "${package}"
        DEPENDS tamborel_product_skin tamborel_package_key
        COMMENT "Drawing the product skin at ${width}"
        VERBATIM)
    add_custom_target(tamborel_product_skin_${width} ALL DEPENDS ${package})
    list(APPEND TAMBOREL_PRODUCT_SKIN_PACKAGES ${package})

    foreach(format VST3 LV2 Standalone)
        set(formatTarget Tamborel2_${format})
        if(NOT TARGET ${formatTarget})
            continue()
        endif()
        if(format STREQUAL "VST3")
            set(skins "$<TARGET_FILE_DIR:${formatTarget}>/../Resources/Skins/Default")
        elseif(format STREQUAL "LV2")
            set(skins "$<TARGET_FILE_DIR:${formatTarget}>/Skins/Default")
        else()
            set(skins "$<TARGET_FILE_DIR:${formatTarget}>/Resources/Skins/Default")
        endif()
        add_dependencies(${formatTarget} tamborel_product_skin_${width})
        add_custom_command(TARGET ${formatTarget} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory "${skins}"
            COMMAND ${CMAKE_COMMAND} -E copy_if_different "${package}" "${skins}/${width}.orvoskin"
            VERBATIM)
    endforeach()
endforeach()

# Suites that open the editor on the product skin read the build tree's packages.
foreach(suite dmeditor gui skin)
    if(TARGET tamborel_tests_${suite})
        add_dependencies(tamborel_tests_${suite} tamborel_product_skin_1290 tamborel_product_skin_2580)
    endif()
endforeach()
