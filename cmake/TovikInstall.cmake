# Installation: the program folder stays together under <prefix>/lib/zorptovik/ (programs, the suite's
# shared libraries found through RPATH $ORIGIN, shipped data); launchers in <prefix>/bin are links to
# the programs, which find their data beside their real path. Desktop entries, the album MIME type and
# the icon go to <prefix>/share. `cpack -G DEB` packages the same tree.

include(GNUInstallDirs)

set(TOVIK_INSTALL_DIR lib/zorptovik)

get_property(tovik_programs GLOBAL PROPERTY TOVIK_PROGRAMS)
get_property(tovik_libraries GLOBAL PROPERTY TOVIK_LIBRARIES)
install(TARGETS ${tovik_libraries} LIBRARY DESTINATION ${TOVIK_INSTALL_DIR} COMPONENT Runtime)
install(TARGETS ${tovik_programs} RUNTIME DESTINATION ${TOVIK_INSTALL_DIR} COMPONENT Runtime)

# Shipped data produced into the build's program folder (data/, and folders other parts add there).
get_property(tovik_shipped_files GLOBAL PROPERTY TOVIK_SHIPPED_FILES)
install(FILES ${tovik_shipped_files} DESTINATION ${TOVIK_INSTALL_DIR} COMPONENT Runtime)
get_property(tovik_shipped_dirs GLOBAL PROPERTY TOVIK_SHIPPED_DIRS)
foreach(dir ${tovik_shipped_dirs})
  install(DIRECTORY ${dir} DESTINATION ${TOVIK_INSTALL_DIR} COMPONENT Runtime)
endforeach()

foreach(program ${tovik_programs})
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"../${TOVIK_INSTALL_DIR}/${program}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link}\")" COMPONENT Runtime)
  if(EXISTS ${CMAKE_SOURCE_DIR}/data/desktop/${program}.desktop)
    install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/zorptovik-album.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT Runtime)
install(FILES ${CMAKE_SOURCE_DIR}/mainwnd/icons/128.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME zorptovik.png COMPONENT Runtime)
# A direct install refreshes its prefix's MIME and desktop-entry caches, so that a file manager opens albums
# with the viewer at once; a package (DESTDIR set) leaves that to the system's triggers.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(tovik_update_mime update-mime-database)
    if(tovik_update_mime)
      execute_process(COMMAND \${tovik_update_mime} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\"
                      OUTPUT_QUIET ERROR_QUIET)
    endif()
    find_program(tovik_update_desktop update-desktop-database)
    if(tovik_update_desktop)
      execute_process(COMMAND \${tovik_update_desktop} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
                      OUTPUT_QUIET ERROR_QUIET)
    endif()
  endif()" COMPONENT Runtime)

# The package's documents: the copyright file, the changelog and a manual page per program, compressed
# as Debian wants them (gzip -9n: no name or time inside, so the bytes do not change from build to build).
set(TOVIK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(tovik_doc_dir ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${tovik_doc_dir})
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in ${tovik_doc_dir}/changelog @ONLY)
find_program(TOVIK_GZIP gzip REQUIRED)
function(tovik_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND ${TOVIK_GZIP} -9nc ${source} > ${output} DEPENDS ${source} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY TOVIK_PACKAGE_DOCS ${output})
endfunction()
tovik_gzip(${tovik_doc_dir}/changelog ${tovik_doc_dir}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${tovik_doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zorptovik COMPONENT Runtime)
foreach(program ${tovik_programs})
  tovik_gzip(${CMAKE_SOURCE_DIR}/data/man/${program}.1 ${tovik_doc_dir}/${program}.1.gz)
  install(FILES ${tovik_doc_dir}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
endforeach()
get_property(tovik_package_docs GLOBAL PROPERTY TOVIK_PACKAGE_DOCS)
add_custom_target(PackageDocs ALL DEPENDS ${tovik_package_docs})

set(CPACK_PACKAGE_NAME zorptovik)
set(CPACK_PACKAGE_VENDOR "Brevanix")
# The maker's contact, as the programs' information file gives it.
set(CPACK_PACKAGE_CONTACT "Brevanix <support@example.com>")
set(CPACK_PACKAGE_VERSION ${TOVIK_PACKAGE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Construction photo management suite")
# Lines of at most 80 characters, as the package's description shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A photo library for construction projects and its companion programs.\n"
       "ZorpTovik keeps each project's photos, information and reference drawings;\n"
       "imports from cards, drives, folders and scanners; edits, searches, prints\n"
       "and mails photos; and writes a project as electronic delivery media.\n"
       "TovikAlbum lays photos out into albums, Pagewalk shows albums as books, and\n"
       "Ostview shows the photos of a delivery medium.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, qt6-translations-l10n")
include(CPack)

# Installs this build into a temporary prefix and starts the main program from there.
if(TARGET ZorpTovik)
  add_test(NAME install_runs COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install_runs PROPERTIES TIMEOUT ${TOVIK_TEST_TIMEOUT})
  # The Debian package of the same tree, checked by lintian.
  add_test(NAME package_lints COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_lints PROPERTIES TIMEOUT ${TOVIK_TEST_TIMEOUT})
endif()
