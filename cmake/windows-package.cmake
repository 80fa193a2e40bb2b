# The Windows release archive: `cpack -G ZIP` in a Windows build folder
# (the windows preset) writes pole-VERSION-win64.zip, one folder holding
#   pole.exe              the program, linked statically
#   README.txt            the README, UTF-8 with a byte-order mark and CRLF,
#                         which every Notepad opens right; README.ru.txt
#                         the Russian one
#   docs/*.txt            the docs pages the READMEs link, as texts the same
#                         way, their links naming the .txt files, with the
#                         pictures
#   README-windows.txt    how to start it there (packaging/README-windows.txt)
#   examples/*.txt        the example dialogues, with CRLF as a Windows
#                         editor writes them; examples/README.txt
#   pole-viewer.html      the viewer page with no data, when the build makes
#                         it: the file named by POLE_VIEWER_PAGE
#   pole-web.html         the program in a page, when the build makes it
#                         (a WebAssembly build found): POLE_WEB_PAGE
# The texts are made at configure time in windows-package/ of the build
# folder (cmake/windows-texts.cmake), and made again when their sources
# change.

set(POLE_WIN_STAGE ${PROJECT_BINARY_DIR}/windows-package)
# The texts and pictures (cmake/windows-texts.cmake), also run on its own
# by the tests.
set(SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(STAGE ${POLE_WIN_STAGE})
set(VERSION ${PROJECT_VERSION})
include(${PROJECT_SOURCE_DIR}/cmake/windows-texts.cmake)
# The globs again, to configure anew when a page or an example comes or goes.
file(GLOB POLE_WIN_GLOBBED CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md
     ${PROJECT_SOURCE_DIR}/docs/*.png ${PROJECT_SOURCE_DIR}/examples/*.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/windows-texts.cmake)

install(TARGETS pole RUNTIME DESTINATION .)
install(FILES ${POLE_WIN_STAGE}/README.txt ${POLE_WIN_STAGE}/README.ru.txt ${POLE_WIN_STAGE}/README-windows.txt
        DESTINATION .)
install(DIRECTORY ${POLE_WIN_STAGE}/docs/ DESTINATION docs)
install(DIRECTORY ${POLE_WIN_STAGE}/examples/ DESTINATION examples)

# The viewer page, when the build makes one: looked at once the whole
# project is configured, whichever folder sets POLE_VIEWER_PAGE (a cache
# or top-level variable).
function(pole_windows_viewer_page)
  if(POLE_VIEWER_PAGE)
    install(FILES ${POLE_VIEWER_PAGE} DESTINATION .)
    message(STATUS "The Windows archive holds ${POLE_VIEWER_PAGE}")
  else()
    message(STATUS "No viewer page (POLE_VIEWER_PAGE): the Windows archive holds none")
  endif()
  if(POLE_WEB_PAGE)
    install(FILES ${POLE_WEB_PAGE} DESTINATION .)
    message(STATUS "The Windows archive holds ${POLE_WEB_PAGE}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL pole_windows_viewer_page)

set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME pole-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
