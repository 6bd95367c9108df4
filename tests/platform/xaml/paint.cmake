# The painting primitives: canvas, paths, text and images. The reference
# images live beside the tests; QES_UPDATE_REFERENCE=1 rewrites them.
qes_test(test_platform_xaml_paint paint_canvas_test.cpp paint_path_test.cpp paint_text_test.cpp
         paint_image_test.cpp reference_image.cpp)
target_compile_definitions(test_platform_xaml_paint
                           PRIVATE QES_PAINT_REFERENCE_DIR="${CMAKE_CURRENT_LIST_DIR}/reference")
