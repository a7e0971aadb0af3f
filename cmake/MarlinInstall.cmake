# What `cmake --install` and the Debian package put where:
#   bin/marlin, bin/prc-info
#   lib/marlin/  A3DLIB.dll, ZRLib80.dll, MRVGUI80.dll, libmarlin-win32.so
#   lib/marlin/plug_ins/  Marlin.api, Marlin.chm
#   share/man/man1/  marlin.1.gz, prc-info.1.gz
# Every installed binary finds what it links through a RUNPATH relative to itself ($ORIGIN),
# never through a path of the build. Test programs and test modules are not installed.

set(MARLIN_INSTALL_PLUGINDIR ${MARLIN_INSTALL_PRIVATEDIR}/plug_ins)

# The host in bin/ reaches the shared platform layer in the private folder.
set_target_properties(marlin PROPERTIES INSTALL_RPATH "$ORIGIN/${MARLIN_PRIVATE_DIR_FROM_BIN}")
# The stand-in DLLs and the platform layer sit side by side.
foreach(module sdk_win32 a3dlib zrlib mrvgui)
  set_target_properties(${module} PROPERTIES INSTALL_RPATH "$ORIGIN")
endforeach()
# Marlin.api already carries $ORIGIN/.. (plugin/CMakeLists.txt), in the build as installed.

install(TARGETS marlin prc-info RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS sdk_win32 a3dlib zrlib mrvgui
  LIBRARY DESTINATION ${MARLIN_INSTALL_PRIVATEDIR} NAMELINK_SKIP)
install(TARGETS marlin_plugin LIBRARY DESTINATION ${MARLIN_INSTALL_PLUGINDIR})
if(TARGET marlin_help)
  install(FILES ${MARLIN_PLUGIN_DIR}/Marlin.chm DESTINATION ${MARLIN_INSTALL_PLUGINDIR})
endif()

# The ParaView reader plug-in: loaded from here with Tools > Manage Plugins.
install(FILES ${PROJECT_SOURCE_DIR}/paraview/marlin_pdf_reader.py
  DESTINATION ${CMAKE_INSTALL_DATADIR}/marlin/paraview)
