# A QApplication, the simulated sign pad, and the Qt dialog plugin (put
# beside the library in the test's own folder).
target_link_libraries(${test_name} PRIVATE signpad_sim Qt6::Widgets)
target_compile_definitions(${test_name} PRIVATE
  TROVIK_QT_PLUGIN_FILE="$<TARGET_FILE:trovik_qt_plugin>")
add_dependencies(${test_name} trovik_qt_plugin)
