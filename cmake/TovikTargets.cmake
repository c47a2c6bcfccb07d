# The helpers every folder uses to declare its targets. Each takes an explicit list of sources; at the end
# of configuration tovik_check_sources() fails with the file's name if a source under a folder belongs to
# no target, so a new file cannot be left out (or end up in a program instead of its library) silently.
#
#   tovik_add_library(<name> SOURCES <files...> [LIBS <public...>] [PRIVATE_LIBS <private...>])
#   tovik_add_program(<name> SOURCES <files...> [LIBS <libs...>])
#   tovik_add_objects(<name> SOURCES <files...> [LIBS <libs...>])
#   tovik_add_tests(<name> SOURCES <files...> [LIBS <libs...>])
#   tovik_add_gallery(<name> SOURCES <files...> [LIBS <libs...>])
#   tovik_add_fuzzer(<name> SOURCES <files...> [LIBS <libs...>] CORPUS <folder> [DEFINITIONS <defs...>])
#   tovik_claim_sources(<files...>)   sources built only under an option (fuzzers, sanitizer targets)

include(GoogleTest)

set(TOVIK_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;TOVIK_APP_DIR=${TOVIK_BIN_DIR};TOVIK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
set(TOVIK_TEST_TIMEOUT 600 CACHE STRING "Seconds one test case may run")

# Records sources as belonging to a target even when that target is not configured in this build.
function(tovik_claim_sources)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY TOVIK_CLAIMED_SOURCES ${path})
  endforeach()
endfunction()

# Programs and libraries of the program folder find the suite's libraries beside themselves only (RPATH
# $ORIGIN, in the build as installed), so a copy of the folder, such as the viewer on a delivery medium,
# never reaches back into the build.
function(tovik_origin_rpath name)
  set_target_properties(${name} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
endfunction()

# A shared library of the suite: its folder is its public include folder.
function(tovik_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "tovik_add_library(${name}): SOURCES is empty")
  endif()
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  tovik_claim_sources(${ARG_SOURCES})
  tovik_origin_rpath(${name})
  set_property(GLOBAL APPEND PROPERTY TOVIK_LIBRARIES ${name})
endfunction()

# A program of the suite: built into the program folder beside its libraries and the shipped data.
function(tovik_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_dependencies(${name} ShippedData ShippedDatabases)
  tovik_claim_sources(${ARG_SOURCES})
  tovik_origin_rpath(${name})
  set_property(GLOBAL APPEND PROPERTY TOVIK_PROGRAMS ${name})
endfunction()

# Code a program shares with its tests or benchmarks, compiled once: an object library whose objects go
# into each executable that links it directly (so each process still holds one copy of each class).
function(tovik_add_objects name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  tovik_claim_sources(${ARG_SOURCES})
endfunction()

# One test executable per subsystem; each GoogleTest case is its own CTest test named
# "<name>.<Suite>.<Case>", so cases run in parallel and `ctest -R` picks them. Every case runs headless
# with its own sandbox of folders (core/testing).
function(tovik_add_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} TovikTestSupport GTest::gtest Qt6::Test)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${name} ShippedData ShippedDatabases)
  tovik_claim_sources(${ARG_SOURCES})
  # The tests' own code is compiled without optimisation, which builds faster; the code under test keeps
  # the build's.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O0>)
  # The environment goes through a launcher: gtest_discover_tests splits a list-valued ENVIRONMENT
  # property into separate words.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
                        "${CMAKE_COMMAND};-E;env;${TOVIK_TEST_ENVIRONMENT}")
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${TOVIK_TEST_TIMEOUT})
  # The whole executable once more as one process, its cases in a random order (the seed is printed) and
  # without ctest's folders in the environment, as a person runs it: no case may lean on another's state.
  add_test(NAME ${name}.OneProcess
           COMMAND ${CMAKE_COMMAND} -E env --unset=TOVIK_APP_DIR --unset=TOVIK_SOURCE_DIR QT_QPA_PLATFORM=offscreen
                   $<TARGET_FILE:${name}> --gtest_shuffle --gtest_brief=1)
  set_tests_properties(${name}.OneProcess PROPERTIES TIMEOUT ${TOVIK_TEST_TIMEOUT})
endfunction()

# Pictures for a person to look at (build/gallery/*.png): not part of the test suite;
# `cmake --build build --target gallery` builds and runs them.
function(tovik_add_gallery name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} TovikTestSupport GTest::gtest Qt6::Test)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  tovik_claim_sources(${ARG_SOURCES})
  if(NOT TARGET gallery)
    add_custom_target(gallery)
  endif()
  add_custom_target(${name}_run
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gallery
    COMMAND ${CMAKE_COMMAND} -E env ${TOVIK_TEST_ENVIRONMENT} $<TARGET_FILE:${name}>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    DEPENDS ${name} ShippedData VERBATIM)
  add_dependencies(gallery ${name}_run)
endfunction()

# A libFuzzer target over one reader of outside bytes, built only with -DTOVIK_FUZZ=ON (clang). CORPUS is
# its checked-in seed folder; `make fuzz` runs every fuzzer on a working copy of its seeds.
function(tovik_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  tovik_claim_sources(${ARG_SOURCES})
  if(NOT ARG_CORPUS OR NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
    message(FATAL_ERROR "tovik_add_fuzzer(${name}): CORPUS must name a folder of seed files")
  endif()
  if(NOT TOVIK_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${name})
  set_property(GLOBAL APPEND PROPERTY TOVIK_FUZZERS "${name} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS}")
endfunction()

# Writes <build>/fuzz/fuzzers.txt, one line per fuzzer declared anywhere in the tree (name and seed
# folder), for scripts/run-fuzzers.sh. Called once, after every folder is configured.
function(tovik_write_fuzzer_list)
  get_property(fuzzers GLOBAL PROPERTY TOVIK_FUZZERS)
  set(text "")
  foreach(line ${fuzzers})
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/fuzzers.txt "${text}")
endfunction()

# Adds the sources of every target declared in `dir` and below (plain add_executable too) to `out`.
function(_tovik_target_sources dir out)
  set(paths ${${out}})
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(NOT source MATCHES "^\\$<")
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${target_dir})
        list(APPEND paths ${path})
      endif()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    _tovik_target_sources(${subdir} paths)
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# Every C++ source, header and resource file under the given folders must belong to some target.
function(tovik_check_sources)
  get_property(claimed GLOBAL PROPERTY TOVIK_CLAIMED_SOURCES)
  _tovik_target_sources(${CMAKE_SOURCE_DIR} claimed)
  set(unclaimed)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
    foreach(file ${files})
      if(NOT file IN_LIST claimed)
        # Name the CMakeLists.txt nearest to the file: that is where its entry goes.
        get_filename_component(folder ${file} DIRECTORY)
        while(NOT EXISTS ${folder}/CMakeLists.txt AND NOT folder STREQUAL CMAKE_SOURCE_DIR)
          get_filename_component(folder ${folder} DIRECTORY)
        endwhile()
        file(RELATIVE_PATH rel_file ${CMAKE_SOURCE_DIR} ${file})
        file(RELATIVE_PATH rel_list ${CMAKE_SOURCE_DIR} ${folder}/CMakeLists.txt)
        list(APPEND unclaimed "  ${rel_file}  ->  add it to a SOURCES list in ${rel_list}")
      endif()
    endforeach()
  endforeach()
  if(unclaimed)
    list(JOIN unclaimed "\n" text)
    message(FATAL_ERROR
            "Source files that belong to no target (see ARCHITECTURE.md, \"Adding a file\"):\n${text}\n")
  endif()
endfunction()
