# Helpers shared by every subsystem's CMakeLists.txt.

# Leaks inside outside libraries (glibc, libdbus through Qt) are not ours to
# fix: every sanitizer run of the tests reads their suppressions.
set(QV_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/lsan.supp)
set(QV_LSAN_OPTIONS "LSAN_OPTIONS=suppressions=${QV_LSAN_SUPPRESSIONS}")

# Strict warnings for our own code only (third-party headers come in as SYSTEM).
function(qv_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # GCC 12's optimiser reports the std::string inside a std::variant or a
  # moved-from std::string as "maybe uninitialized" (GCC bugs 105562, 107919)
  # and string copies as "restrict" overlaps (GCC bug 105329) where they are
  # not: a build printed pages of these for correct code. Both checks are off
  # for GCC 12 only; -Wuninitialized, which needs no guessing, stays an error.
  # Unoptimised builds do not run these analyses and keep the flags they had.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE
      $<$<CONFIG:Debug>:-Wno-error=maybe-uninitialized> $<$<CONFIG:Debug>:-Wno-error=restrict>
      $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized> $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
  endif()
endfunction()

# qv_add_subsystem(NAME [DIRS dir...] [EXCLUDE file...] [DEPS target...] [PRIVATE_DEPS target...])
# One static library qv_NAME from every .cpp in the subsystem's folder (and the
# listed sub-folders). Headers are included as "NAME/file.h" from src/.
function(qv_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;DEPS;PRIVATE_DEPS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(dir ${ARG_DIRS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(cpp_sources)
    add_library(qv_${name} STATIC ${sources})
    target_include_directories(qv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(qv_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    # Each function in a section of its own, so that the program's link can place
    # the code a start runs together (src/app/CMakeLists.txt).
    target_compile_options(qv_${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-ffunction-sections>)
    qv_strict_warnings(qv_${name})
  else()
    add_library(qv_${name} INTERFACE)
    target_include_directories(qv_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(qv_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# qv_resource_data_apart(target...): the Qt resources of these object libraries
# keep their files' data in a section of its own, which qv's link places after
# the other constants (src/app/CMakeLists.txt): a start that lists a resource
# folder reads its names, and then faults in none of the files' data.
function(qv_resource_data_apart)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -fdata-sections)
  endforeach()
endfunction()

# qv_add_test_suite(NAME [WIDGETS] [TIMEOUT seconds] [DEPS target...] [ENV VAR=value...])
# One GoogleTest program test_NAME from every *_test.cpp in the folder; each test
# case becomes one CTest test. The shared test main runs the tests inside a
# QCoreApplication, or a QApplication with WIDGETS (on Qt's offscreen platform).
function(qv_add_test_suite name)
  cmake_parse_arguments(ARG "WIDGETS" "TIMEOUT" "DEPS;ENV" ${ARGN})
  # Each test's limit; a busy machine makes a sanitizer build many times slower.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  qv_strict_warnings(test_${name})
  if(ARG_WIDGETS)
    target_link_libraries(test_${name} PRIVATE qv_test_main_widgets)
  else()
    target_link_libraries(test_${name} PRIVATE qv_test_main)
  endif()
  # The environment comes through a launcher so that test discovery, which runs
  # the program before CTest sets any test property, sees it too.
  # Without a runtime folder Qt makes one in the temporary folder, which the
  # tests leave clean: theirs is in the build tree.
  set(runtime_dir ${CMAKE_BINARY_DIR}/test-runtime)
  file(MAKE_DIRECTORY ${runtime_dir})
  file(CHMOD ${runtime_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set_target_properties(test_${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${runtime_dir};QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};${QV_LSAN_OPTIONS};${ARG_ENV}")
  # Listing a sanitizer build's tests takes well over CMake's 5 s default on a busy machine.
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    TEST_PREFIX "${name}."
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# qv_add_fuzz_targets(PREFIX [DEPS target...] [SOURCES file...] [INCLUDES dir...])
# One libFuzzer program PREFIX_<name> from every <name>_fuzz.cpp in the folder;
# SOURCES are built into each program too.
function(qv_add_fuzz_targets prefix)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES;INCLUDES" ${ARGN})
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  foreach(source ${fuzz_sources})
    get_filename_component(name ${source} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${name})
    add_executable(${prefix}_${name} ${source} ${ARG_SOURCES})
    target_link_options(${prefix}_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${prefix}_${name} PRIVATE ${ARG_DEPS})
    target_include_directories(${prefix}_${name} PRIVATE ${ARG_INCLUDES})
    qv_strict_warnings(${prefix}_${name})
  endforeach()
endfunction()
