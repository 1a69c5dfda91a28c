# cmake --install build --prefix P:
#   P/bin/stonewick                 the launcher (runs the game in the player's data folder)
#   P/bin/stonewick-server, -level, -objdump, -view, -resgen, -screenshot
#   P/lib/stonewick/stonewick       the game itself
#   P/share/stonewick/resources/    images, sounds and music
#   P/share/applications/stonewick.desktop and the icon in P/share/icons/hicolor/64x64/apps/
install(TARGETS stonewick RUNTIME DESTINATION lib/stonewick)
install(TARGETS stonewick-server stonewick-level stonewick-objdump stonewick-view stonewick-resgen
                stonewick-screenshot RUNTIME DESTINATION bin)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/cmake/stonewick-launcher.sh DESTINATION bin RENAME stonewick)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION share/stonewick/resources
        PATTERN preview.png EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icon.png DESTINATION share/icons/hicolor/64x64/apps
        RENAME stonewick.png)
# The desktop entry names the launcher by its installed path, known only at install time.
install(CODE [[
  set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/stonewick.desktop")
  file(WRITE "${entry}" "[Desktop Entry]
Type=Application
Name=Stonewick
Comment=Build and explore a world of blocks
Exec=${CMAKE_INSTALL_PREFIX}/bin/stonewick
Icon=stonewick
Terminal=false
Categories=Game;
")
  message(STATUS "Installing: ${entry}")
]])
