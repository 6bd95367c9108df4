# The markup side of the runtime: packed resources, parser, schema, packer.
qes_test(test_platform_xaml_markup
  ${CMAKE_CURRENT_LIST_DIR}/markup_resource_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_parser_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_schema_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup_packer_test.cpp)
# The packer tests run the built tool on markup of their own.
target_compile_definitions(test_platform_xaml_markup PRIVATE
  QES_XAML_PACKER="$<TARGET_FILE:xaml_packer>"
  QES_MARKUP_TEST_DIR="${CMAKE_CURRENT_LIST_DIR}/markup")
add_dependencies(test_platform_xaml_markup xaml_packer)
