# The WebAssembly programs beside a native build: the same sources
# configured with emscripten's toolchain in ${PROJECT_BINARY_DIR}/web and
# built with the native build (the sub-build's make joins the native one's
# jobs), so that build/web/pole.js and build/web/pole-worker.js are there
# for the tests and the page.  Nothing is downloaded.
find_program(POLE_EMCC emcc)
set(POLE_EMSCRIPTEN_TOOLCHAIN "" CACHE FILEPATH "emscripten's CMake toolchain file (found beside emcc when empty)")
set(toolchain "${POLE_EMSCRIPTEN_TOOLCHAIN}")
if(POLE_EMCC AND NOT toolchain)
  get_filename_component(emcc_real "${POLE_EMCC}" REALPATH)
  get_filename_component(emcc_dir "${emcc_real}" DIRECTORY)
  set(toolchain "${emcc_dir}/cmake/Modules/Platform/Emscripten.cmake")
endif()
if(NOT POLE_EMCC OR NOT EXISTS "${toolchain}")
  if(POLE_WEB STREQUAL "AUTO")
    message(STATUS "emscripten not found: no WebAssembly build (Debian: apt-get install emscripten)")
    return()
  endif()
  message(FATAL_ERROR "POLE_WEB is ON, but emcc or its toolchain file was not found (Debian: apt-get install emscripten)")
endif()
message(STATUS "emscripten found: ${PROJECT_BINARY_DIR}/web/pole.js and pole-worker.js are built with the program")

include(ExternalProject)
set(web_dir ${PROJECT_BINARY_DIR}/web)
ExternalProject_Add(pole_web
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${web_dir}
  PREFIX ${PROJECT_BINARY_DIR}/web-prefix
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_BUILD_TYPE=Release -DPOLE_SOFT_EXTENDED=ON
             -DPOLE_LIBEDIT=OFF -DPOLE_TESTS=OFF -DPOLE_BENCH=OFF
  INSTALL_COMMAND ""
  # Its own dependencies decide what is rebuilt.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${web_dir}/pole.js ${web_dir}/pole-worker.js)
set(POLE_WEB_WORKER_JS ${web_dir}/pole-worker.js)
set(POLE_WEB_NODE_JS ${web_dir}/pole.js)
