qes_test(test_platform_xaml_elements
  ${CMAKE_CURRENT_LIST_DIR}/elements_tree_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/elements_controls_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xaml_values_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xaml_loader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compiled_markup_test.cpp)
