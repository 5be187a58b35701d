# Platform libraries. On Android they come from the NDK by name; on the host
# from Debian's packages (see setup.sh).
if(ANDROID)
  set(MVR_LOG_LIB log)
  set(MVR_GLES_LIBS GLESv2 GLESv3 EGL)
  set(MVR_LOG_INCLUDE "")
else()
  find_library(MVR_LIBLOG_PATH NAMES log PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android NO_DEFAULT_PATH REQUIRED)
  get_filename_component(MVR_LIBLOG_DIR ${MVR_LIBLOG_PATH} DIRECTORY)
  add_library(mvr_liblog SHARED IMPORTED)
  set_target_properties(mvr_liblog PROPERTIES IMPORTED_LOCATION ${MVR_LIBLOG_PATH})
  set(MVR_LOG_LIB mvr_liblog)
  # Under the sysroot's prefix when cross-compiling (the 32-bit tree).
  find_path(MVR_LOG_INCLUDE android/log.h PATHS /usr/include/android NO_DEFAULT_PATH REQUIRED)
  # liblog lives outside the loader's default search path.
  set(CMAKE_BUILD_RPATH ${MVR_LIBLOG_DIR})
  set(CMAKE_INSTALL_RPATH ${MVR_LIBLOG_DIR})

  find_library(MVR_GLESV2_PATH NAMES GLESv2 REQUIRED)
  find_library(MVR_EGL_PATH NAMES EGL REQUIRED)
  set(MVR_GLES_LIBS ${MVR_GLESV2_PATH})
  set(MVR_EGL_LIBS ${MVR_EGL_PATH})
endif()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Freetype REQUIRED)
if(NOT ANDROID)
  # OpenJDK 17 from Debian gives the JNI headers and the JVM that tests run in.
  if(NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
    set(ENV{JAVA_HOME} /usr/lib/jvm/java-17-openjdk-amd64)
  endif()
  find_package(JNI REQUIRED COMPONENTS JVM)
  # Debian's i386 libjvm.so leaves one symbol of its own (_SafeFetch32_impl)
  # undefined in its dynamic table, which the linker otherwise refuses in
  # every program that links the JVM.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set_property(TARGET JNI::JVM APPEND PROPERTY INTERFACE_LINK_OPTIONS -Wl,--allow-shlib-undefined)
  endif()
  find_package(Java 17 REQUIRED COMPONENTS Development)
endif()
