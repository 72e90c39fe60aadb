# The picture is defined by float roundings: every stored wave quantity is
# rounded to float where it is stored, every formula evaluated in double.
# A target that evaluates float and double arithmetic in wider registers
# (FLT_EVAL_METHOD other than 0, as x87 does) keeps those intermediates
# unrounded, and GCC's C++ front end drops even explicit casts there. This
# finds the flags that restore the roundings, or stops.
#
# Result: the interface target ripples_float_eval, and the same flags in
# RIPPLES_FLOAT_EVAL_FLAGS; link the arithmetic's library to it PUBLIC. With
# x87's flags it also defines RIPPLES_DOUBLES_ROUNDED for the core's check.
include(CheckCXXSourceCompiles)
include(CheckCXXSourceRuns)
include(CMakePushCheckState)

option(RIPPLES_SSE2_MATH
       "On x87 targets, do float arithmetic in SSE2 (drops processors without SSE2)" OFF)

set(_eval_0 "static_assert(__FLT_EVAL_METHOD__ == 0, \"wide evaluation\");\nint main() { return 0; }\n")
set(_sse2_baseline "#ifndef __SSE2__\n#error no SSE2\n#endif\nint main() { return 0; }\n")
set(_x87 "static_assert(__FLT_EVAL_METHOD__ == 2, \"not x87\");\n#if !defined(__i386__) && !defined(__x86_64__)\n#error not x86\n#endif\nint main() { return 0; }\n")
# A wrap length the x87 stack gets wrong: 4320 / 1053 rounded to float,
# times 1053, is 4320.00048828125; unrounded the product is 4320.
set(_roundings [=[
static float periods(float period) { return static_cast<float>(4320.0 / double(period)); }
static float wrap(float period) { return static_cast<float>(double(periods(period)) * double(period)); }
int main()
{
    volatile float period = 1053.0f;
    return wrap(period) == 4320.00048828125f ? 0 : 1;
}
]=])

# Try SOURCE with FLAGS, the result in VAR: COMPILES compiles and links it
# (warnings as errors), RUNS also runs it, at -O2 as the program is built.
function(_float_eval_try var how source flags)
  cmake_push_check_state(RESET)
  set(CMAKE_REQUIRED_QUIET ON)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${flags})
  separate_arguments(CMAKE_REQUIRED_LINK_OPTIONS)
  if(how STREQUAL "RUNS")
    set(CMAKE_REQUIRED_FLAGS "-O2 ${flags}")
    check_cxx_source_runs("${source}" ${var})
  else()
    set(CMAKE_REQUIRED_FLAGS "${flags} -Werror")
    check_cxx_source_compiles("${source}" ${var})
  endif()
  cmake_pop_check_state()
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()

function(_float_eval_check var source flags)
  _float_eval_try(${var} COMPILES "${source}" "${flags}")
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()

# Run the rounding check with FLAGS where the target's programs can be run
# here (natively or under CMAKE_CROSSCOMPILING_EMULATOR); elsewhere the unit
# tests check the same roundings.
function(_float_eval_run var flags)
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${var} 1 PARENT_SCOPE)
    return()
  endif()
  _float_eval_try(${var} RUNS "${_roundings}" "${flags}")
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()

set(RIPPLES_FLOAT_EVAL_FLAGS "")
set(_defines "")
_float_eval_check(RIPPLES_FLT_EVAL_METHOD_0 "${_eval_0}" "")
if(NOT RIPPLES_FLT_EVAL_METHOD_0)
  _float_eval_check(RIPPLES_FLT_EVAL_X87 "${_x87}" "")
  _float_eval_check(RIPPLES_SSE2_BASELINE "${_sse2_baseline}" "")
  if(NOT RIPPLES_FLT_EVAL_X87)
    message(FATAL_ERROR
      "This target evaluates floating point in wider precision (FLT_EVAL_METHOD is not 0) "
      "and is not x87, so no known flags restore the float roundings the picture is "
      "defined by. A build here would show a wrong picture.")
  endif()
  if(RIPPLES_SSE2_BASELINE OR RIPPLES_SSE2_MATH)
    # SSE2 arithmetic rounds every operation to its own type.
    set(_flags "-msse2 -mfpmath=sse")
    set(_run RIPPLES_ROUNDINGS_SSE2)
    _float_eval_check(RIPPLES_FLT_EVAL_SSE2 "${_eval_0}" "${_flags}")
    set(_ok ${RIPPLES_FLT_EVAL_SSE2})
  else()
    # x87 without SSE2 (Debian's i386 baseline): store every float value
    # to memory, which rounds it, and compute in 53-bit precision so that
    # double results are not rounded twice (80 bits, then 64).
    set(_flags "-ffloat-store -mpc64")
    set(_run RIPPLES_ROUNDINGS_FLOAT_STORE)
    # FLT_EVAL_METHOD stays 2 with them: tell the core's check
    # (src/core/double_double.h) that double operations round to 53 bits.
    set(_defines RIPPLES_DOUBLES_ROUNDED)
    _float_eval_check(RIPPLES_FLOAT_STORE "${_x87}" "${_flags}")
    set(_ok ${RIPPLES_FLOAT_STORE})
  endif()
  if(_ok)
    _float_eval_run(${_run} "${_flags}")
    set(_ok ${${_run}})
  endif()
  if(NOT _ok)
    message(FATAL_ERROR
      "This target evaluates floating point in wider precision (FLT_EVAL_METHOD is not 0), "
      "and the compiler with '${_flags}' does not restore the float roundings the picture "
      "is defined by. A build here would show a wrong picture.")
  endif()
  set(RIPPLES_FLOAT_EVAL_FLAGS "${_flags}")
  message(STATUS "Wide floating-point evaluation: restoring float roundings with ${_flags}")
endif()

add_library(ripples_float_eval INTERFACE)
if(RIPPLES_FLOAT_EVAL_FLAGS)
  separate_arguments(_flags UNIX_COMMAND "${RIPPLES_FLOAT_EVAL_FLAGS}")
  # -mpc64 takes effect at link time: the start-up code sets the precision.
  target_compile_options(ripples_float_eval INTERFACE ${_flags})
  target_link_options(ripples_float_eval INTERFACE ${_flags})
  target_compile_definitions(ripples_float_eval INTERFACE ${_defines})
endif()
