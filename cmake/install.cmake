# Installing: the five programs in bin/, the player's packaged data (read-only; the player runs on a
# copy of it in the persistent folder), the demo back end's data, a desktop entry and its icon.
# CPack turns the same tree into a Debian package: cpack -G DEB in the build folder.
include(GNUInstallDirs)

set(VESTRO_PROGRAMS vestro vestro-sim vestro-backend vestro-bundle vestro-dataset)
foreach(program IN LISTS VESTRO_PROGRAMS)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/app/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vestro/data
  PATTERN "README.md" EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/demo/backend/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vestro/demo-backend
  PATTERN "*.sh" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/app/player/vestro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/app/player/vestro.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_PACKAGE_NAME vestro)
set(CPACK_PACKAGE_VENDOR "Vestro")
set(CPACK_PACKAGE_CONTACT "Vestro developers <dev@vestro.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "T-shirt prints that come to life: AR player, catalogue and tools")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The shared libraries the programs link come from dpkg-shlibdeps; what they open at run time
# (the Mesa drivers behind EGL and GL, the interface font) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl-mesa0, libgl1-mesa-dri, fonts-dejavu-core")
include(CPack)
