# The texts of the Windows release archive, staged in the folder STAGE
# from the sources in SOURCE_DIR for the archive of version VERSION:
#   README.txt, README.ru.txt  the READMEs
#   README-windows.txt         how to start it there (packaging/README-windows.txt)
#   docs/*.txt, docs/*.png     the docs pages as texts, with their pictures
#   examples/*.txt             the example dialogues
#   examples/README.txt        its start Windows' own (packaging/examples-windows.txt)
# Every text has CRLF line ends, the READMEs and the pages a UTF-8
# byte-order mark, which every Notepad opens right.  The archive holds the
# pages as .txt, so their links name the .txt files (a text has no
# headings to link, so a "#part" is left out), and a link into the sources
# that the archive does not hold (../tools/viewer/) keeps its words only.
#
# Included by windows-package.cmake at configure time, and run on its own
# by the tests (tests/windows_texts_test.py):
#   cmake -DSOURCE_DIR=. -DSTAGE=/tmp/stage -DVERSION=1.0.0 -P cmake/windows-texts.cmake

string(ASCII 239 187 191 POLE_UTF8_BOM)

# pole_windows_depends(FILE...): the build is configured again when one changes.
function(pole_windows_depends)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
  endif()
endfunction()

# pole_windows_text(SOURCE DEST [BOM] [LINKS]): SOURCE (LF or CRLF) as DEST
# with CRLF line ends, with a UTF-8 byte-order mark in front when BOM is
# given; LINKS: Markdown whose links are made the archive's.
function(pole_windows_text source dest)
  cmake_parse_arguments(ARG "BOM;LINKS" "" "" ${ARGN})
  pole_windows_depends(${source})
  file(READ ${source} text)
  if(ARG_LINKS)
    string(REGEX REPLACE "\\[([^]\n]*)\\]\\(\\.\\./(tools|src|tests|bench|fuzz|cmake|packaging|\\.ci)/[^)\n]*\\)"
           "\\1" text "${text}")
    string(REGEX REPLACE "\\]\\(([^):#\n]*)\\.md(#[^)\n]*)?\\)" "](\\1.txt)" text "${text}")
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  if(ARG_BOM)
    set(text "${POLE_UTF8_BOM}${text}")
  endif()
  file(WRITE ${dest} "${text}")
endfunction()

file(REMOVE_RECURSE ${STAGE})
set(PROJECT_VERSION ${VERSION})
configure_file(${SOURCE_DIR}/packaging/README-windows.txt ${STAGE}/README-windows.lf @ONLY)
pole_windows_depends(${SOURCE_DIR}/packaging/README-windows.txt)
pole_windows_text(${STAGE}/README-windows.lf ${STAGE}/README-windows.txt BOM)
file(REMOVE ${STAGE}/README-windows.lf)
pole_windows_text(${SOURCE_DIR}/README.md ${STAGE}/README.txt BOM LINKS)
pole_windows_text(${SOURCE_DIR}/README.ru.md ${STAGE}/README.ru.txt BOM LINKS)
file(GLOB POLE_DOC_PAGES ${SOURCE_DIR}/docs/*.md)
foreach(page IN LISTS POLE_DOC_PAGES)
  get_filename_component(name ${page} NAME_WE)
  pole_windows_text(${page} ${STAGE}/docs/${name}.txt BOM LINKS)
endforeach()
file(GLOB POLE_DOC_PICTURES ${SOURCE_DIR}/docs/*.png)
file(COPY ${POLE_DOC_PICTURES} DESTINATION ${STAGE}/docs)
# examples/README.txt speaks of what the archive holds: its start is
# Windows' own (pole.exe, the viewer page), the scenarios are the same.
file(READ ${SOURCE_DIR}/packaging/examples-windows.txt examples_start)
file(READ ${SOURCE_DIR}/examples/README.md examples_text)
string(FIND "${examples_text}" "<!-- The Windows archive" examples_cut)
if(examples_cut LESS 0)
  message(FATAL_ERROR "examples/README.md: the mark where the archive's text begins is missing")
endif()
string(SUBSTRING "${examples_text}" ${examples_cut} -1 examples_text)
string(REGEX REPLACE "^<!--[^\n]*-->\n" "" examples_text "${examples_text}")
file(WRITE ${STAGE}/examples-README.lf "${examples_start}${examples_text}")
pole_windows_depends(${SOURCE_DIR}/packaging/examples-windows.txt ${SOURCE_DIR}/examples/README.md)
pole_windows_text(${STAGE}/examples-README.lf ${STAGE}/examples/README.txt BOM LINKS)
file(REMOVE ${STAGE}/examples-README.lf)
file(GLOB POLE_EXAMPLES ${SOURCE_DIR}/examples/*.txt)
foreach(example IN LISTS POLE_EXAMPLES)
  get_filename_component(name ${example} NAME)
  pole_windows_text(${example} ${STAGE}/examples/${name})
endforeach()
