# The 32-bit x86 tree: Debian's i686 cross compiler with the Android x86 ABI's
# code generation, against the i386 sysroot that cmake/i686/sysroot.sh makes.
# The host kernel runs the 32-bit tools, tests and the main program; the
# emulator below only gives them the sysroot's libraries and Mesa's i386
# drivers.
#
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686/toolchain.cmake
#
# MVR_I686_SYSROOT (cache variable or environment) names the sysroot; by
# default it is where sysroot.sh puts it.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

if(NOT MVR_I686_SYSROOT)
  if(DEFINED ENV{MVR_I686_SYSROOT})
    set(MVR_I686_SYSROOT $ENV{MVR_I686_SYSROOT})
  else()
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/sysroot.sh --path
      OUTPUT_VARIABLE MVR_I686_SYSROOT OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()
if(NOT EXISTS ${MVR_I686_SYSROOT}/.complete)
  message(FATAL_ERROR "No complete i386 sysroot at ${MVR_I686_SYSROOT}: run cmake/i686/sysroot.sh (setup.sh does)")
endif()
set(MVR_I686_SYSROOT ${MVR_I686_SYSROOT} CACHE PATH "The i386 sysroot of the 32-bit x86 tree")
# try_compile projects get the toolchain file again and need the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MVR_I686_SYSROOT)

# The Android x86 ABI: i686 with SSSE3, floating point in SSE registers.
set(_mvr_abi_flags "-march=i686 -mtune=intel -mssse3 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "${_mvr_abi_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_mvr_abi_flags}")

# Headers and libraries from the sysroot (the C library and the C++ runtime
# from the cross compiler's own), programs (python3, javac) from the host.
set(CMAKE_FIND_ROOT_PATH ${MVR_I686_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(_mvr_libdirs ${MVR_I686_SYSROOT}/usr/lib/i386-linux-gnu ${MVR_I686_SYSROOT}/lib/i386-linux-gnu)
# The linker finds what the sysroot's libraries need in turn there.
foreach(_d IN LISTS _mvr_libdirs)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${_d}")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -Wl,-rpath-link,${_d}")
  string(APPEND CMAKE_MODULE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${_d}")
endforeach()

# The JVM of the sysroot (JNI headers and libjvm); javac stays the host's.
set(_mvr_jdk ${MVR_I686_SYSROOT}/usr/lib/jvm/java-17-openjdk-i386)
set(JAVA_INCLUDE_PATH ${_mvr_jdk}/include CACHE PATH "")
set(JAVA_INCLUDE_PATH2 ${_mvr_jdk}/include/linux CACHE PATH "")
set(JAVA_AWT_INCLUDE_PATH ${_mvr_jdk}/include CACHE PATH "")
set(JAVA_JVM_LIBRARY ${_mvr_jdk}/lib/server/libjvm.so CACHE FILEPATH "")

# Build-time tools and tests run on the host with the sysroot's libraries and
# Mesa's i386 DRI drivers; what they start inherits the same environment.
list(JOIN _mvr_libdirs ":" _mvr_ld_path)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env
  "LD_LIBRARY_PATH=${_mvr_ld_path}"
  "LIBGL_DRIVERS_PATH=${MVR_I686_SYSROOT}/usr/lib/i386-linux-gnu/dri"
  "__EGL_VENDOR_LIBRARY_DIRS=${MVR_I686_SYSROOT}/usr/share/glvnd/egl_vendor.d")
