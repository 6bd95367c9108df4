# The element painter: every element type's look, checked by pixels, and one
# small page against a reference image beside the tests
# (QES_UPDATE_REFERENCE=1 rewrites it).
qes_test(test_platform_xaml_render
  ${CMAKE_CURRENT_LIST_DIR}/render_tree_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_controls_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_shapes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_page_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_changes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_stamps_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_resource_images_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reference_image.cpp)
target_compile_definitions(test_platform_xaml_render
                           PRIVATE QES_RENDER_REFERENCE_DIR="${CMAKE_CURRENT_LIST_DIR}/reference")
