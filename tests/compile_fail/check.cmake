# One case of the narrowing test (ext80_narrowing.cpp), run with cmake -P:
#   cmake -DCOMPILER=c++ -DSOURCE=ext80_narrowing.cpp -DINCLUDE=src -DTRAP=n
#         [-DSOFT=ON] -P check.cmake
# TRAP 0 must compile (SOFT=ON: on the software extended type); TRAP n must
# fail with an error about a conversion on the line marked "trap n", so
# that a failure for any other reason (a missing header, a slip in the
# test) does not pass.
set(flags -std=c++17 -fsyntax-only -Wall -Wextra -Wshadow -Werror -I${INCLUDE} -DPOLE_TRAP=${TRAP})
if(SOFT)
  list(APPEND flags -DPOLE_SOFT_EXTENDED)
endif()
execute_process(COMMAND ${COMPILER} ${flags} ${SOURCE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)

if(TRAP EQUAL 0)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the explicit narrowings do not compile:\n${out}")
  endif()
  message(STATUS "compiles, as it must")
  return()
endif()

file(STRINGS ${SOURCE} lines)
set(number 0)
set(trap_line "")
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "// trap ${TRAP}$")
    set(trap_line ${number})
  endif()
endforeach()
if(trap_line STREQUAL "")
  message(FATAL_ERROR "no line marked \"trap ${TRAP}\" in ${SOURCE}")
endif()

get_filename_component(name ${SOURCE} NAME)
if(status EQUAL 0)
  message(FATAL_ERROR "trap ${TRAP} (line ${trap_line}) compiles: an ext80 narrows silently")
endif()
# The error names ext80 and a conversion: g++ "cannot convert 'ext80' to
# 'double'", "invalid user-defined conversion from 'ext80' to 'bool'";
# clang "no viable conversion from 'ext80' to 'double'", "assigning to
# 'double' from incompatible type 'ext80'", "value of type 'ext80' is not
# contextually convertible to 'bool'".
set(error "")
if(out MATCHES "${name}:${trap_line}:[0-9]+: error: ([^\n]*)")
  set(error "${CMAKE_MATCH_1}")
endif()
if(NOT error MATCHES "ext80" OR NOT error MATCHES "conver|incompatible")
  message(FATAL_ERROR "trap ${TRAP} fails, but not with a conversion error on line ${trap_line}:\n${out}")
endif()
message(STATUS "trap ${TRAP} (line ${trap_line}) is rejected, as it must be")
