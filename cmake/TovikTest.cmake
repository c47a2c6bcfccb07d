# tovik_add_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# One test executable per subsystem; every test runs headless with its own
# settings store, data root, work folder and user folders under a fresh temp dir.
function(tovik_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} TovikTestSupport GTest::gtest Qt6::Test)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TOVIK_APP_DIR=${TOVIK_BIN_DIR};TOVIK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 600)
endfunction()
