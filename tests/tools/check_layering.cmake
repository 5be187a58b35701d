cmake_minimum_required(VERSION 3.25)
# Runs cmake/CheckLayering.cmake over small trees made here and checks its
# verdict on each: upward includes in both forms and through "..", the
# exceptions keyed by the including file, and the project's own tree.
# Run with -DCHECK=<CheckLayering.cmake> -DWORK=<scratch folder> -DSOURCE_DIR=<project root>.

set(_failures "")

# _case(<name> <expect PASS|FAIL> <exceptions text> <file> <content> [<file> <content>]...)
function(_case name expect exceptions)
  set(_root ${WORK}/${name})
  file(REMOVE_RECURSE ${_root})
  file(MAKE_DIRECTORY ${_root}/cmake)
  file(WRITE ${_root}/cmake/LayeringExceptions.txt "# allowed\n${exceptions}")
  set(_args ${ARGN})
  while(_args)
    list(POP_FRONT _args _file _content)
    file(WRITE ${_root}/${_file} "${_content}\n")
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${_root} -P ${CHECK}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(_rc EQUAL 0)
    set(_got PASS)
  else()
    set(_got FAIL)
  endif()
  if(NOT _got STREQUAL expect)
    set(_failures "${_failures}\n  ${name}: expected ${expect}, got ${_got}: ${_err}" PARENT_SCOPE)
  endif()
endfunction()

_case(quoted_upward FAIL ""
  foundation/MVRA.cpp "#include \"graphics/MVRB.h\"")
_case(angle_upward FAIL ""
  reflection/MVRA.h "#include <engine/MVRB.h>")
_case(relative_upward FAIL ""
  graphics/gles2/MVRA.cpp "#include \"../../chart/draw/PLXB.h\"")
_case(chart_draw_reaching_scene FAIL ""
  chart/draw/PLXA.cpp "#include \"chart/scene/axis/PLXB.h\"")
_case(downward_and_system PASS ""
  chart/scene/axis/PLXA.cpp "#include <vector>\n#include \"chart/draw/PLXB.h\"\n#include <foundation/MVRC.h>\n#include \"../PLXD.h\""
  binding/MVRE.cpp "#include \"chart/scene/PLXF.h\"")
# The binding's floors: runtime < engine < chart, and only its chart floor
# sees the chart layer.
_case(binding_runtime_reaching_engine_floor FAIL ""
  binding/runtime/MVRA.cpp "#include \"binding/engine/MVRB.h\"")
_case(binding_engine_reaching_chart_floor FAIL ""
  binding/engine/MVRA.h "#include <binding/chart/PLXB.h>")
_case(binding_engine_reaching_chart_layer FAIL ""
  binding/engine/MVRA.cpp "#include \"chart/scene/PLXSeries.h\"")
_case(binding_runtime_reaching_chart_layer FAIL ""
  binding/runtime/MVRA.cpp "#include \"../../chart/draw/PLXB.h\"")
_case(chart_reaching_binding_runtime FAIL ""
  chart/scene/PLXA.cpp "#include \"binding/runtime/MVRB.h\"")
_case(binding_floors_downward PASS ""
  binding/chart/PLXA.cpp "#include \"binding/engine/MVRB.h\"\n#include \"binding/runtime/MVRC.h\"\n#include \"chart/scene/PLXD.h\""
  binding/engine/MVRB.cpp "#include \"binding/runtime/MVRC.h\"\n#include \"engine/MVRE.h\"\n#include \"../runtime/MVRF.h\""
  binding/runtime/MVRC.cpp "#include \"engine/MVREngineThread.h\"")
_case(exception_for_its_file PASS "graphics/MVRStart.cpp -> engine/MVREngine.h\n"
  graphics/MVRStart.cpp "#include \"engine/MVREngine.h\"")
_case(exception_is_not_for_the_folder FAIL "graphics/MVRStart.cpp -> engine/MVREngine.h\n"
  graphics/MVRStart.cpp "#include \"engine/MVREngine.h\""
  graphics/MVROther.cpp "#include \"engine/MVREngine.h\"")
_case(exception_is_not_for_another_header FAIL "graphics/MVRStart.cpp -> engine/MVREngine.h\n"
  graphics/MVRStart.cpp "#include \"engine/MVRText.h\"")

# The project itself passes.
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -P ${CHECK}
                RESULT_VARIABLE _rc ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  set(_failures "${_failures}\n  the project's own tree: ${_err}")
endif()

if(_failures)
  message(FATAL_ERROR "layering check cases failed:${_failures}")
endif()
message(STATUS "layering check: every case as expected")
