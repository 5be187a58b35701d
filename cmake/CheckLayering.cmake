cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header of a subsystem above its own.
# Run with -DSOURCE_DIR=<project root>; the build runs it before any
# subsystem archive compiles, and a test runs it over small crafted trees.
#
# Ranks follow the layering of the library: a folder may include its own
# headers and those of the folders listed below it. Both include forms count
# ("..." and <...>), and a relative include ("../engine/X.h") is resolved
# from the including file. The binding has floors of its own: its runtime
# (conversions, exceptions, the ownership record) and its engine natives'
# helpers stand on the engine and never see the chart; its chart helpers
# stand on everything. A lower floor that must learn something of a higher
# one asks through a hook the higher one registers.
# The few fixed upward calls of the design are listed in
# cmake/LayeringExceptions.txt, one "<including file> -> <header>" a line.
set(_folders foundation reflection graphics engine chart/draw chart/scene
    binding/runtime binding/engine binding/chart binding)
set(_below_foundation "")
set(_below_reflection foundation)
set(_below_graphics foundation reflection)
set(_below_engine foundation reflection graphics)
set(_below_chart/draw foundation reflection graphics engine)
set(_below_chart/scene foundation reflection graphics engine chart/draw)
set(_below_binding/runtime foundation reflection graphics engine)
set(_below_binding/engine foundation reflection graphics engine binding/runtime)
set(_below_binding/chart foundation reflection graphics engine chart/draw chart/scene binding/runtime binding/engine)
set(_below_binding foundation reflection graphics engine chart/draw chart/scene binding/runtime binding/engine
    binding/chart)

# The folder a project-relative path lies in ("" for none).
function(_mvr_folder_of path out)
  set(_f "")
  foreach(_c IN ITEMS chart/scene chart/draw binding/runtime binding/engine binding/chart binding engine graphics
          reflection foundation)
    string(LENGTH "${_c}/" _l)
    string(SUBSTRING "${path}" 0 ${_l} _p)
    if(_p STREQUAL "${_c}/")
      set(_f ${_c})
      break()
    endif()
  endforeach()
  set(${out} "${_f}" PARENT_SCOPE)
endfunction()

set(_exceptions "")
if(EXISTS ${SOURCE_DIR}/cmake/LayeringExceptions.txt)
  file(STRINGS ${SOURCE_DIR}/cmake/LayeringExceptions.txt _exceptions REGEX "^[^#].*")
endif()

set(_errors "")
foreach(_folder IN LISTS _folders)
  file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${_folder}/*.h ${SOURCE_DIR}/${_folder}/*.hpp
       ${SOURCE_DIR}/${_folder}/*.cpp ${SOURCE_DIR}/${_folder}/*.c)
  foreach(_file IN LISTS _files)
    _mvr_folder_of("${_file}" _own)
    get_filename_component(_dir "${_file}" DIRECTORY)
    file(STRINGS ${SOURCE_DIR}/${_file} _incs REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(_inc IN LISTS _incs)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" _hdr "${_inc}")
      # A relative include names the header from the including file's folder.
      if(_hdr MATCHES "^\\.\\.?/")
        cmake_path(SET _abs NORMALIZE "${SOURCE_DIR}/${_dir}/${_hdr}")
        cmake_path(RELATIVE_PATH _abs BASE_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE _hdr)
      endif()
      _mvr_folder_of("${_hdr}" _target)
      if(_target STREQUAL "" OR _target STREQUAL _own)
        continue()
      endif()
      if(NOT _target IN_LIST _below_${_own} AND NOT "${_file} -> ${_hdr}" IN_LIST _exceptions)
        list(APPEND _errors "${_file}: includes ${_hdr} from above its layer")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_errors)
  # binding/'s own files are globbed with each of its floors too.
  list(REMOVE_DUPLICATES _errors)
  list(JOIN _errors "\n" _msg)
  message(FATAL_ERROR "Layering violations:\n${_msg}")
endif()
