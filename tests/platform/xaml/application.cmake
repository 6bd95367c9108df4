# Touch input, the XAML application with its user-control classes and visual
# host, and the host window's timers and loop.
qes_test(test_platform_xaml_application
  ${CMAKE_CURRENT_LIST_DIR}/input_hit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_routing_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application_loop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application_frames_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application_classes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application_host_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application_every_element_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application_markup_test.cpp)
