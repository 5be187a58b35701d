cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header of a subsystem above its own.
# Run with -DSOURCE_DIR=<project root>; the build runs it before any
# subsystem archive compiles, and a test runs it over small crafted trees.
#
# Ranks follow the layering of the library: a folder may include folders of
# a lower rank (and its own). Both include forms count ("..." and <...>), and
# a relative include ("../engine/X.h") is resolved from the including file.
# The few fixed upward calls of the design are listed in
# cmake/LayeringExceptions.txt, one "<including file> -> <header>" a line.
set(_folders foundation reflection graphics engine chart/draw chart/scene binding)
set(_rank_foundation 1)
set(_rank_reflection 2)
set(_rank_graphics 3)
set(_rank_engine 4)
set(_rank_chart/draw 5)
set(_rank_chart/scene 6)
set(_rank_binding 7)

# The subsystem folder a project-relative path lies in ("" for none).
function(_mvr_folder_of path out)
  set(_f "")
  foreach(_c IN ITEMS chart/scene chart/draw binding engine graphics reflection foundation)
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
      if(${_rank_${_target}} GREATER ${_rank_${_own}} AND NOT "${_file} -> ${_hdr}" IN_LIST _exceptions)
        list(APPEND _errors "${_file}: includes ${_hdr} from above its layer")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_errors)
  list(JOIN _errors "\n" _msg)
  message(FATAL_ERROR "Layering violations:\n${_msg}")
endif()
