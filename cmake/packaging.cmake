# Installation and installers: a .deb on Linux, NSIS and WiX installers on
# Windows, a .dmg on macOS. `cpack` in the build folder makes the platform's
# installers; docs/packaging.md gives the steps for each.
include(GNUInstallDirs)

set(KESTRUNE_PACKAGE_NAME kestrune-inventory-converter)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)

if(WIN32)
  # A window program without a console, with our icon in the .exe.
  enable_language(RC)
  file(CONFIGURE OUTPUT ${generated}/kestrune-converter.rc
       CONTENT "IDI_ICON1 ICON \"${PROJECT_SOURCE_DIR}/kestrune_icon.ico\"\n")
  target_sources(kestrune-converter PRIVATE ${generated}/kestrune-converter.rc)
  set_target_properties(kestrune-converter PROPERTIES WIN32_EXECUTABLE ON)
elseif(APPLE)
  # An .app bundle with our icon.
  set_target_properties(kestrune-converter PROPERTIES
      MACOSX_BUNDLE ON
      MACOSX_BUNDLE_BUNDLE_NAME "Kestrune Inventory Converter"
      MACOSX_BUNDLE_GUI_IDENTIFIER ${KESTRUNE_APP_ID}
      MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
      MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
      MACOSX_BUNDLE_ICON_FILE kestrune_icon.icns)
  target_sources(kestrune-converter PRIVATE ${packaging}/icons/kestrune_icon.icns)
  set_source_files_properties(${packaging}/icons/kestrune_icon.icns
      TARGET_DIRECTORY kestrune-converter PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
endif()

if(WIN32)
  # The DLLs that are not Qt's (libzip, expat, nettle, libxml2 and theirs) go
  # beside the programs, found in KESTRUNE_RUNTIME_DIRS.
  set(dll_set RUNTIME_DEPENDENCY_SET kestrune_dlls)
endif()
install(TARGETS kestrune-converter ${dll_set}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        BUNDLE DESTINATION .)
if(APPLE)
  # The .dmg holds the wizard's bundle; the command line installs on request:
  # cmake --install build --component cli --prefix ~/.local
  install(TARGETS kestrune-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT cli EXCLUDE_FROM_ALL)
else()
  install(TARGETS kestrune-cli ${dll_set} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(WIN32)
  set(KESTRUNE_RUNTIME_DIRS "" CACHE PATH
      "Folders holding the DLLs the programs need, e.g. vcpkg's installed/x64-windows/bin")
  install(RUNTIME_DEPENDENCY_SET kestrune_dlls
          DIRECTORIES ${KESTRUNE_RUNTIME_DIRS}
          PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" "^Qt6"
          POST_EXCLUDE_REGEXES "[Ss]ystem32"
          DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if((WIN32 OR APPLE) AND Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
  # windeployqt / macdeployqt gather Qt's libraries and plugins beside the
  # installed program (this form of the call needs Qt 6.5; the cross build
  # from Debian's Qt 6.4 deploys by hand, scripts/build-windows).
  qt_generate_deploy_app_script(TARGET kestrune-converter
      OUTPUT_SCRIPT deploy_script NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${deploy_script})
endif()

if(UNIX AND NOT APPLE)
  # Desktop integration: launcher, software-centre entry, hicolor icons.
  install(FILES ${packaging}/${KESTRUNE_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging}/${KESTRUNE_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/kestrune_icon.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${KESTRUNE_APP_ID}.svg)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${packaging}/icons/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${KESTRUNE_APP_ID}.png)
  endforeach()

  # Manual pages, made at build time by help2man from the programs' own
  # --help and --version, with the hand-written NAME, DESCRIPTION and
  # EXAMPLES of packaging/man/*.h2m; kestrune-cli's through
  # packaging/man/cli-help, which adds each command's --help. The wizard
  # needs a QApplication even for --help: Qt's offscreen platform, and a
  # configuration folder of its own so that the build user's settings are
  # left alone. Then gzip, with the changelog, as Debian wants them.
  find_program(GZIP gzip REQUIRED)
  find_program(HELP2MAN help2man REQUIRED)
  set(help2man_run ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
      XDG_CONFIG_HOME=${generated}/man-config ASAN_OPTIONS=detect_leaks=0
      ${HELP2MAN} --no-info --section=1
      "--source=Kestrune Inventory Converter ${PROJECT_VERSION}")
  file(GENERATE OUTPUT ${generated}/man-help/kestrune-cli CONTENT
       "#!/bin/sh\nexec '${packaging}/man/cli-help' '$<TARGET_FILE:kestrune-cli>' \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  add_custom_command(OUTPUT ${generated}/kestrune-cli.1
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/man-config
      COMMAND ${help2man_run} --include=${packaging}/man/kestrune-cli.h2m
              --output=${generated}/kestrune-cli.1 ${generated}/man-help/kestrune-cli
      DEPENDS kestrune-cli ${packaging}/man/cli-help ${packaging}/man/kestrune-cli.h2m
      COMMENT "Writing the manual page kestrune-cli.1 from kestrune-cli --help"
      VERBATIM)
  add_custom_command(OUTPUT ${generated}/kestrune-converter.1
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/man-config
      COMMAND ${help2man_run} --include=${packaging}/man/kestrune-converter.h2m
              --output=${generated}/kestrune-converter.1 $<TARGET_FILE:kestrune-converter>
      DEPENDS kestrune-converter ${packaging}/man/kestrune-converter.h2m
      COMMENT "Writing the manual page kestrune-converter.1 from kestrune-converter --help"
      VERBATIM)
  set(compressed)
  foreach(file ${generated}/kestrune-cli.1 ${generated}/kestrune-converter.1
          ${packaging}/changelog)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${generated}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
        COMMAND ${GZIP} -9nc ${file} > ${generated}/${name}.gz
        DEPENDS ${file})
    list(APPEND compressed ${generated}/${name}.gz)
  endforeach()
  add_custom_target(package_files ALL DEPENDS ${compressed})
  install(FILES ${generated}/kestrune-cli.1.gz ${generated}/kestrune-converter.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${packaging}/copyright ${generated}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${KESTRUNE_PACKAGE_NAME})
endif()

set(CPACK_PACKAGE_NAME ${KESTRUNE_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Drevanth LLC")
set(CPACK_PACKAGE_CONTACT "Drevanth LLC <kestrune@drevanth.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converts equipment register exports into the inventory master workbook")
# No line may start with a dot: Debian reads that as a control statement.
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop wizard and its command-line twin, kestrune-cli, that read the
equipment register a plant maintenance or register system exported (xlsx,
xlsm, xls, ods, csv and the HTML and text exports such systems write),
propose how its columns map onto the inventory master, let every choice be
corrected, and write the styled two-sheet inventory_master.xlsx.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kestrune Inventory Converter")
set(CPACK_PACKAGE_EXECUTABLES kestrune-converter "Kestrune Inventory Converter")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR NSIS WIX)
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/kestrune_icon.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/kestrune_icon.ico)
  set(CPACK_NSIS_INSTALLED_ICON_NAME bin/kestrune-converter.exe)
  set(CPACK_NSIS_MODIFY_PATH ON)
  set(CPACK_WIX_PRODUCT_ICON ${PROJECT_SOURCE_DIR}/kestrune_icon.ico)
  # Fixed for ever: it lets a newer installer replace an older one.
  set(CPACK_WIX_UPGRADE_GUID 4F22A075-1FBF-41EA-AF86-029851E87C13)
  set(CPACK_WIX_PROGRAM_MENU_FOLDER "Kestrune Inventory Converter")
elseif(APPLE)
  set(CPACK_GENERATOR DragNDrop)
  set(CPACK_DMG_VOLUME_NAME "Kestrune Inventory Converter")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends: comes from the libraries the programs link (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
