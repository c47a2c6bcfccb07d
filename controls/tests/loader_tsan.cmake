# The thumbnail loader and pool tests under ThreadSanitizer: cmake -DTOVIK_TSAN=ON, then run
# tests/controls_loader_tsan (or ctest -R controls_loader_tsan). The list, the thumbnail pool, the
# cache file and the tests are instrumented; the Qt and project libraries they call are not.
option(TOVIK_TSAN "Build the thumbnail loader test under ThreadSanitizer" OFF)
if(TOVIK_TSAN)
  add_executable(controls_loader_tsan
    ${CMAKE_CURRENT_SOURCE_DIR}/qzimagelist.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/qzimagelistinput.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/qzbitmaplist.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/treeicons.qrc
    ${CMAKE_SOURCE_DIR}/core/qzimagelistfile.cpp
    ${CMAKE_SOURCE_DIR}/core/thumbnailpool.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_qzimagelist_loader.cpp
    ${CMAKE_SOURCE_DIR}/core/tests/test_thumbnailpool.cpp)
  target_include_directories(controls_loader_tsan PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(controls_loader_tsan PRIVATE -fsanitize=thread -O1 -g)
  target_link_options(controls_loader_tsan PRIVATE -fsanitize=thread)
  target_link_libraries(controls_loader_tsan PRIVATE TovikCore TovikTestSupport GTest::gtest Qt6::Widgets Qt6::Test)
  set_target_properties(controls_loader_tsan PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME controls_loader_tsan COMMAND controls_loader_tsan)
  set_tests_properties(controls_loader_tsan PROPERTIES
    ENVIRONMENT "${TOVIK_TEST_ENVIRONMENT};TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_CURRENT_SOURCE_DIR}/tests/loader_tsan.supp"
    TIMEOUT 600)
endif()
