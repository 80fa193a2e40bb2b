# The WebAssembly build (emscripten's toolchain), from the same sources and
# the same pole_program() as every other variant.  WebAssembly has no x87
# format (its long double is binary128 in software), so the formulas run on
# the software extended type, with unsigned __int128, which clang has for
# wasm32.  Two programs:
#   pole.js         the program for node: `node pole.js < answers.txt` is
#                   `pole < answers.txt`, with the working folder's real
#                   Zapis.txt (NODERAWFS) and the exit status passed on;
#   pole-worker.js  the program for the page, run in a Web Worker: one file
#                   (the WebAssembly inlined), its console and its answers
#                   the page's messages (tools/web/worker-glue.js), its
#                   Zapis.txt in memory and sent to the page as it grows.
if(NOT POLE_SOFT_EXTENDED)
  message(FATAL_ERROR "The WebAssembly build needs -DPOLE_SOFT_EXTENDED=ON (the web preset sets it)")
endif()

# emcc runs its JavaScript optimiser under node, which finds Debian's
# node-acorn only through NODE_PATH.  Only the link runs it.
set(POLE_WEB_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=/usr/share/nodejs:$ENV{NODE_PATH}")

# Both programs: the whole program in one file, memory that grows with what
# a run keeps (the page's Zapis.txt), the runtime ended by exit() so that
# the C++ streams are flushed and the status reaches the caller.
set(POLE_WEB_LINK_OPTIONS
    -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    # The program's deepest stack is the dialogue's few frames and the
    # number format's buffers: 1 MiB leaves far more than it needs.
    -sTOTAL_STACK=1048576)

set_target_properties(pole PROPERTIES CXX_LINKER_LAUNCHER "${POLE_WEB_LINKER_LAUNCHER}")
# node only: the host's files directly (NODERAWFS), the WebAssembly
# compiled before main() runs (no fetch(), which node 18 and later would
# try on the inlined file).
# node's environment variables are the program's (src/web/node-environment.js).
set(POLE_NODE_PRE_JS ${PROJECT_SOURCE_DIR}/src/web/node-environment.js)
target_link_options(pole PRIVATE ${POLE_WEB_LINK_OPTIONS} -sENVIRONMENT=node -sNODERAWFS=1
                    -sWASM_ASYNC_COMPILATION=0 --pre-js ${POLE_NODE_PRE_JS})
set_property(TARGET pole APPEND PROPERTY LINK_DEPENDS ${POLE_NODE_PRE_JS})

# The page: the dialogue's units built for its console (POLE_WEB_PAGE in
# konsol.cpp and status_line.cpp), everything else as in pole.js.
pole_library(poledialog_page ${POLE_DIALOG_SOURCES})
target_link_libraries(poledialog_page PUBLIC polefile)
target_compile_definitions(poledialog_page PRIVATE POLE_WEB_PAGE)
pole_dialog_options(poledialog_page)
pole_program(pole-worker DIALOG poledialog_page)
target_compile_definitions(pole-worker PRIVATE POLE_WEB_PAGE)
set(POLE_WORKER_GLUE ${PROJECT_SOURCE_DIR}/tools/web/worker-glue.js)
set_target_properties(pole-worker PROPERTIES CXX_LINKER_LAUNCHER "${POLE_WEB_LINKER_LAUNCHER}"
                      LINK_DEPENDS ${POLE_WORKER_GLUE})
# A typed answer waits for the page's message: the one import that returns
# later (an EM_ASYNC_JS function of konsol.cpp) goes through Asyncify,
# which instruments only the functions that can reach it: the step loop's
# arithmetic calls nothing indirect and stays as it is.
target_link_options(pole-worker PRIVATE ${POLE_WEB_LINK_OPTIONS}
                    -sENVIRONMENT=worker -sMODULARIZE=1 -sEXPORT_NAME=createPole
                    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
                    -sINVOKE_RUN=0 "-sEXPORTED_RUNTIME_METHODS=[\"ccall\",\"FS\",\"PATH\",\"PATH_FS\"]"
                    --extern-post-js ${POLE_WORKER_GLUE})

add_custom_target(pole_web DEPENDS pole pole-worker)
set(POLE_WEB_WORKER_JS ${CMAKE_CURRENT_BINARY_DIR}/pole-worker.js)
set(POLE_WEB_NODE_JS ${CMAKE_CURRENT_BINARY_DIR}/pole.js)

# The web build's own checks, with node: pole.js and the page's worker on
# the examples, each trajectory the file kept beside the tests.  (Beside a
# native build, tests/CMakeLists.txt compares both with the native program.)
enable_testing()
set(node_check "command -v node > /dev/null || { echo 'node is not installed (Debian: nodejs): skipped'; exit 77; }")
foreach(example gyration exb-drift point-orbit inverse-square)
  add_test(NAME web_example_${example}
           COMMAND sh -c "${node_check}; d=$(mktemp -d) && cd \"$d\" && node \"$1\" < \"$2\" > /dev/null && cmp Zapis.txt \"$3\"; s=$?; rm -rf \"$d\"; exit $s"
                   sh ${POLE_WEB_NODE_JS} ${PROJECT_SOURCE_DIR}/examples/${example}.txt
                   ${PROJECT_SOURCE_DIR}/tests/expected/${example}.zapis)
  set_tests_properties(web_example_${example} PROPERTIES SKIP_RETURN_CODE 77 LABELS pages)
endforeach()
add_test(NAME web_worker_examples
         COMMAND sh -c "${node_check}; exec node --test --test-name-pattern=examples ${PROJECT_SOURCE_DIR}/tests/web_worker/")
set_tests_properties(web_worker_examples PROPERTIES SKIP_RETURN_CODE 77 LABELS pages
                     ENVIRONMENT "POLE_WORKER_JS=${POLE_WEB_WORKER_JS}")
