# The Debian package of the program, built by CPack into build/package/ (scripts/package.sh, or
# `cpack -G DEB` in the build folder): quorp and quorp-say under /usr with their desktop entry, icons, man pages, copyright and changelog.
# Its dependencies are found by dpkg-shlibdeps. `setup` looks for it beside itself under QUORP_PACKAGE_FILE_NAME.

find_program(QUORP_DPKG dpkg)
if(QUORP_DPKG)
    execute_process(COMMAND ${QUORP_DPKG} --print-architecture OUTPUT_VARIABLE QUORP_DEB_ARCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
    set(QUORP_DEB_ARCH amd64)
endif()
set(QUORP_PACKAGE_FILE_NAME "quorp_${PROJECT_VERSION}_${QUORP_DEB_ARCH}.deb")
# The package and setup land together in build/package/, ready to be handed out as they are.
set(QUORP_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGE_DIRECTORY ${QUORP_PACKAGE_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Quorp makers <quorp@quorp.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "talking cartoon head that lives in the system tray")
# Lines of the extended description stay under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Quorp is a desktop companion: a cartoon head that lives in the system tray\n"
    "and pops up in a corner of the screen to speak, with the espeak-ng speech\n"
    "engine, while its mouth follows the speech. It says random phrases from an\n"
    "editable phrase book, the time, a weather report, the titles of certain\n"
    "windows as they open, and any text another program hands it with quorp-say.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME quorp_${PROJECT_VERSION}_${QUORP_DEB_ARCH})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME ${QUORP_PACKAGE_FILE_NAME})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUORP_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quorp.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's X11 platform plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Man pages, the copyright file and the changelog, compressed as Debian keeps them.
set(quorp_doc_dir ${PROJECT_BINARY_DIR}/package-docs)
set(quorp_compressed "")
foreach(page quorp.1 quorp-say.1)
    add_custom_command(OUTPUT ${quorp_doc_dir}/${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${quorp_doc_dir}
        COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/${page} > ${quorp_doc_dir}/${page}.gz
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}
        VERBATIM)
    list(APPEND quorp_compressed ${quorp_doc_dir}/${page}.gz)
    install(FILES ${quorp_doc_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_command(OUTPUT ${quorp_doc_dir}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${quorp_doc_dir}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/changelog > ${quorp_doc_dir}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/changelog
    VERBATIM)
list(APPEND quorp_compressed ${quorp_doc_dir}/changelog.gz)
add_custom_target(quorp_package_docs ALL DEPENDS ${quorp_compressed})
install(FILES ${quorp_doc_dir}/changelog.gz docs/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorp)

include(CPack)
