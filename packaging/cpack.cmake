# The Debian package (cpack -G DEB in the build folder; scripts/package.sh does it all). Its
# run-time dependencies come from the libraries the binary links (dpkg-shlibdeps), plus Qt's
# own translations, which the program loads for its Chinese window's standard dialogs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvelview3d)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QuorvelView3D developers")
set(CPACK_PACKAGE_CONTACT "QuorvelView3D maintainers <maintainers@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and configuration tool for LDS network LiDAR sensors")
set(CPACK_PACKAGE_DESCRIPTION
    "QuorvelView3D is a desktop viewer and configuration tool for the LDS-Fenk-U,
LDS-Raxo-E, LDS-Raxo-S and LDS-Vimo-E network LiDAR sensors and the Algorithm
Box edge unit. It hears the devices' heartbeats on the local network, shows
the live point cloud in a 3D view or a 2D radar view, configures the devices,
records their raw traffic and plays back recordings, pcap captures, LAS and
PCD files. Its window is in English or Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qttranslations5-l10n")
# Arial is Liberation Sans here, the Chinese window needs a CJK font, and a new box address is
# checked with ping.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-noto-cjk | fonts-wqy-zenhei, iputils-ping")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
