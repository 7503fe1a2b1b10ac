# One static library per source folder. A folder that has no sources yet is an
# INTERFACE target, so that callers can already link to it by its final name.
function(tessivo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# Every test file is one GoogleTest executable registered with CTest. Tests run
# on Qt's offscreen platform with a private GStreamer registry and private
# per-user folders, so they never touch the developer's own preferences.
function(tessivo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  # The engine's tests run without widgets, as the engine does: on a
  # QGuiApplication unless the test has windows of its own.
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/testmain.cpp)
  foreach(dependency IN ITEMS tessivo_app tessivo_ui Qt6::Widgets)
    if(dependency IN_LIST ARG_DEPENDS)
      target_compile_definitions(${name} PRIVATE TESSIVO_TEST_WIDGETS)
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} tessivo_testsupport GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set(symbolizer "")
  if(TESSIVO_SYMBOLIZER)
    set(symbolizer ";ASAN_SYMBOLIZER_PATH=${TESSIVO_SYMBOLIZER}")
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GST_REGISTRY=${CMAKE_BINARY_DIR}/gst-registry.bin;ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=20:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1${symbolizer}")
endfunction()
