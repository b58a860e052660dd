# One interface target that every library, program, test and benchmark links:
# language level, warnings, Qt hygiene and (optionally) sanitizers live here only.
add_library(raspedit_options INTERFACE)
target_compile_features(raspedit_options INTERFACE cxx_std_20)
target_compile_options(raspedit_options INTERFACE
  -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor -Wcast-qual)
target_compile_definitions(raspedit_options INTERFACE
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_FOREACH
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_UP_TO=0x060000)
if(RASPEDIT_SANITIZE)
  target_compile_options(raspedit_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(raspedit_options INTERFACE -fsanitize=address,undefined)
endif()

# Fuzzing: the whole engine is instrumented for libFuzzer and checked by
# AddressSanitizer and UBSan; the fuzz targets add the fuzzer's main.
if(RASPEDIT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "RASPEDIT_FUZZ needs clang (cmake --preset fuzz)")
  endif()
  target_compile_options(raspedit_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(raspedit_options INTERFACE -fsanitize=address,undefined)
endif()

# raspedit_add_test(name SOURCES ... LIBS ...): a Qt Test program registered with CTest.
function(raspedit_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE raspedit_options Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    RASPEDIT_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    RASPEDIT_CLI="$<TARGET_FILE:raspedit-cli>")
  add_dependencies(${name} raspedit-cli)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 600)
endfunction()
