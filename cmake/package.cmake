# The Debian package (cpack -G DEB): its Depends come from the shared libraries the
# programs link (dpkg-shlibdeps), its licence is Apache-2.0 (SPDX identifier in the
# description's last line and in /usr/share/doc/orbenal/copyright).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbenal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orbenal developers")
set(CPACK_PACKAGE_CONTACT "Orbenal developers <dev@orbenal.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clean up tandem mass-spectrometry peak lists")
set(CPACK_PACKAGE_DESCRIPTION
  "Orbenal MGF Filter reads MGF files and their MGX extension, accepts or rejects scans,
keeps the most intense peaks of each scan, applies an m/z inclusion/exclusion list,
profiles noise peaks, and converts mzXML into MGX. It has a command line for
pipelines (orbenal) and a window (orbenal-gui).
SPDX-License-Identifier: Apache-2.0")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the window system's plugin at run time, out of dpkg-shlibdeps' sight.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://orbenal.invalid/)
set(CPACK_STRIP_FILES ON)
include(CPack)
