// The precision of the x87 unit, on which long double arithmetic runs with
// g++ and clang on x86.
//
// Every formula of the simulation is evaluated in the 80-bit extended
// format, and the x87 rounds each result to the precision set in its
// control word: 64 bits as Linux starts a process, but a Windows process
// may start with 53 bits, the setting of Microsoft's runtime.  Then every
// long double result is rounded like a double and the trajectory changes:
// time 27.33 with step 0.01 gives 2733 steps instead of 2734.
//
//   x87_extended_ok()   true when 1 + 2^-63 differs from 1 in long double
//   x87_mend()          when it does not, sets the precision control to 64
//                       bits and returns true; otherwise changes nothing and
//                       returns false
//
// Where long double is not the x87 format (MSVC, where it is a double;
// aarch64, where it has 113 bits) x87_mend() changes nothing and returns
// false.
#ifndef POLE_EXTENDED_X87_H
#define POLE_EXTENDED_X87_H

bool x87_extended_ok();
bool x87_mend();

#endif
