# Layout: measure and arrange of every element type, SizeChanged and Loaded.
qes_test(test_platform_xaml_layout
  ${CMAKE_CURRENT_LIST_DIR}/layout_panels_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_controls_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_tree_test.cpp)
