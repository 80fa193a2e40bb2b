# The Windows release archive: `cpack -G ZIP` in a Windows build folder
# (the windows preset) writes pole-VERSION-win64.zip, one folder holding
#   pole.exe              the program, linked statically
#   README.txt            the README, UTF-8 with a byte-order mark and CRLF,
#                         which every Notepad opens right; README.ru.txt
#                         the Russian one
#   docs/*.txt            the docs pages the READMEs link, as texts the same
#                         way, with the pictures
#   README-windows.txt    how to start it there (packaging/README-windows.txt)
#   examples/*.txt        the example dialogues, with CRLF as a Windows
#                         editor writes them; examples/README.txt
#   pole-viewer.html      the viewer page with no data, when the build makes
#                         it: the file named by POLE_VIEWER_PAGE
#   pole-web.html         the program in a page, when the build makes it
#                         (a WebAssembly build found): POLE_WEB_PAGE
# The texts are made at configure time in windows-package/ of the build
# folder, and made again when their sources change.

set(POLE_WIN_STAGE ${PROJECT_BINARY_DIR}/windows-package)
string(ASCII 239 187 191 POLE_UTF8_BOM)

# pole_windows_text(SOURCE DEST [BOM]): SOURCE (LF or CRLF) as DEST with
# CRLF line ends, with a UTF-8 byte-order mark in front when BOM is given.
function(pole_windows_text source dest)
  cmake_parse_arguments(ARG "BOM" "" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  if(ARG_BOM)
    set(text "${POLE_UTF8_BOM}${text}")
  endif()
  file(WRITE ${dest} "${text}")
endfunction()

file(REMOVE_RECURSE ${POLE_WIN_STAGE})
configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
               ${POLE_WIN_STAGE}/README-windows.lf @ONLY)
pole_windows_text(${POLE_WIN_STAGE}/README-windows.lf ${POLE_WIN_STAGE}/README-windows.txt BOM)
pole_windows_text(${PROJECT_SOURCE_DIR}/README.md ${POLE_WIN_STAGE}/README.txt BOM)
pole_windows_text(${PROJECT_SOURCE_DIR}/README.ru.md ${POLE_WIN_STAGE}/README.ru.txt BOM)
file(GLOB POLE_DOC_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
foreach(page IN LISTS POLE_DOC_PAGES)
  get_filename_component(name ${page} NAME_WE)
  pole_windows_text(${page} ${POLE_WIN_STAGE}/docs/${name}.txt BOM)
endforeach()
# examples/README.txt speaks of what the archive holds: its start is
# Windows' own (pole.exe, the viewer page), the scenarios are the same.
file(READ ${PROJECT_SOURCE_DIR}/packaging/examples-windows.txt examples_start)
file(READ ${PROJECT_SOURCE_DIR}/examples/README.md examples_text)
string(FIND "${examples_text}" "<!-- The Windows archive" examples_cut)
if(examples_cut LESS 0)
  message(FATAL_ERROR "examples/README.md: the mark where the archive's text begins is missing")
endif()
string(SUBSTRING "${examples_text}" ${examples_cut} -1 examples_text)
string(REGEX REPLACE "^<!--[^\n]*-->\n" "" examples_text "${examples_text}")
file(WRITE ${POLE_WIN_STAGE}/examples-README.lf "${examples_start}${examples_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/examples-windows.txt
             ${PROJECT_SOURCE_DIR}/examples/README.md)
pole_windows_text(${POLE_WIN_STAGE}/examples-README.lf ${POLE_WIN_STAGE}/examples/README.txt BOM)
file(GLOB POLE_EXAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.txt)
foreach(example IN LISTS POLE_EXAMPLES)
  get_filename_component(name ${example} NAME)
  pole_windows_text(${example} ${POLE_WIN_STAGE}/examples/${name})
endforeach()

install(TARGETS pole RUNTIME DESTINATION .)
install(FILES ${POLE_WIN_STAGE}/README.txt ${POLE_WIN_STAGE}/README.ru.txt ${POLE_WIN_STAGE}/README-windows.txt
        DESTINATION .)
install(DIRECTORY ${POLE_WIN_STAGE}/docs/ DESTINATION docs)
install(FILES ${PROJECT_SOURCE_DIR}/docs/gyration.png ${PROJECT_SOURCE_DIR}/docs/gyration-viewer.png DESTINATION docs)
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
