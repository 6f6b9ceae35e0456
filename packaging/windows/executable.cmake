# Windows: a GUI executable with its icon and version resource, Qt deployed beside it by windeployqt, and an
# NSIS installer (per-user by default, so that self-update can replace the files without elevation).
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/zentrova.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zentrova.rc @ONLY)
target_sources(zentrova PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/zentrova.rc)
set_target_properties(zentrova PROPERTIES WIN32_EXECUTABLE ON OUTPUT_NAME Zentrova)

install(TARGETS zentrova RUNTIME DESTINATION . COMPONENT app)
find_program(ZENTROVA_WINDEPLOYQT windeployqt HINTS ${Qt6_DIR}/../../../bin REQUIRED)
install(CODE "
    execute_process(COMMAND \"${ZENTROVA_WINDEPLOYQT}\" --release --no-translations --no-system-d3d-compiler
                            --dir \"\${CMAKE_INSTALL_PREFIX}\" \"\${CMAKE_INSTALL_PREFIX}/Zentrova.exe\"
                    COMMAND_ERROR_IS_FATAL ANY)
" COMPONENT app)
# The libraries vcpkg built (QCoro, QtKeychain, libsodium, libzip, libxlsxwriter, SQLite) beside the program.
install(CODE "
    file(GET_RUNTIME_DEPENDENCIES EXECUTABLES \"\${CMAKE_INSTALL_PREFIX}/Zentrova.exe\"
         RESOLVED_DEPENDENCIES_VAR _deps UNRESOLVED_DEPENDENCIES_VAR _missing
         DIRECTORIES \"${CMAKE_PREFIX_PATH}/bin\" \"$ENV{VCPKG_INSTALLED_DIR}/x64-windows/bin\"
         PRE_EXCLUDE_REGEXES \"api-ms-.*\" \"ext-ms-.*\" POST_EXCLUDE_REGEXES \".*[/\\\\\\\\][Ww]indows[/\\\\\\\\].*\")
    file(INSTALL \${_deps} DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")
" COMPONENT app)

set(CPACK_GENERATOR NSIS)
set(CPACK_NSIS_PACKAGE_NAME Zentrova)
set(CPACK_NSIS_DISPLAY_NAME Zentrova)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/icon.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/icon.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME Zentrova.exe)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN Zentrova.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# Per-user install under %LOCALAPPDATA%\Programs: the running program can update its own folder.
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\\\Programs")
set(CPACK_NSIS_DEFINES "RequestExecutionLevel user")
set(CPACK_NSIS_CREATE_ICONS_EXTRA "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Zentrova.lnk' '$INSTDIR\\\\Zentrova.exe'")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$START_MENU\\\\Zentrova.lnk'")
set(CPACK_NSIS_URL_INFO_ABOUT "https://zentrova.app")
