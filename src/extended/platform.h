// What the compiler offers the numeric code, asked once, for the sources
// and the tests alike.  Each macro is defined as 1 or 0, so that it is read
// with #if (a misspelt name is then caught by -Wundef, not taken as "no").
//
//   POLE_X87_LONG_DOUBLE       long double is the x87's 80-bit extended
//                              format and GNU inline assembly can reach
//                              the unit: g++ and clang on x86-64 and x86.
//                              0 with MSVC (a 64-bit long double), on
//                              AArch64 (binary128) and on Apple's arm64
//                              (a 64-bit long double).  A fact of the
//                              compiler: no option changes it, so that the
//                              tests can keep the x87 as their reference
//                              in every build.
//   POLE_NATIVE_EXTENDED       the formulas run on that long double: 1 when
//                              POLE_X87_LONG_DOUBLE is and POLE_SOFT_EXTENDED
//                              is not defined; else they run on the software
//                              type ext80 (ext80.h).
//   POLE_HAVE_INT128           unsigned __int128 is there to use: the
//                              compiler has it (g++ and clang on 64-bit
//                              targets) and POLE_NO_INT128 is not defined.
//                              POLE_NO_INT128 forces the portable 64-bit
//                              code, so that it is tested on a compiler that
//                              has both.
//   POLE_HAVE_GCC_BUILTINS     __builtin_clzll and the like are there to use:
//                              g++ and clang, unless POLE_NO_GCC_BUILTINS is
//                              defined, which takes the portable code, as
//                              MSVC does.
//
// Example: on Linux x86-64 with g++, POLE_X87_LONG_DOUBLE is 1,
// POLE_NATIVE_EXTENDED is 1 and POLE_HAVE_INT128 is 1; with
// -DPOLE_SOFT_EXTENDED -DPOLE_NO_INT128 they are 1, 0 and 0.
#ifndef POLE_EXTENDED_PLATFORM_H
#define POLE_EXTENDED_PLATFORM_H

#include <cfloat>

#if LDBL_MANT_DIG == 64 && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define POLE_X87_LONG_DOUBLE 1
#else
#define POLE_X87_LONG_DOUBLE 0
#endif

#if POLE_X87_LONG_DOUBLE && !defined(POLE_SOFT_EXTENDED)
#define POLE_NATIVE_EXTENDED 1
#else
#define POLE_NATIVE_EXTENDED 0
#endif

#if (defined(__GNUC__) || defined(__clang__)) && !defined(POLE_NO_GCC_BUILTINS)
#define POLE_HAVE_GCC_BUILTINS 1
#else
#define POLE_HAVE_GCC_BUILTINS 0
#endif

#if defined(__SIZEOF_INT128__) && !defined(POLE_NO_INT128)
#define POLE_HAVE_INT128 1
#else
#define POLE_HAVE_INT128 0
#endif

#endif
