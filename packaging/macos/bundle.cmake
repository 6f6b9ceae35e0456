# macOS: Zentrova.app with its Info.plist and icon.icns, Qt deployed into it by macdeployqt, signed with a
# Developer ID and notarised when the signing settings are given, and shipped as a disk image.
set(ZENTROVA_CODESIGN_IDENTITY "" CACHE STRING "Developer ID Application identity; empty: ad-hoc signature")
set(ZENTROVA_NOTARY_PROFILE "" CACHE STRING "notarytool keychain profile; empty: not notarised")

set_source_files_properties(${PROJECT_SOURCE_DIR}/resources/icon.icns PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
target_sources(zentrova PRIVATE ${PROJECT_SOURCE_DIR}/resources/icon.icns)
set_target_properties(zentrova PROPERTIES
    MACOSX_BUNDLE ON
    OUTPUT_NAME Zentrova
    MACOSX_BUNDLE_INFO_PLIST ${CMAKE_CURRENT_SOURCE_DIR}/macos/Info.plist.in
    MACOSX_BUNDLE_BUNDLE_NAME Zentrova
    MACOSX_BUNDLE_GUI_IDENTIFIER ${ZENTROVA_APP_ID}
    MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
    MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
    MACOSX_BUNDLE_ICON_FILE icon.icns
    MACOSX_BUNDLE_COPYRIGHT "Zentrova")

install(TARGETS zentrova BUNDLE DESTINATION . COMPONENT app)
find_program(ZENTROVA_MACDEPLOYQT macdeployqt HINTS ${Qt6_DIR}/../../../bin REQUIRED)
# Qt's frameworks and plugins into the bundle, then the signature over all of it (and notarisation).
install(CODE "
    execute_process(COMMAND \"${ZENTROVA_MACDEPLOYQT}\" \"\${CMAKE_INSTALL_PREFIX}/Zentrova.app\" -verbose=1
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND \"${CMAKE_CURRENT_SOURCE_DIR}/macos/sign-and-notarise\"
                            \"\${CMAKE_INSTALL_PREFIX}/Zentrova.app\" \"${ZENTROVA_CODESIGN_IDENTITY}\"
                            \"${ZENTROVA_NOTARY_PROFILE}\" \"${ZENTROVA_APP_ID}\"
                    COMMAND_ERROR_IS_FATAL ANY)
" COMPONENT app)

set(CPACK_GENERATOR DragNDrop)
set(CPACK_DMG_VOLUME_NAME Zentrova)
