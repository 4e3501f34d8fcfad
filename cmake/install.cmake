# Installation layout (GNUInstallDirs under CMAKE_INSTALL_PREFIX; DESTDIR is
# honoured by cmake --install) and the Debian package made from it by CPack.
include(GNUInstallDirs)

set(TAVRIN_PACKAGE_NAME "tavrin-health")

# Installs a roff manual page, compressed at build time, into the section its
# file name ends with.
function(tavrin_install_manual_page page)
  get_filename_component(name "${page}" NAME)
  string(REGEX MATCH "[1-9]$" section "${name}")
  set(copy "${CMAKE_CURRENT_BINARY_DIR}/man/${name}")
  add_custom_command(
    OUTPUT "${copy}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${page}" "${copy}"
    COMMAND gzip -9nf "${copy}"
    DEPENDS "${page}"
    COMMENT "Compressing the manual page ${name}")
  add_custom_target("manual_page_${name}" ALL DEPENDS "${copy}.gz")
  install(FILES "${copy}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${section}")
endfunction()

# The copyright notice and the changelog (compressed, as Debian keeps it).
function(tavrin_install_package_documents)
  set(doc_dir "${CMAKE_INSTALL_DATADIR}/doc/${TAVRIN_PACKAGE_NAME}")
  set(changelog "${PROJECT_BINARY_DIR}/packaging/changelog")
  add_custom_command(
    OUTPUT "${changelog}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/packaging/changelog" "${changelog}"
    COMMAND gzip -9nf "${changelog}"
    DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog"
    COMMENT "Compressing the changelog")
  add_custom_target(package_changelog ALL DEPENDS "${changelog}.gz")
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${changelog}.gz" DESTINATION "${doc_dir}")
endfunction()

# The Debian package: cpack --preset release, after the release build.
macro(tavrin_configure_package)
  set(CPACK_GENERATOR "DEB")
  set(CPACK_PACKAGE_NAME "${TAVRIN_PACKAGE_NAME}")
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
  set(CPACK_PACKAGE_VENDOR "Tavrin Health")
  set(CPACK_PACKAGE_CONTACT "Tavrin Health developers <developers@tavrin.health>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop screening-adherence workbench")
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "${TAVRIN_PACKAGE_NAME}")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
  set(CPACK_DEBIAN_PACKAGE_SECTION "science")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tavrin.health/")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # CPack takes the architecture from dpkg --print-architecture.
  # The summary is the package's synopsis; this its long description.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Tavrin Health shows which patients of a primary-care panel are due or\n"
      "overdue for which cancer screening, why, and how urgent each gap is, and\n"
      "keeps a log of the outreach made. The package holds the desktop program\n"
      "tavrin-health and the command-line tool tavrin-panel, which prints the\n"
      "same work queue as a table, CSV or JSON.")
  string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
  include(CPack)
endmacro()
