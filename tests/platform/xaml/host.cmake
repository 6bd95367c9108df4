qes_test(test_platform_xaml_host ${CMAKE_CURRENT_SOURCE_DIR}/host_invoke_test.cpp)
