# Installs what packaging/ installs (desktop entries, icons, AppStream description, xscreensaver's
# description, man pages, guide) into a fresh prefix and checks it with the desktop's own validators.
# Runs the packaging folder's install script alone: no install manifest is written, so the one that
# `cmake --install build` left for the uninstall target stays as it was.
#   cmake -DBUILD=<build folder> -DPREFIX=<temporary prefix> -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
set(manifest ${BUILD}/install_manifest.txt)
if(EXISTS ${manifest})
  file(SHA256 ${manifest} manifest_before)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DCMAKE_INSTALL_PREFIX=${PREFIX} -P ${BUILD}/packaging/cmake_install.cmake
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the install into ${PREFIX} failed")
endif()

set(share ${PREFIX}/share)
foreach(desktop ${share}/applications/tessaloom-settings.desktop ${share}/applications/screensavers/tessaloom.desktop)
  execute_process(COMMAND desktop-file-validate ${desktop} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR out MATCHES "error:|warning:")
    message(FATAL_ERROR "desktop-file-validate ${desktop}:\n${out}")
  endif()
  file(STRINGS ${desktop} icon REGEX "^Icon=")
  if(NOT icon STREQUAL "Icon=tessaloom")
    message(FATAL_ERROR "${desktop} names the icon '${icon}', not the installed one")
  endif()
endforeach()

file(GLOB metainfo ${share}/metainfo/*.metainfo.xml)
if(NOT metainfo)
  message(FATAL_ERROR "no AppStream metainfo file in ${share}/metainfo")
endif()
execute_process(COMMAND appstreamcli validate --no-net ${metainfo} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate ${metainfo}:\n${out}")
endif()

set(svg ${share}/icons/hicolor/scalable/apps/tessaloom.svg)
set(png ${share}/icons/hicolor/256x256/apps/tessaloom.png)
file(READ ${svg} text LIMIT 200)
if(NOT text MATCHES "<svg")
  message(FATAL_ERROR "${svg} is not an SVG picture")
endif()
# The PNG signature, then the IHDR chunk: width and height 256.
file(READ ${png} header HEX LIMIT 24)
if(NOT header STREQUAL "89504e470d0a1a0a0000000d494844520000010000000100")
  message(FATAL_ERROR "${png} is not a 256 x 256 PNG picture (${header})")
endif()

file(READ ${share}/xscreensaver/config/tessaloom.xml xml)
if(NOT xml MATCHES "arg-set=\"-fps\"")
  message(FATAL_ERROR "the xscreensaver description offers no frame-rate counter")
endif()

if(EXISTS ${manifest})
  file(SHA256 ${manifest} manifest_after)
  if(NOT manifest_before STREQUAL manifest_after)
    message(FATAL_ERROR "the install changed ${manifest}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
