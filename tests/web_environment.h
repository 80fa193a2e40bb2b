// The tests of the WebAssembly program run by node: skipped as a whole
// (every test reported as skipped) when node is not installed or the web
// build has not made pole.js.
#ifndef POLE_TESTS_WEB_ENVIRONMENT_H
#define POLE_TESTS_WEB_ENVIRONMENT_H

// The command that runs pole.js with node (tests/CMakeLists.txt writes it).
#ifndef POLE_WEB_RUNNER
#error POLE_WEB_RUNNER must name the script that runs pole.js with node
#endif

#endif
