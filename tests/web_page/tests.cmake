# The page's tests, included from tools/web/CMakeLists.txt: its pure
# modules with node --test, and pole-web.html in Chromium driven by
# Selenium against the native program (web_test.sh). Label pages; 77 is a
# skip (node, Chromium, Selenium or the page missing).
enable_testing()
file(GLOB web_module_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/web_page/*.test.js)
add_test(NAME web_page_module
         COMMAND sh -c "command -v node > /dev/null || { echo 'node is not installed (Debian: nodejs): skipped'; exit 77; }; exec node --test \"$@\"" sh ${web_module_tests})
set_tests_properties(web_page_module PROPERTIES SKIP_RETURN_CODE 77 LABELS pages)
# The browser's test compares with the native program: in the WebAssembly
# build's own folder there is none, and the test is left to the native build.
if(NOT EMSCRIPTEN AND TARGET pole)
  add_test(NAME web_page_browser
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/web_page/web_test.sh $<TARGET_FILE:pole> ${PROJECT_SOURCE_DIR} "${POLE_WEB_PAGE}")
  set_tests_properties(web_page_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200 LABELS pages)
  # The dialogue as a person has it: slips, a paste, Ctrl-C, a new dialogue,
  # the language switched, answers shared offline (tests/web_dialogue.py).
  add_test(NAME web_page_dialogue
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/web_page/web_test.sh $<TARGET_FILE:pole> ${PROJECT_SOURCE_DIR} "${POLE_WEB_PAGE}" web_dialogue.py)
  set_tests_properties(web_page_dialogue PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200 LABELS pages)
endif()
